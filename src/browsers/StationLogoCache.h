#pragma once

#include "base/LruCache.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <memory>

class StationLogoLoader;

// The list thumbnails' pictures for the whole run: one fetch per address however many thumbnails wait for it, at
// most a few at a time with the newest wish first, decoded off the main thread at the size a thumbnail draws and
// kept in a small cache. The app makes it before the QML engine and ends it after; thumbnails reach it through
// `instance()`.
//
// Only http and https addresses with a host are fetched. A fetch nobody waits for any more is dropped, or aborted
// when it is under way. An address whose answer is cut, capped, not 2xx or no picture is not tried again in the run.
class StationLogoCache : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int maxInFlight = 6;
        qint64 bodyLimit = 2 << 20;
        int deadlineMs = 10'000; // the whole transfer
        int idleTimeoutMs = 6'000; // without any data arriving
        qint64 cacheBytes = 8 << 20; // of decoded pixels
        qint64 pixelBytesLimit = qint64(64) << 20; // a picture whose header promises more is refused undecoded
        int failedLimit = 1024; // addresses remembered as failed
    };

    explicit StationLogoCache(Options options, QObject *parent = nullptr);
    explicit StationLogoCache(QObject *parent = nullptr);
    ~StationLogoCache() override;

    // The cache of the run, nullptr while there is none.
    static StationLogoCache *instance();

    // A picture decoded to cover a square of `side` pixels and cut to it from the centre; null when the bytes are
    // no picture or promise more than `pixelBytesLimit` bytes of pixels. Safe on any thread.
    static QImage decode(const QByteArray &bytes, int side, qint64 pixelBytesLimit);

    qint64 cachedBytes() const { return m_images.totalCost(); }
    int inFlight() const { return m_inFlight; }

private:
    friend class StationLogoLoader;

    enum class Answer { Ready, Failed, Waiting };
    // What a thumbnail gets for an address at a side length: the image at once, the address's failure, or a wait
    // that ends with a call of the loader's deliver or fail.
    Answer want(StationLogoLoader *loader, const QUrl &address, int side, QImage *image);
    void release(StationLogoLoader *loader);

    struct Job;
    void pump();
    void startFetch(Job &job);
    static QCoro::Task<> fetch(
        QPointer<StationLogoCache> self, QString address, quint64 serial, QUrl url, QObject *owner, Options options);
    void fetched(const QString &address, quint64 serial, bool good, QByteArray body);
    void startDecode(Job &job, int side);
    void decoded(const QString &address, quint64 serial, int side, QImage image);
    void failJob(const QString &address);
    void rememberFailure(const QString &address);
    void dropIfIdle(const QString &address);
    static QString cacheKey(const QString &address, int side);

    Options m_options;
    QThreadPool m_decoders;
    LruCache<QImage> m_images;
    QHash<QString, std::shared_ptr<Job>> m_jobs; // by address
    QHash<StationLogoLoader *, QString> m_waiting; // each waiting thumbnail's address
    QSet<QString> m_failed;
    QList<QString> m_failedOrder; // oldest first, to keep the set bounded
    quint64 m_nextSerial = 0;
    int m_inFlight = 0;
};
