/*
 * Works out the uptime share and the tool tip from a station's counters, and carries the record to
 * and from JSON. The percentage is computed on demand and never stored; the QML value and the tool
 * tip both take it from uptimePercent, so they agree on when there is none. Optional fields
 * without a value are left out when writing, which reading accepts.
 */
#include "services/StationHealthRecord.h"

#include "base/JsonSupport.h"

#include <QStringList>
#include <cmath>

std::optional<qint64> StationHealthRecord::uptimePercent() const
{
    // Keeps a station never checked, with a total of 0, from dividing by zero.
    if (checksTotal <= 0)
        return std::nullopt;
    // Divided as doubles, since whole numbers would give 0 for every share below one. 2 of 3 gives
    // 67, and 1 of 8 is 12.5 and gives 13. Nothing is capped at 100: 3 of 2 gives 150.
    const double percent = std::round(double(checksSucceeded) / double(checksTotal) * 100.0);
    // 2^63 is the first value a signed 64-bit integer cannot hold.
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0)
        return std::nullopt;
    // Converting a double outside the integer's range is undefined, so the range test has to come
    // first.
    return qint64(percent);
}

QVariant StationHealthRecord::uptimePercentValue() const
{
    const auto percent = uptimePercent();
    // The test is for presence, not for the number: 0 percent stays a 0, and only a missing share
    // becomes an invalid variant, which QML sees as undefined.
    return percent ? QVariant(*percent) : QVariant();
}

QString StationHealthRecord::summaryTooltip() const
{
    const QString separator = QStringLiteral(" \u00B7 ");
    const auto uptime = uptimePercent();
    // Reads the share without checking it, so call it only where `uptime` is known to hold a
    // value.
    const auto uptimeText = [&] { return QStringLiteral("Oppetid ") + QString::number(*uptime) + QLatin1Char('%'); };
    switch (status) {
    case HealthStatus::unknown:
        return QStringLiteral("Ikke sjekket enn\u00E5");
    case HealthStatus::checking:
        return QStringLiteral("Sjekker tilkobling \u2026");
    case HealthStatus::offline:
        // Corrupt counts have no percentage to show; the plain status stands then.
        return uptime ? QStringLiteral("Offline") + separator + uptimeText() : QStringLiteral("Offline");
    case HealthStatus::online:
    case HealthStatus::slow:
        break;
    }
    // Online and slow differ only in the first word. Online with 42 ms and 9 of 10 checks gives
    // "Online · 42 ms · Oppetid 90%"; a missing part goes together with its separator.
    QStringList parts {status == HealthStatus::online ? QStringLiteral("Online") : QStringLiteral("Treg tilkobling")};
    if (latencyMs)
        parts.append(QString::number(*latencyMs) + QStringLiteral(" ms"));
    if (uptime)
        parts.append(uptimeText());
    return parts.join(separator);
}

QJsonObject StationHealthRecord::toJson() const
{
    QJsonObject object {
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("checksTotal"), checksTotal},
        {QStringLiteral("checksSucceeded"), checksSucceeded},
    };
    if (latencyMs)
        object.insert(QStringLiteral("latencyMs"), *latencyMs);
    if (lastChecked)
        object.insert(QStringLiteral("lastChecked"), json::fromDate(*lastChecked));
    return object;
}

std::optional<StationHealthRecord> StationHealthRecord::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto statusText = json::toString(object.value(QLatin1String("status")));
    // A status text that matches no row of the table counts as missing, and the whole record is
    // refused.
    const auto status = statusText ? fromRawValue<HealthStatus>(*statusText) : std::nullopt;
    const auto checksTotal = json::toInteger(object.value(QLatin1String("checksTotal")));
    const auto checksSucceeded = json::toInteger(object.value(QLatin1String("checksSucceeded")));
    if (!status || !checksTotal || !checksSucceeded)
        return std::nullopt;

    StationHealthRecord record;
    record.status = *status;
    record.checksTotal = *checksTotal;
    record.checksSucceeded = *checksSucceeded;
    // A failed read of either field refuses the whole record, not just that field.
    if (!json::readOptional(object, QLatin1String("latencyMs"), json::toInteger, record.latencyMs)
        || !json::readOptional(object, QLatin1String("lastChecked"), json::toDate, record.lastChecked))
        return std::nullopt;
    return record;
}
