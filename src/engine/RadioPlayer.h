#pragma once

#include "platform/AudioOutput.h"
#include "audio/StreamAudioEngine.h"
#include "platform/NetworkWatch.h"
#include "engine/RadioPlaybackState.h"
#include "platform/SystemStreamPlayer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioStudioController;

// Plays one station or episode at a time and keeps it alive. Live streams in formats the own decoder takes go
// through `StreamAudioEngine` (equaliser, drive, analysis); episodes, other formats, decoder fall-backs and every
// reconnect attempt go to the system stream player. A broken stream is retried on the station's fallback
// addresses and its primary in turn, with growing delays, until sound comes or the listener stops; a network that
// returns restarts the current stream at once.
//
// Everything runs on the main thread. Every stream start is a new generation: reports of an older start (decoder
// callbacks, system player signals, a playlist resolution or reconnect attempt still under way) change nothing.
class RadioPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RadioPlaybackState state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<QString> liveRawTitle READ liveRawTitle NOTIFY liveRawTitleChanged)
    Q_PROPERTY(Route route READ route NOTIFY routeChanged)

public:
    // Which way the current stream goes; the visualizer and the tuner console say which.
    enum class Route { none, decoder, systemPlayer };
    Q_ENUM(Route)

    using ReconnectDelay = std::function<std::chrono::milliseconds(qint64 attempt)>;

    struct Options
    {
        AudioOutputFactory decoderOutput; // empty: the desktop's sound server
        SystemStreamPlayer::Factory systemPlayer; // empty: GStreamer
        NetworkWatch::Factory networkWatch; // empty: QNetworkInformation
        ReconnectDelay reconnectDelay; // empty: standardReconnectDelay
    };

    static constexpr float initialVolume = 0.78f;
    static inline const QString itemFailedText = QStringLiteral("Kunne ikke koble til radiostrømmen.");

    // 2, 4 and 8 seconds before the first three attempts, then 15 seconds.
    static std::chrono::milliseconds standardReconnectDelay(qint64 attempt);
    // Lower-cased path extensions that go to the system player even when live.
    static bool isSystemPlayerFormat(const QUrl &url);

    explicit RadioPlayer(Options options = {}, QObject *parent = nullptr);
    ~RadioPlayer() override;

    const RadioPlaybackState &state() const { return m_state; }
    const std::optional<QString> &liveRawTitle() const { return m_liveRawTitle; }
    Route route() const { return m_route; }

    // Read for the EQ settings at every decoder start and fed the analysis values, which the decoder computes
    // only while the studio's analysis demand is above zero; held weakly.
    void setStudio(AudioStudioController *studio);
    // The one decoder, kept for the player's whole life; the store forwards EQ changes to it.
    StreamAudioEngine &streamEngine() { return *m_streamEngine; }

    // Stops what plays and starts `url`: a live stream (playlists resolved first) with its fallback addresses, or
    // an episode from `startAt` seconds (sought only when above 2 s).
    void play(const QUrl &url, float volume, double startAt, bool isLiveStream, const QList<QUrl> &fallbacks);
    // The listener stops: nothing is retried until play or resume.
    void pause();
    // Continues a paused system-player item; otherwise starts the current stream again as it was first started
    // (a live stream with its fallbacks, an episode at its last position).
    void resume(float volume);
    // The one way a volume reaches what plays; the next stream that starts takes it as well. Not clamped here.
    void applyVolume(float volume);
    float currentVolume() const { return m_currentVolume; }

    // The episode's position and length as its system player reports them; nothing while no system player plays
    // the current item.
    std::optional<double> elapsedSeconds() const;
    std::optional<double> durationSeconds() const;
    // Seeks the current item's system player; nothing without one.
    void seek(double seconds);

    const std::optional<QUrl> &currentURL() const { return m_currentURL; }
    bool isLiveStream() const { return m_isLiveStream; }

Q_SIGNALS:
    void stateChanged(); // on every assignment, also of an equal state
    void liveRawTitleChanged(); // on every assignment
    void routeChanged();
    // The current episode played to its end; the player is paused at its start.
    void episodeEnded();

private:
    void setState(RadioPlaybackState state);
    void setLiveRawTitle(std::optional<QString> title);
    void setRoute(Route route);

    // Drops whatever plays: pending start and reconnect attempt, decoder stream, system player.
    void teardownPlayer();
    void stopStreamEngine();
    void dropSystemPlayer();
    void cancelReconnect();
    void startStreamEngine(const QUrl &url, float volume);
    void startPlayer(const QUrl &url, float volume, double startAt);
    void restartCurrent();

    static QCoro::Task<> runStart(
        QPointer<RadioPlayer> self, quint64 generation, QUrl url, double startAt, bool isLiveStream);
    static QCoro::Task<> runReconnectAttempt(QPointer<RadioPlayer> self, quint64 attemptToken, QUrl target);

    // System player reports, for the player of `generation` only.
    void onTimeControl(quint64 generation, SystemStreamPlayer::TimeControl status);
    void onStall(quint64 generation);
    void onItemFailed(quint64 generation, const QString &errorText);
    void onTimedMetadata(quint64 generation, const QStringList &values);
    void onEndOfStream(quint64 generation);

    void scheduleReconnect();
    void onReachabilityChanged(bool reachable);

    Options m_options;
    RadioPlaybackState m_state;
    std::optional<QString> m_liveRawTitle;
    Route m_route = Route::none;

    std::unique_ptr<StreamAudioEngine> m_streamEngine;
    std::unique_ptr<SystemStreamPlayer> m_systemPlayer;
    bool m_usingStreamEngine = false;
    QUrl m_engineURL; // what the decoder was started with, for its fall-back
    bool m_systemPlayerFailed = false; // the current item failed and will not play again
    QPointer<AudioStudioController> m_studio;

    std::optional<QUrl> m_currentURL;
    bool m_isLiveStream = true;
    QList<QUrl> m_fallbackURLs; // as the current play was given them: the reconnect rotation, kept for restarts
    qsizetype m_fallbackIndex = 0;
    mutable double m_episodePosition = 0; // last known position of the current episode, for restarts
    float m_currentVolume = initialVolume;
    bool m_wantPlaying = false;
    qint64 m_reconnectAttempt = 0;

    quint64 m_generation = 0; // bumped by every start and teardown
    quint64 m_attemptToken = 0; // bumped by every schedule and cancel of a reconnect attempt
    QTimer m_reconnectTimer;
    QUrl m_reconnectTarget;

    std::unique_ptr<NetworkWatch> m_networkWatch;
    bool m_networkAvailable = true;
};
