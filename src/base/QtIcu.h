#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

// Between Qt's texts, locales and zones and ICU's, for the formatters that show dates and times.
namespace qtIcu {

icu::UnicodeString toICU(QStringView text);
QString fromICU(const icu::UnicodeString &text);
// ICU's locale for a Qt locale; the C locale is ICU's POSIX English.
icu::Locale icuLocale(const QLocale &locale);
// A new ICU zone (the caller owns it) for a Qt zone; an invalid zone is ICU's default.
icu::TimeZone *icuZone(const QTimeZone &zone);

} // namespace qtIcu
