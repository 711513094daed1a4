#pragma once

#include "platform/MediaControls.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QVariantMap>

namespace platform {

class MprisRootAdaptor;
class MprisPlayerAdaptor;

// Now playing and media keys as MPRIS2 (org.mpris.MediaPlayer2.quillbrassa) on a D-Bus session bus. Without a
// bus, or when another instance holds the name, it stays silent and the commands never come.
class MprisService final : public MediaControls
{
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.quillbrassa");
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    // `busAddress` empty: the session bus of the environment.
    explicit MprisService(const QString &busAddress = {}, QObject *parent = nullptr);
    ~MprisService() override;

    static Factory factory(const QString &busAddress = {});

    bool isRegistered() const { return m_registered; }

    void publish(const NowPlayingInfo &info) override;
    void publishVolume(double volume) override;
    void setCanRaise(bool canRaise) override;

private:
    friend class MprisRootAdaptor;
    friend class MprisPlayerAdaptor;

    QString playbackStatus() const;
    QVariantMap metadata() const;
    QString trackPath() const;
    qlonglong positionMicroseconds() const;
    double predictedElapsed() const;
    void setPosition(const QString &trackPath, qlonglong microseconds);
    void seekBy(qlonglong microseconds);
    template<typename Signal> void later(Signal signal);
    void sendPropertiesChanged(const QString &interface, const QVariantMap &changed);

    QDBusConnection m_connection;
    QString m_connectionName; // set for a private connection of our own
    QObject *m_exported = nullptr;
    MprisPlayerAdaptor *m_player = nullptr;
    bool m_registered = false;

    NowPlayingInfo m_info;
    QElapsedTimer m_sincePublish;
    double m_volume = 1.0;
    bool m_canRaise = false;
};

} // namespace platform
