/*
 * Reads a typed clock time into an hour and a minute, and writes the pair back as padded text. The
 * QML method wraps the same parser, so both sides accept the same texts.
 */
#include "shell/controls/TimeText.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace timeText {

std::optional<ClockTime> parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$|^([0-9]{2})([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Only one half of the pattern captures: "7:05" fills groups 1 and 2, "0705" groups 3 and 4.
    const bool colon = match.capturedLength(1) > 0;
    const int hour = match.captured(colon ? 1 : 3).toInt();
    const int minute = match.captured(colon ? 2 : 4).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return ClockTime {hour, minute};
}

QString format(int hour, int minute)
{
    return QString::asprintf("%02d:%02d", hour, minute);
}

} // namespace timeText

QVariant TimeText::parse(const QString &text)
{
    const std::optional<timeText::ClockTime> time = timeText::parse(text);
    if (!time)
        return {};
    return QVariantMap {{QStringLiteral("hour"), time->hour}, {QStringLiteral("minute"), time->minute}};
}
