#pragma once

#include "base/RawValues.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

enum class HealthStatus { unknown, checking, online, slow, offline };

template<> struct RawValueTable<HealthStatus>
{
    static constexpr std::array<RawValueRow<HealthStatus>, 5> rows {{
        {HealthStatus::unknown, "unknown"},
        {HealthStatus::checking, "checking"},
        {HealthStatus::online, "online"},
        {HealthStatus::slow, "slow"},
        {HealthStatus::offline, "offline"},
    }};
};

// What the health sweep last learnt about one saved station. The default record is the one of a station never
// checked.
struct StationHealthRecord
{
    Q_GADGET
    Q_PROPERTY(QString status READ statusText)
    Q_PROPERTY(QVariant latencyMs READ latencyMsValue)
    Q_PROPERTY(qint64 checksTotal MEMBER checksTotal)
    Q_PROPERTY(qint64 checksSucceeded MEMBER checksSucceeded)
    Q_PROPERTY(QDateTime lastChecked READ lastCheckedValue)
    Q_PROPERTY(QVariant uptimePercent READ uptimePercentValue)
    Q_PROPERTY(QString summaryTooltip READ summaryTooltip)

public:
    HealthStatus status = HealthStatus::unknown;
    std::optional<qint64> latencyMs;
    qint64 checksTotal = 0;
    qint64 checksSucceeded = 0;
    std::optional<QDateTime> lastChecked;

    bool operator==(const StationHealthRecord &) const = default;

    // Share of successful checks in whole percent, halves away from zero; absent without checks or for counts
    // whose quotient does not fit.
    std::optional<qint64> uptimePercent() const;
    // The station row's tool tip, in Norwegian for both languages.
    QString summaryTooltip() const;

    QString statusText() const { return rawValue(status); }
    QVariant latencyMsValue() const { return latencyMs ? QVariant(*latencyMs) : QVariant(); }
    QDateTime lastCheckedValue() const { return lastChecked.value_or(QDateTime()); }
    QVariant uptimePercentValue() const;

    QJsonObject toJson() const;
    // "status", "checksTotal" and "checksSucceeded" are required; the two others may be missing or null.
    static std::optional<StationHealthRecord> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(StationHealthRecord)
Q_DECLARE_METATYPE(HealthStatus)
