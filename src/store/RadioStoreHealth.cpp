// The store's health sweep: every saved station probed at once, then replacement streams for the dead ones.

#include "store/RadioStore.h"

#include "base/TaskSupport.h"
#include "base/TextUtil.h"

#include <vector>

void RadioStore::checkAllStationHealth()
{
    if (m_checkingHealth)
        return;
    setCheckingHealth(true);
    sweepHealth(this);
}

QCoro::Task<> RadioStore::sweepHealth(QPointer<RadioStore> self)
{
    QStringList keys;
    std::vector<QUrl> addresses;
    HealthRecords records = self->m_healthRecords;
    for (const RadioStation &station : std::as_const(self->m_stations)) {
        const std::optional<QUrl> address = validStreamURL(station.streamURL);
        if (!address)
            continue;
        const QString key = text::stationKey(station.streamURL);
        records[key].status = HealthStatus::checking; // a station never checked starts from the empty record
        keys.append(key);
        addresses.push_back(*address);
    }
    self->setHealthRecords(std::move(records));

    std::vector<QCoro::Task<StationHealthChecker::ProbeResult>> probes;
    probes.reserve(addresses.size());
    for (const QUrl &address : addresses)
        probes.push_back(StationHealthChecker::probe(address));
    const auto apply = [self, keys](std::size_t index, const StationHealthChecker::ProbeResult &result) {
        if (self)
            self->applyProbeResult(keys.at(qsizetype(index)), result);
    };
    auto all = tasks::forEachAsFinished(std::move(probes), apply);
    co_await std::move(all);
    if (!self)
        co_return;
    self->persistHealth();
    co_await findMissingFallbacks(self);
    if (self)
        self->setCheckingHealth(false);
}

void RadioStore::applyProbeResult(const QString &key, const StationHealthChecker::ProbeResult &result)
{
    HealthRecords records = std::move(m_healthRecords);
    StationHealthRecord &record = records[key];
    ++record.checksTotal;
    if (result.online) {
        ++record.checksSucceeded;
        record.latencyMs = result.latencyMs;
        record.status
            = !result.latencyMs || *result.latencyMs < slowLatencyMs ? HealthStatus::online : HealthStatus::slow;
    } else {
        record.latencyMs.reset();
        record.status = HealthStatus::offline;
    }
    record.lastChecked = QDateTime::currentDateTimeUtc();
    setHealthRecords(std::move(records));
}

QCoro::Task<> RadioStore::findMissingFallbacks(QPointer<RadioStore> self)
{
    const qsizetype count = self->m_stations.size();
    for (qsizetype i = 0; i < count && self && i < self->m_stations.size(); ++i) {
        const RadioStation station = self->m_stations.at(i);
        const QString key = text::stationKey(station.streamURL);
        const auto record = self->m_healthRecords.constFind(key);
        if (record == self->m_healthRecords.cend() || record->status != HealthStatus::offline
            || !station.fallbackURLs.isEmpty())
            continue;
        auto lookup = StationHealthChecker::findFallbackStream(station, self->m_client);
        const std::optional<QString> found = co_await std::move(lookup);
        // The library may have changed meanwhile: the address goes only to the station it was found for.
        if (!found || !self || i >= self->m_stations.size()
            || text::stationKey(self->m_stations.at(i).streamURL) != key)
            continue;
        QList<RadioStation> stations = self->m_stations;
        stations[i].fallbackURLs.append(*found);
        self->setStations(std::move(stations));
        self->persistStations();
    }
}
