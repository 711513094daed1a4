#pragma once

#include "base/RawValues.h"

#include <QMetaType>
#include <QProcessEnvironment>
#include <QString>

// The interface language. Texts that exist in both languages are chosen inline with `pick`; the rest are shown in
// Norwegian in both.
enum class AppLanguage { no, en };

template<> struct RawValueTable<AppLanguage>
{
    static constexpr std::array<RawValueRow<AppLanguage>, 2> rows {{
        {AppLanguage::no, "no"},
        {AppLanguage::en, "en"},
    }};
};

namespace appLanguage {

// The language views use where nothing set one.
inline constexpr AppLanguage fallback = AppLanguage::no;

// The language to take when the listener has chosen none: Norwegian when the first preferred language of the
// environment (LANGUAGE, else LC_ALL, LC_MESSAGES, LANG) is Norwegian Bokmål, Nynorsk or plain "no", or when none is
// set ("C" and "POSIX" count as none); English otherwise.
AppLanguage systemDefault(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

inline QString pick(AppLanguage language, const QString &norwegian, const QString &english)
{
    return language == AppLanguage::en ? english : norwegian;
}

// One row of an enumeration's display names, for tables read by `label`.
template<typename E> struct LabelRow
{
    E value;
    const char *norwegian; // UTF-8
    const char *english;
};

template<typename E, std::size_t N> QString label(const std::array<LabelRow<E>, N> &rows, E value, AppLanguage language)
{
    for (const LabelRow<E> &row : rows) {
        if (row.value == value)
            return QString::fromUtf8(language == AppLanguage::en ? row.english : row.norwegian);
    }
    return {};
}

} // namespace appLanguage

Q_DECLARE_METATYPE(AppLanguage)
