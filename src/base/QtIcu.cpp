/*
 * Converts texts, locales and time zones for ICU, copying text directly because both string types
 * hold UTF-16 and count length in its code units.
 */
#include "base/QtIcu.h"

namespace qtIcu {

icu::UnicodeString toICU(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale converted = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A tag that ICU rejects gives the root locale, so callers get a usable locale without
    // checking for an error.
    return U_SUCCESS(status) ? converted : icu::Locale::getRoot();
}

icu::TimeZone *icuZone(const QTimeZone &zone)
{
    if (!zone.isValid())
        return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().toStdString()));
}

} // namespace qtIcu
