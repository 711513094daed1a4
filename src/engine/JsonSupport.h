#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QTimeZone>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

// The JSON conventions every stored record follows: dates as seconds since 1 January 2001 (UTC), identifiers as
// upper-case UUID text, no non-finite numbers, and strict types when reading.
namespace json {

inline constexpr qint64 referenceDateUnixSeconds = 978307200; // 2001-01-01T00:00:00Z

inline QJsonValue fromDate(const QDateTime &date)
{
    const double seconds = double(date.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
    return QJsonValue(std::isfinite(seconds) ? seconds : 0.0);
}

// A double holds every millisecond only up to 2^42 seconds (about 139,000 years) either side of the reference date;
// a date beyond could not be written back as it was read, so it fails like any other bad value.
inline constexpr double exactDateSeconds = 4398046511104.0; // 2^42

inline std::optional<QDateTime> toDate(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > exactDateSeconds)
        return std::nullopt;
    const double ms = value.toDouble() * 1000.0 + double(referenceDateUnixSeconds) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

inline QJsonValue fromUuid(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the 36-character hyphenated form counts as UUID text.
inline std::optional<QUuid> toUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

inline std::optional<QString> toString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

inline std::optional<bool> toBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A whole number that fits in 64 bits; fractions, texts and anything else give nothing.
inline std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    return exact != std::numeric_limits<qint64>::min() ? exact : qint64(d);
}

inline std::optional<double> toDouble(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

inline QJsonValue fromDouble(double value)
{
    return QJsonValue(std::isfinite(value) ? value : 0.0);
}

// An array of strings; any element of another type fails the whole list.
inline std::optional<QStringList> toStringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// Decodes a JSON array whose every element must decode; one failure fails the document.
template<typename Decode>
auto toList(const QJsonValue &value, Decode decode) -> std::optional<QList<typename std::invoke_result_t<Decode, QJsonValue>::value_type>>
{
    using Element = typename std::invoke_result_t<Decode, QJsonValue>::value_type;
    if (!value.isArray())
        return std::nullopt;
    QList<Element> list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto decoded = decode(element);
        if (!decoded)
            return std::nullopt;
        list.append(std::move(*decoded));
    }
    return list;
}

} // namespace json
