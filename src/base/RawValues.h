#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Enumerations stored or shown as fixed texts. Each one specialises RawValueTable with
//     static constexpr std::array<RawValueRow<E>, N> rows{...};
// listing every case once, in case order; the functions below read that table both ways.
template<typename E> struct RawValueRow
{
    E value;
    const char *text; // UTF-8
};

template<typename E> struct RawValueTable;

// The text of a case in any table of rows (raw values, display names).
template<typename E, std::size_t N> QString textOf(const std::array<RawValueRow<E>, N> &rows, E value)
{
    for (const RawValueRow<E> &row : rows) {
        if (row.value == value)
            return QString::fromUtf8(row.text);
    }
    return {};
}

template<typename E> QString rawValue(E value)
{
    return textOf(RawValueTable<E>::rows, value);
}

// Exact match only: no trimming, no case folding.
template<typename E> std::optional<E> fromRawValue(const QString &raw)
{
    for (const RawValueRow<E> &row : RawValueTable<E>::rows) {
        if (raw == QString::fromUtf8(row.text))
            return row.value;
    }
    return std::nullopt;
}

template<typename E> const QList<E> &allCases()
{
    static const QList<E> cases = [] {
        QList<E> list;
        for (const RawValueRow<E> &row : RawValueTable<E>::rows)
            list.append(row.value);
        return list;
    }();
    return cases;
}
