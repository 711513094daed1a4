#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The 24-hour clock time a time field shows and accepts.
namespace timeText {

struct ClockTime
{
    int hour = 0;
    int minute = 0;
    bool operator==(const ClockTime &) const = default;
};

// "H:MM", "HH:MM" or "HHMM" from 00:00 to 23:59, blanks around it ignored; nothing for any other text.
std::optional<ClockTime> parse(const QString &text);
// "07:05".
QString format(int hour, int minute);

} // namespace timeText

// The same as the QML singleton `TimeText`: parse gives {hour, minute}, or undefined for a text it refuses.
class TimeText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QVariant parse(const QString &text);
    Q_INVOKABLE static QString format(int hour, int minute) { return timeText::format(hour, minute); }
};
