/*
 * Turns an address and a side length into a decoded square picture, sharing the work among the
 * thumbnails that want it. `want` answers from the picture cache or the failed set, or joins a job
 * keyed by address that moves from queued through fetching to decoding. `pump` starts queued jobs
 * while transfer slots are free, `fetched` hands the bytes to pool threads, and `decoded` or
 * `failJob` ends the wait. Pool threads touch neither the job table nor the counters: they run the
 * static `decode` and post the result back.
 */
#include "browsers/StationLogoCache.h"

#include "base/HttpFetch.h"
#include "browsers/StationLogoLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkRequest>
#include <cmath>

namespace {

// The first cache made while none is registered takes this place; the QPointer turns null by
// itself when that cache is destroyed.
QPointer<StationLogoCache> theInstance;

} // namespace

// Held by shared_ptr, so a function with its own copy can go on using the job after it has left
// `m_jobs`.
struct StationLogoCache::Job
{
    enum class Stage { Queued, Fetching, Decoding };

    QString address;
    QUrl url;
    quint64 serial = 0; // the newest wish while queued; then the fetch's own number
    Stage stage = Stage::Queued;
    QHash<StationLogoLoader *, int> waiters; // the side each one waits for
    std::unique_ptr<QObject> fetchOwner; // ending it aborts the transfer
    QByteArray body; // kept while sides are decoded
    QSet<int> decoding;
};

