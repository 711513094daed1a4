#pragma once

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

// The time of day of a history row in the listener's short time style, without seconds: ICU's short time
// formatter for the time locale (LC_ALL, else LC_TIME, else LANG; "C" and none are ICU's POSIX English) in the
// system's time zone. Qt's own system locale reads neither LC_TIME nor ICU's patterns.
class HistoryTimeFormat
{
public:
    explicit HistoryTimeFormat(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~HistoryTimeFormat();
    HistoryTimeFormat(const HistoryTimeFormat &) = delete;
    HistoryTimeFormat &operator=(const HistoryTimeFormat &) = delete;

    // The one formatter of the run, made on first use. Main thread only: ICU formatters are not shared between
    // threads.
    static const HistoryTimeFormat &shared();

    // The locale name the environment gives for times, as written ("nb_NO.UTF-8"), "C" when none is set.
    static QString timeLocaleName(const QProcessEnvironment &environment);

    QString format(const QDateTime &moment) const;

private:
    std::unique_ptr<icu::DateFormat> m_format;
};
