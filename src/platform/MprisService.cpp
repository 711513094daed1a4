/*
 * Puts the player on D-Bus under the MPRIS interfaces and turns what desktop clients ask for into
 * the signals of MediaControls. State flows outwards: publish, publishVolume and setCanRaise store
 * what they are given, then announce only the properties that differ. Clients' property reads are
 * answered from that stored state by two adaptors on one exported object. Commands flow inwards
 * and leave the stored state alone, so a client sees their effect once the owner publishes again.
 * Without a registered bus name the state is still kept, but nothing is announced.
 */
#include "platform/MprisService.h"

#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

namespace {

const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// D-Bus carries times as signed 64-bit microseconds; a feed's length may be anything, "inf" included.
constexpr double maxMicroseconds = 9.2e18;

bool fitsMicroseconds(double seconds)
{
    // Zero, negative, NaN and infinite lengths all fail here, so the caller leaves the length out
    // instead of sending a false one. An hour passes as 3.6e9.
    return std::isfinite(seconds) && seconds > 0 && seconds * 1e6 < maxMicroseconds;
}

// Clamped into what fits; 0 for a time that is not a number.
qlonglong microseconds(double seconds)
{
    const double us = std::round(seconds * 1e6);
    // Written as a negation because every comparison with NaN is false: NaN lands here along with
    // zero and negative times.
    if (!(us > 0))
        return 0;
    // The limit lies just below 2^63, so the cast cannot overflow; a larger time, infinity
    // included, becomes the limit itself.
    return us < maxMicroseconds ? qlonglong(us) : qlonglong(maxMicroseconds);
}

} // namespace

// Answers for the application as a whole. QtDBus exports the properties and slots under the names
// written here, so renaming one changes the bus interface.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MprisRootAdaptor(QObject *exported, MprisService *service)
        : QDBusAbstractAdaptor(exported)
        , m_service(service)
    {
    }

    bool canQuit() const { return false; }
    bool canRaise() const { return m_service->m_canRaise; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Quillbrassa"); }
    QString desktopEntry() const { return QStringLiteral("org.quillbrassa.Quillbrassa"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    // Passed on whatever CanRaise says; that property only informs clients.
    void Raise() { m_service->later(&MediaControls::raiseRequested); }
    void Quit() { }

private:
    MprisService *m_service;
};

// Answers for playback. It holds no state of its own: each read goes to the service, so it gives
// the last published values.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ always)
    Q_PROPERTY(bool CanGoPrevious READ always)
    Q_PROPERTY(bool CanPlay READ always)
    Q_PROPERTY(bool CanPause READ always)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ always)

public:
    MprisPlayerAdaptor(QObject *exported, MprisService *service)
        : QDBusAbstractAdaptor(exported)
        , m_service(service)
    {
    }

    QString playbackStatus() const { return m_service->playbackStatus(); }
    // Also serves as the minimum and maximum, which tells clients that the speed is fixed. The
    // published rate, 0 while no sound comes, is used only to predict the position.
    double rate() const { return 1.0; }
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const { return m_service->m_volume; }
    void setVolume(double volume)
    {
        // NaN and infinity are dropped, since clamping would let NaN through; 1.7 is asked for as
        // 1.0. The Volume property keeps its old value until publishVolume is called.
        if (std::isfinite(volume))
            Q_EMIT m_service->volumeRequested(std::clamp(volume, 0.0, 1.0));
    }
    qlonglong position() const { return m_service->positionMicroseconds(); }
    bool always() const { return true; }
    bool canSeek() const { return m_service->m_info.hasItem && !m_service->m_info.isLiveStream; }

public Q_SLOTS:
    void Next() { m_service->later(&MediaControls::nextRequested); }
    void Previous() { m_service->later(&MediaControls::previousRequested); }
    void Pause() { m_service->later(&MediaControls::pauseRequested); }
    void PlayPause() { m_service->later(&MediaControls::togglePlayRequested); }
    // There is no stop of its own: stopping pauses what plays.
    void Stop() { m_service->later(&MediaControls::pauseRequested); }
    void Play() { m_service->later(&MediaControls::playRequested); }
    void Seek(qlonglong offset) { m_service->seekBy(offset); }
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position)
    {
        m_service->setPosition(trackId.path(), position);
    }
    void OpenUri(const QString &) { }

