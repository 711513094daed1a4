#include "services/StationHealthChecker.h"

#include "base/Network.h"
#include "base/TaskSupport.h"
#include "base/TextUtil.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <vector>

namespace {

bool answersOnline(int status)
{
    return status >= 200 && status <= 399;
}

// No answer came, also when the manager gave up on a chain of redirects: the 3xx status it leaves on the reply
// is a hop's, not the stream's.
bool reachedNoAnswer(const QNetworkReply *reply)
{
    return net::isTransportFailure(reply) || reply->error() == QNetworkReply::TooManyRedirectsError;
}

// Qt reports a socket that could not be made (EMFILE, ENFILE, ENOBUFS, ENOMEM) as an unknown network error with
// the socket engine's "Out of resources".
bool failedForLocalResources(const QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::UnknownNetworkError
        && reply->errorString() == QCoreApplication::translate("QNativeSocketEngine", "Out of resources");
}

// A network manager opens at most six connections to one host and queues every further request, which would
// serialise a sweep over many stations of one host and count the waiting as latency. Probes therefore spread
// over a pool of managers, each with its own connections and HTTP thread, six probes per host on each. Beyond
// the last lane the least busy one takes the probe. Main thread only; the managers live as long as the
// application, so a probe in flight outlives whoever started it.
class ProbeLanes
{
public:
    static constexpr int perHost = 6;
    static constexpr int maxLanes = 16;

    static ProbeLanes &instance()
    {
        static ProbeLanes lanes;
        return lanes;
    }

    std::size_t acquire(const QString &host)
    {
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < m_lanes.size(); ++i) {
            if (m_lanes[i].inFlight.value(host) < m_lanes[chosen].inFlight.value(host))
                chosen = i;
        }
        if ((m_lanes.empty() || m_lanes[chosen].inFlight.value(host) >= perHost) && m_lanes.size() < maxLanes) {
            m_lanes.push_back({});
            chosen = m_lanes.size() - 1;
        }
        ++m_lanes[chosen].inFlight[host];
        return chosen;
    }

    void release(std::size_t lane, const QString &host)
    {
        QHash<QString, int> &inFlight = m_lanes[lane].inFlight;
        if (--inFlight[host] <= 0)
            inFlight.remove(host);
    }

    QNetworkAccessManager &manager(std::size_t lane)
    {
        QPointer<QNetworkAccessManager> &manager = m_lanes[lane].manager;
        if (!manager)
            manager = new QNetworkAccessManager(QCoreApplication::instance());
        return *manager;
    }

private:
    struct Lane
    {
        QPointer<QNetworkAccessManager> manager;
        QHash<QString, int> inFlight; // probes running, by scheme, host and port
    };
    std::vector<Lane> m_lanes;
};

// One probe's place in the pool, held for the probe's life. Off the main thread the thread's own manager serves.
class LaneLease
{
public:
    explicit LaneLease(const QUrl &url)
        : m_host(url.scheme().toLower() + QLatin1Char('|') + url.host().toLower() + QLatin1Char('|')
            + QString::number(url.port()))
    {
        QCoreApplication *app = QCoreApplication::instance();
        m_pooled = app && QThread::currentThread() == app->thread();
        if (m_pooled)
            m_lane = ProbeLanes::instance().acquire(m_host);
    }
    ~LaneLease()
    {
        if (m_pooled)
            ProbeLanes::instance().release(m_lane, m_host);
    }
    LaneLease(const LaneLease &) = delete;
    LaneLease &operator=(const LaneLease &) = delete;

    QNetworkAccessManager &manager() const
    {
        return m_pooled ? ProbeLanes::instance().manager(m_lane) : net::sharedManager();
    }

private:
    QString m_host;
    bool m_pooled = false;
    std::size_t m_lane = 0;
};

} // namespace

QCoro::Task<StationHealthChecker::ProbeResult> StationHealthChecker::probe(QUrl url)
{
    const LaneLease lane(url);
    QNetworkRequest request = net::request(url, net::userAgent::healthProbe, timeoutMs);
    QElapsedTimer clock;
    clock.start();
    {
        net::ReplyPtr head(lane.manager().head(request));
        co_await head.get();
        if (!reachedNoAnswer(head.get()) && answersOnline(net::statusCode(head.get())))
            co_return ProbeResult {true, clock.elapsed()};
        if (failedForLocalResources(head.get()))
            co_return ProbeResult {false, std::nullopt, true};
    }

    request.setRawHeader("Range", "bytes=0-" + QByteArray::number(rangeBytes - 1));
    clock.restart();
    net::ReplyPtr get(lane.manager().get(request));
    QNetworkReply *raw = get.get();
    // Keeps the HTTP thread from reading the body on until the abort below reaches it.
    raw->setReadBufferSize(rangeBytes);
    std::optional<qint64> headAt;
    int status = 0;
    {
        const QObject guard; // ends the reaction below before the reply is let go
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &guard, [&headAt, &status, &clock, raw] {
            // The head of a hop that is being followed says nothing about the stream: the target is judged.
            if (headAt || net::isRedirectOnTheWay(raw))
                return;
            headAt = clock.elapsed();
            status = net::statusCode(raw);
            // Queued, so the reply is not cut off from inside its own signal; the body is never read.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        co_await raw;
    }
    // A redirect that is not followed ends the reply with its own head, which then is the answer.
    if (!headAt && !reachedNoAnswer(raw)) {
        headAt = clock.elapsed();
        status = net::statusCode(raw);
    }
    if (headAt && answersOnline(status))
        co_return ProbeResult {true, headAt};
    if (!headAt && failedForLocalResources(raw))
        co_return ProbeResult {false, std::nullopt, true};
    co_return ProbeResult {};
}

QCoro::Task<std::optional<QString>> StationHealthChecker::findFallbackStream(
    RadioStation station, RadioBrowserClient client)
{
    const auto matches
        = co_await tasks::settle(client.search(station.name, std::nullopt, std::nullopt, fallbackSearchLimit));
    if (!matches.value)
        co_return std::nullopt;
    const QString own = text::stationKey(station.streamURL);
    for (const RadioStation &candidate : *matches.value) {
        if (text::stationKey(candidate.streamURL) == own)
            continue;
        const std::optional<QUrl> address = validStreamURL(candidate.streamURL);
        if (!address)
            continue;
        const ProbeResult result = co_await probe(*address);
        if (result.online)
            co_return candidate.streamURL;
    }
    co_return std::nullopt;
}
