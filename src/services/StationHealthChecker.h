#pragma once

#include "engine/RadioBrowserClient.h"
#include "engine/RadioStation.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// Asks stream addresses whether they answer, and looks up working replacement streams in the directory. Neither
// operation fails: what cannot be reached is offline, a failed lookup finds nothing. Call from the main thread.
class StationHealthChecker
{
public:
    struct ProbeResult
    {
        bool online = false;
        std::optional<qint64> latencyMs; // present only when online
        // The request could not be made here (this process is out of file descriptors, or the system of them or
        // of socket buffers): it says nothing about the station. Never online.
        bool localFailure = false;

        bool operator==(const ProbeResult &) const = default;
    };

    static constexpr int timeoutMs = 5000; // per request
    static constexpr int rangeBytes = 512; // asked for by the GET, whose body is never read
    static constexpr int fallbackSearchLimit = 8;

    // A HEAD request; when that fails or answers outside 200 to 399, a GET of the first 512 bytes that is cut off
    // as soon as the head of its final answer arrives. A redirect the manager follows is judged at its target, one
    // it does not follow is itself the answer, and a chain it gives up on is offline. The latency is that of the
    // request that answered, hops included, on a monotonic clock.
    // A request that cannot be made here ends the probe as a local failure.
    // Any number of probes may run at once; they are not queued behind one another, also not on one host.
    static QCoro::Task<ProbeResult> probe(QUrl url);

    // The stream address, as the directory holds it, of the first of the directory's matches for the station's
    // name that is another playable address and answers a probe; nothing otherwise.
    static QCoro::Task<std::optional<QString>> findFallbackStream(RadioStation station, RadioBrowserClient client);
};