Q_SIGNALS:
    // Emitted by publish; QtDBus relays an adaptor's own signals to the bus.
    void Seeked(qlonglong Position);

private:
    MprisService *m_service;
};

MprisService::MprisService(const QString &busAddress, QObject *parent)
    : MediaControls(parent)
    , m_connection(QStringLiteral("quillbrassa-mpris-none"))
{
    if (busAddress.isEmpty()) {
        // This connection is shared by the whole process. The connection name stays empty, which
        // tells the destructor not to close it.
        m_connection = QDBusConnection::sessionBus();
    } else {
        // Qt hands back an existing connection when a name is reused, so the counter gives each
        // instance its own.
        static std::atomic<int> counter {0};
        m_connectionName = QStringLiteral("quillbrassa-mpris-%1").arg(counter++);
        m_connection = QDBusConnection::connectToBus(busAddress, m_connectionName);
    }
    // Started before the early returns, because publish reads this clock even when there is no
    // bus.
    m_sincePublish.start();
    if (!m_connection.isConnected())
        return;
    m_exported = new QObject(this);
    // Both adaptors are children of the exported object, which deletes them, and must exist before
    // it is registered with ExportAdaptors.
    new MprisRootAdaptor(m_exported, this);
    m_player = new MprisPlayerAdaptor(m_exported, this);
    if (!m_connection.registerObject(objectPath, m_exported, QDBusConnection::ExportAdaptors))
        return;
    // The name comes last, so a client that sees it appear finds the object already there. If the
    // name cannot be had, the later publications are only stored.
    m_registered = m_connection.registerService(serviceName);
}

