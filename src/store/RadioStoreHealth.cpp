// The store's health sweep: every saved station probed, a bounded number at a time, then replacement streams for the
// dead ones.

#include "store/RadioStore.h"

#include "base/TaskSupport.h"
#include "base/TextUtil.h"

#include <deque>
#include <vector>

// The stations of one sweep, handed to the probe loops in library order. A probe that could not be made here (out
// of descriptors) goes to the back once, and its loop ends, so fewer probes run at once from then on.
struct RadioStore::HealthSweepQueue
{
    QStringList keys;
    std::vector<QUrl> addresses;
    std::vector<HealthStatus> statusBefore;
    std::vector<bool> retried;
    std::size_t next = 0;
    std::deque<std::size_t> retries;
    int running = 0; // loops still taking stations

    std::optional<std::size_t> take()
    {
        if (next < addresses.size())
            return next++;
        if (retries.empty())
            return std::nullopt;
        const std::size_t index = retries.front();
        retries.pop_front();
        return index;
    }
};

void RadioStore::checkAllStationHealth()
{
    if (m_checkingHealth)
        return;
    setCheckingHealth(true);
    sweepHealth(this);
}

QCoro::Task<> RadioStore::sweepHealth(QPointer<RadioStore> self)
{
    auto queue = std::make_shared<HealthSweepQueue>();
    HealthRecords records = self->m_healthRecords;
    QHash<QString, HealthStatus> before; // two stations with one key: the second finds the first's mark
    for (const RadioStation &station : std::as_const(self->m_stations)) {
        const std::optional<QUrl> address = validStreamURL(station.streamURL);
        if (!address)
            continue;
        const QString key = text::stationKey(station.streamURL);
        StationHealthRecord &record = records[key]; // a station never checked starts from the empty record
        auto earlier = before.constFind(key);
        if (earlier == before.cend())
            earlier = before.insert(key, record.status);
        queue->statusBefore.push_back(*earlier);
        record.status = HealthStatus::checking;
        queue->keys.append(key);
        queue->addresses.push_back(*address);
    }
    queue->retried.assign(queue->addresses.size(), false);
    self->setHealthRecords(std::move(records));

    // Results are applied as the probes finish; each probe's time starts when its own request leaves.
    const int loops = int(std::min<std::size_t>(healthProbesInFlight, queue->addresses.size()));
    queue->running = loops;
    std::vector<QCoro::Task<>> probing;
    probing.reserve(std::size_t(loops));
    for (int i = 0; i < loops; ++i)
        probing.push_back(probeStations(self, queue));
    for (QCoro::Task<> &loop : probing)
        co_await std::move(loop);
    if (!self)
        co_return;
    self->persistHealth();
    co_await findMissingFallbacks(self);
    if (self)
        self->setCheckingHealth(false);
}

QCoro::Task<> RadioStore::probeStations(QPointer<RadioStore> self, std::shared_ptr<HealthSweepQueue> queue)
{
    while (const std::optional<std::size_t> index = queue->take()) {
        auto probe = StationHealthChecker::probe(queue->addresses[*index]);
        const StationHealthChecker::ProbeResult result = co_await std::move(probe);
        if (!self)
            co_return;
        const QString &key = queue->keys.at(qsizetype(*index));
        if (!result.localFailure) {
            self->applyProbeResult(key, result);
            continue;
        }
        // Not the station's fault: never graded offline for it. It is tried once more, later.
        if (queue->retried[*index]) {
            self->leaveUnprobed(key, queue->statusBefore[*index]);
            continue;
        }
        queue->retried[*index] = true;
        queue->retries.push_back(*index);
        if (queue->running > 1)
            break;
    }
    --queue->running;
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

void RadioStore::leaveUnprobed(const QString &key, HealthStatus before)
{
    const auto found = m_healthRecords.constFind(key);
    if (found == m_healthRecords.cend() || found->status != HealthStatus::checking)
        return;
    HealthRecords records = m_healthRecords;
    records[key].status = before;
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