StationLogoCache::StationLogoCache(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_images(options.cacheBytes)
{
    m_decoders.setMaxThreadCount(2);
    if (!theInstance)
        theInstance = this;
}

StationLogoCache::StationLogoCache(QObject *parent)
    : StationLogoCache(Options {}, parent)
{
}

StationLogoCache::~StationLogoCache()
{
    // Decoders post back to this object: none may still run once it goes.
    m_decoders.clear();
    // Results already posted to this object but not yet run are discarded by Qt when it is
    // destroyed.
    m_decoders.waitForDone();
    // Aborting a transfer resumes its flow at once, which then finds no job.
    const QHash<QString, std::shared_ptr<Job>> jobs = std::exchange(m_jobs, {});
    m_waiting.clear();
    // The flow's QPointer is still set during this destructor, so the emptied table is what makes
    // `fetched` return early.
    for (const std::shared_ptr<Job> &job : jobs)
        job->fetchOwner.reset();
}

StationLogoCache *StationLogoCache::instance()
{
    return theInstance;
}

QString StationLogoCache::cacheKey(const QString &address, int side)
{
    // The digits end at the first space, so keys stay distinct whatever the address holds; sides
    // 48 and 96 of one address are separate entries.
    return QString::number(side) + QLatin1Char(' ') + address;
}

StationLogoCache::Answer StationLogoCache::want(StationLogoLoader *loader, const QUrl &address, int side, QImage *image)
{
    release(loader);
    const QString text = address.toString(QUrl::FullyEncoded);
    if (const QImage *cached = m_images.find(cacheKey(text, side))) {
        *image = *cached;
        return Answer::Ready;
    }
    // A failure counts for the address at every side, but a side decoded earlier is still served
    // from the cache above.
    if (m_failed.contains(text))
        return Answer::Failed;
    std::shared_ptr<Job> &slot = m_jobs[text];
    if (!slot) {
        slot = std::make_shared<Job>();
        slot->address = text;
        slot->url = address;
    }
    // `slot` refers into the hash and could dangle once `m_jobs` changes; the copy also keeps the
    // job alive until this function ends.
    const std::shared_ptr<Job> job = slot;
    job->waiters.insert(loader, side);
    m_waiting.insert(loader, text);
    switch (job->stage) {
    case Job::Stage::Queued:
        // A repeated wish moves a queued job to the front. From the start of the fetch the number
        // stays fixed, so `fetched` and `decoded` can tell a late result of a dropped job from one
        // for a newer job at the same address.
        job->serial = ++m_nextSerial;
        pump();
        break;
    case Job::Stage::Fetching:
        break;
    case Job::Stage::Decoding:
        // The bytes are still held, so a new side needs no second fetch; a side already being
        // decoded will serve this waiter too.
        if (!job->decoding.contains(side))
            startDecode(*job, side);
        break;
    }
    return Answer::Waiting;
}

void StationLogoCache::release(StationLogoLoader *loader)
{
    const auto found = m_waiting.constFind(loader);
    if (found == m_waiting.cend())
        return;
    const QString address = *found;
    m_waiting.erase(found);
    if (const std::shared_ptr<Job> job = m_jobs.value(address))
        job->waiters.remove(loader);
    dropIfIdle(address);
}

void StationLogoCache::dropIfIdle(const QString &address)
{
    const std::shared_ptr<Job> job = m_jobs.value(address);
    if (!job || !job->waiters.isEmpty())
        return;
    // Sides being decoded still land in the cache; only the waiting ends.
    m_jobs.remove(address);
    if (job->stage == Job::Stage::Fetching) {
        // The slot is given back here because the aborted flow finds no job in `fetched` and
        // returns before its own decrement. That is also why the job leaves the table before its
        // owner is ended.
        --m_inFlight;
        job->fetchOwner.reset();
        pump();
    }
}

void StationLogoCache::pump()
{
    // With serials 7, 9 and 8 queued and one slot free, 9 starts. The scan is finished before
    // `startFetch` runs, and is repeated for each further slot.
    while (m_inFlight < m_options.maxInFlight) {
        Job *newest = nullptr;
        for (const std::shared_ptr<Job> &job : std::as_const(m_jobs)) {
            if (job->stage == Job::Stage::Queued && (!newest || job->serial > newest->serial))
                newest = job.get();
        }
        if (!newest)
            return;
        startFetch(*newest);
    }
}

void StationLogoCache::startFetch(Job &job)
{
    // The job's state must be complete before the call below: a QCoro coroutine runs at once up to
    // its first suspension.
    job.stage = Job::Stage::Fetching;
    job.fetchOwner = std::make_unique<QObject>();
    ++m_inFlight;
    fetch(this, job.address, job.serial, job.url, job.fetchOwner.get(), m_options);
}

// Static, with its parameters taken by value, because the coroutine can outlive both the job and
// the cache; `self` is therefore tested again after the wait.
QCoro::Task<> StationLogoCache::fetch(
    QPointer<StationLogoCache> self, QString address, quint64 serial, QUrl url, QObject *owner, Options options)
{
    // List thumbnails go without the program's User-Agent. Redirects stay on http and https (never to a lesser
    // scheme, never off the web).
    QNetworkRequest request(url);
    request.setTransferTimeout(options.idleTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    auto transfer = net::fetch(request, options.bodyLimit, options.deadlineMs, owner);
    net::Fetched answer = co_await std::move(transfer);
    if (!self)
        co_return;
    // A 204 counts as good here; its empty body then fails in `decode`.
    const bool good = !answer.transportFailure && !answer.capped && answer.status >= 200 && answer.status <= 299;
    self->fetched(address, serial, good, std::move(answer.body));
}

void StationLogoCache::fetched(const QString &address, quint64 serial, bool good, QByteArray body)
{
    const std::shared_ptr<Job> job = m_jobs.value(address);
    if (!job || job->serial != serial || job->stage != Job::Stage::Fetching)
        return; // nobody waited any more
    // Lowered before `failJob`, since a thumbnail told of the failure may ask for another picture
    // and reach `pump` from there.
    --m_inFlight;
    job->fetchOwner.reset();
    if (!good) {
        failJob(address);
    } else {
        job->stage = Job::Stage::Decoding;
        job->body = std::move(body);
        // Waiters for 48, 48 and 96 need two decodes, not three.
        QSet<int> sides;
        for (const int side : std::as_const(job->waiters))
            sides.insert(side);
        for (const int side : std::as_const(sides))
            startDecode(*job, side);
    }
    pump();
}

void StationLogoCache::startDecode(Job &job, int side)
{
    job.decoding.insert(side);
    const QString address = job.address;
    const quint64 serial = job.serial;
    const QByteArray bytes = job.body;
    const qint64 limit = m_options.pixelBytesLimit;
    // The worker gets copies because the job may be gone by the time it runs; `this` stays valid
    // because the destructor waits for the pool.
    m_decoders.start([this, address, serial, side, bytes, limit] {
        QImage image = decode(bytes, side, limit);
        QMetaObject::invokeMethod(
            this, [this, address, serial, side, image] { decoded(address, serial, side, image); },
            Qt::QueuedConnection);
    });
}

void StationLogoCache::decoded(const QString &address, quint64 serial, int side, QImage image)
{
    if (!image.isNull())
        m_images.insert(cacheKey(address, side), image, image.sizeInBytes());
    const std::shared_ptr<Job> job = m_jobs.value(address);
    if (!job || job->serial != serial)
        return;
    job->decoding.remove(side);
    if (image.isNull()) {
        // One side that cannot be decoded fails the whole address, so waiters for other sides are
        // told as well.
        failJob(address);
        return;
    }
    // The bookkeeping is finished before any thumbnail hears of it: a thumbnail may ask for something else at once.
    QList<QPointer<StationLogoLoader>> served;
    for (auto it = job->waiters.begin(); it != job->waiters.end();) {
        if (it.value() != side) {
            ++it;
            continue;
        }
        served.append(it.key());
        m_waiting.remove(it.key());
        it = job->waiters.erase(it);
    }
    // If 48 lands while 96 is still being decoded, the job and its bytes stay for 96.
    if (job->waiters.isEmpty() && job->decoding.isEmpty())
        m_jobs.remove(address);
    // Delivering to one thumbnail may destroy another in the list, hence the QPointers.
    for (const QPointer<StationLogoLoader> &loader : std::as_const(served)) {
        if (loader)
            loader->deliver(image);
    }
}

void StationLogoCache::failJob(const QString &address)
{
    // Recorded before anyone is told, so a thumbnail that asks again at once gets Failed instead
    // of a new fetch.
    rememberFailure(address);
    const std::shared_ptr<Job> job = m_jobs.take(address);
    if (!job)
        return;
    QList<QPointer<StationLogoLoader>> waiting;
    for (auto it = job->waiters.cbegin(); it != job->waiters.cend(); ++it) {
        waiting.append(it.key());
        m_waiting.remove(it.key());
    }
    for (const QPointer<StationLogoLoader> &loader : std::as_const(waiting)) {
        if (loader)
            loader->fail();
    }
}

void StationLogoCache::rememberFailure(const QString &address)
{
    if (m_failed.contains(address))
        return;
    m_failed.insert(address);
    m_failedOrder.append(address);
    // With a limit of 1024, the 1025th failure pushes out the oldest address, which may then be
    // fetched again.
    while (m_failedOrder.size() > m_options.failedLimit)
        m_failed.remove(m_failedOrder.takeFirst());
}

QImage StationLogoCache::decode(const QByteArray &bytes, int side, qint64 pixelBytesLimit)
{
    if (side <= 0 || bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // The format comes from the bytes, never from the address or the answer's content type.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Qt counts this limit in megabytes, so 64 MiB becomes 64. It is kept at 1 or more because 0
    // would switch the limit off.
    reader.setAllocationLimit(int(std::max<qint64>(1, pixelBytesLimit >> 20)));
    const QSize size = reader.size();
    if (size.isValid()) {
        // Counted at four bytes a pixel, in 64 bits so the product cannot overflow an int: 4096 ×
        // 4096 is exactly 64 MiB and passes, 4097 × 4096 is refused.
        if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > pixelBytesLimit)
            return {};
        // Decoders that can scale while reading (JPEG) then never hold the whole picture.
        const bool wide = size.width() >= size.height();
        const int shortSide = wide ? size.height() : size.width();
        if (shortSide > side) {
            // Rounded up so the long side never falls below `side`: 1000 × 300 at side 64 gives
            // 213.3, so the picture is read at 214 × 64.
            const int longSide = int(std::ceil(double(wide ? size.width() : size.height()) * side / shortSide));
            reader.setScaledSize(wide ? QSize(longSide, side) : QSize(side, longSide));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Reached by pictures smaller than the square, or of a size not known beforehand: 30 × 20 at
    // side 64 grows to 96 × 64.
    if (std::min(image.width(), image.height()) != side)
        image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // For 214 × 64 the cut starts at x = 75 and y = 0.
    const QRect square((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    return image.copy(square).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