MprisService::~MprisService()
{
    if (m_connection.isConnected()) {
        // Undone in reverse order: the name goes before the object it leads to.
        if (m_registered)
            m_connection.unregisterService(serviceName);
        m_connection.unregisterObject(objectPath);
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

MediaControls::Factory MprisService::factory(const QString &busAddress)
{
    return [busAddress] { return std::unique_ptr<MediaControls>(new MprisService(busAddress)); };
}

template<typename Signal> void MprisService::later(Signal signal)
{
    // With this object as the context, a call still queued when the service is destroyed is
    // dropped.
    QMetaObject::invokeMethod(
        this,
        [this, signal] {
            Q_EMIT(this->*signal)
            ();
        },
        Qt::QueuedConnection);
}

QString MprisService::playbackStatus() const
{
    switch (m_info.status) {
    case NowPlayingInfo::Status::playing:
        return QStringLiteral("Playing");
    case NowPlayingInfo::Status::paused:
        return QStringLiteral("Paused");
    case NowPlayingInfo::Status::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString MprisService::trackPath() const
{
    if (!m_info.hasItem)
        return noTrack;
    // A key may hold any text, but an object path allows only a few characters, so its hex digest
    // is used. Equal keys give equal paths, which publish and setPosition rely on to recognise the
    // same item.
    const QByteArray hash = QCryptographicHash::hash(m_info.trackKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("/org/quillbrassa/track/t") + QString::fromLatin1(hash);
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    // Wrapped as an object path so that it does not travel as a plain string.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackPath())));
    if (!m_info.hasItem)
        return map;
    map.insert(QStringLiteral("xesam:title"), m_info.title);
    map.insert(QStringLiteral("xesam:artist"), QStringList {m_info.artist});
    map.insert(QStringLiteral("xesam:album"), m_info.album);
    if (m_info.durationSeconds && fitsMicroseconds(*m_info.durationSeconds))
        map.insert(QStringLiteral("mpris:length"), microseconds(*m_info.durationSeconds));
    if (m_info.artworkFile)
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(*m_info.artworkFile).toString());
    return map;
}

// The position moves on at the published rate from the last publication, as the desktop's own display would.
double MprisService::predictedElapsed() const
{
    if (!m_info.elapsedSeconds)
        return 0.0;
    // Published at 100 s with rate 1 and read 2500 ms later, this gives 102.5 s; with rate 0 it
    // stays at 100 s.
    double elapsed = *m_info.elapsedSeconds + m_info.rate * double(m_sincePublish.elapsed()) / 1000.0;
    // Keeps the prediction from running past the end; an unknown or zero length sets no cap.
    if (m_info.durationSeconds && *m_info.durationSeconds > 0)
        elapsed = std::min(elapsed, *m_info.durationSeconds);
    return elapsed;
}

qlonglong MprisService::positionMicroseconds() const
{
    return microseconds(predictedElapsed());
}

void MprisService::seekBy(qlonglong offset)
{
    // Only the direction counts: the size of the skip is left to whoever handles the signal, and 0
    // does nothing.
    if (offset > 0)
        later(&MediaControls::skipForwardRequested);
    else if (offset < 0)
        later(&MediaControls::skipBackwardRequested);
}

void MprisService::setPosition(const QString &track, qlonglong position)
{
    // The track must match the current one, so a request made for an item that has since changed
    // cannot move the new one.
    if (!m_info.hasItem || m_info.isLiveStream || track != trackPath() || position < 0)
        return;
    const double seconds = double(position) / 1e6;
    if (m_info.durationSeconds && *m_info.durationSeconds > 0 && seconds > *m_info.durationSeconds)
        return;
    QMetaObject::invokeMethod(
        this, [this, seconds] { Q_EMIT positionRequested(seconds); }, Qt::QueuedConnection);
}

void MprisService::publish(const NowPlayingInfo &info)
{
    // These four values must be taken before the new state is stored and the clock restarted. The
    // prediction then uses the old rate, so an episode published at 10 s and paused 5 s later is
    // expected at 15 s: a report of 15.4 s is no jump, one of 40 s is.
    const double expected = predictedElapsed();
    const NowPlayingInfo previous = m_info;
    const QString previousTrack = trackPath();
    const QVariantMap previousMetadata = metadata();
    m_info = info;
    m_sincePublish.restart();
    if (!m_registered)
        return;

    QVariantMap changed;
    if (previous.status != info.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (const QVariantMap now = metadata(); now != previousMetadata)
        changed.insert(QStringLiteral("Metadata"), now);
    const bool couldSeek = previous.hasItem && !previous.isLiveStream;
    // Reached only when the two differ, so the new value is the opposite of the old.
    if (couldSeek != (info.hasItem && !info.isLiveStream))
        changed.insert(QStringLiteral("CanSeek"), !couldSeek);
    if (!changed.isEmpty())
        sendPropertiesChanged(playerInterface, changed);

    // Position is not sent with the properties; a jump in the same item is told by Seeked.
    if (info.elapsedSeconds && trackPath() == previousTrack && std::abs(*info.elapsedSeconds - expected) > 1.0)
        Q_EMIT m_player->Seeked(positionMicroseconds());
}

void MprisService::publishVolume(double volume)
{
    const bool changed = volume != m_volume;
    m_volume = volume;
    if (m_registered && changed)
        sendPropertiesChanged(playerInterface, {{QStringLiteral("Volume"), volume}});
}

void MprisService::setCanRaise(bool canRaise)
{
    const bool changed = canRaise != m_canRaise;
    m_canRaise = canRaise;
    if (m_registered && changed)
        sendPropertiesChanged(rootInterface, {{QStringLiteral("CanRaise"), canRaise}});
}

// QtDBus adaptors do not send PropertiesChanged themselves.
void MprisService::sendPropertiesChanged(const QString &interface, const QVariantMap &changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The empty list names properties that changed without their values being sent; here every
    // changed value is included.
    signal << interface << changed << QStringList();
    m_connection.send(signal);
}

} // namespace platform

#include "MprisService.moc"
