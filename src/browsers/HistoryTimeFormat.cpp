/*
 * Picks the time locale from the environment, carries it through QLocale to ICU and formats
 * timestamps with the resulting formatter. The locale is read once, at construction, so later
 * changes to the environment have no effect on shared.
 */
#include "browsers/HistoryTimeFormat.h"

#include "base/QtIcu.h"

#include <QLocale>
#include <unicode/datefmt.h>

namespace {

QLocale qtLocale(const QString &name)
{
    // "nb_NO.UTF-8" and "de_DE@euro" name their locale before the dot or the at sign.
    qsizetype end = 0;
    while (end < name.size() && name.at(end) != u'.' && name.at(end) != u'@')
        ++end;
    // Cut before the comparison, so that "C.UTF-8" also counts as "C".
    const QString base = name.left(end);
    if (base.isEmpty() || base == u"C" || base == u"POSIX")
        return QLocale::c();
    return QLocale(base);
}

} // namespace

HistoryTimeFormat::HistoryTimeFormat(const QProcessEnvironment &environment)
    : m_format(icu::DateFormat::createTimeInstance(
        icu::DateFormat::kShort, qtIcu::icuLocale(qtLocale(timeLocaleName(environment)))))
{
}

// Defined here because unique_ptr needs the complete DateFormat to delete it, and the header only
// declares it.
HistoryTimeFormat::~HistoryTimeFormat() = default;

const HistoryTimeFormat &HistoryTimeFormat::shared()
{
    static const HistoryTimeFormat format;
    return format;
}

QString HistoryTimeFormat::timeLocaleName(const QProcessEnvironment &environment)
{
    // The first variable that is not empty wins; an empty one counts as unset.
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(variable));
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

QString HistoryTimeFormat::format(const QDateTime &moment) const
{
    if (!m_format || !moment.isValid())
        return {};
    icu::UnicodeString shown;
    m_format->format(UDate(moment.toMSecsSinceEpoch()), shown);
    return qtIcu::fromICU(shown);
}
