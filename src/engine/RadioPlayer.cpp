/*
 * Starts streams on one of two paths, the decoder or the system player, and brings broken ones
 * back. play clears the old stream and lets runStart resolve a live playlist address and choose
 * the path; breaks on either path meet in scheduleReconnect, whose timer leads to
 * runReconnectAttempt. m_wantPlaying holds the listener's wish and decides whether a break is
 * retried. m_generation and m_attemptToken are noted before a wait or in a signal handler and
 * compared afterwards, so code that starts or drops a stream must bump the generation, and code
 * that calls off a retry must go through cancelReconnect.
 */
#include "engine/RadioPlayer.h"

#include "audio/AudioStudioController.h"
#include "base/QueryURL.h"
#include "engine/RadioBrowserClient.h"
#include "platform/GstStreamPlayer.h"
#include "platform/QtNetworkWatch.h"

#include <algorithm>

std::chrono::milliseconds RadioPlayer::standardReconnectDelay(qint64 attempt)
{
    // The clamp keeps the shift defined for whatever number comes in. Attempt 3 gives 8 seconds,
    // attempt 4 gives 16 cut to 15, as do later ones; 0 would give 1.
    const qint64 exponent = std::clamp<qint64>(attempt, 0, 4);
    return std::chrono::seconds(std::min<qint64>(qint64(1) << exponent, 15));
}

bool RadioPlayer::isSystemPlayerFormat(const QUrl &url)
{
    static const QStringList extensions {
        QStringLiteral("m3u8"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("flac")};
    return extensions.contains(net::pathExtension(url));
}

// The decoder is built from m_options, as `options` has been moved from by then; this needs
// m_options to be declared before m_streamEngine.
RadioPlayer::RadioPlayer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_streamEngine(std::make_unique<StreamAudioEngine>(m_options.decoderOutput))
{
    if (!m_options.systemPlayer)
        m_options.systemPlayer = platform::GstStreamPlayer::factory();
    if (!m_options.reconnectDelay)
        m_options.reconnectDelay = &RadioPlayer::standardReconnectDelay;

    // The decoder drops the callbacks of every start but its latest, so only the path in use is checked here.
    m_streamEngine->onPlaying = [this] {
        if (!m_usingStreamEngine)
            return;
        // Sound ends the series, so the next break waits 2 seconds again. A retry may still be
        // pending if the stream recovered by itself, and would otherwise cut it off.
        m_reconnectAttempt = 0;
        cancelReconnect();
        setState(RadioPlaybackState::playing());
    };
    m_streamEngine->onMetadata = [this](const QString &title) {
        if (m_usingStreamEngine)
            setLiveRawTitle(title);
    };
    m_streamEngine->onAnalysis
        = [this](const QList<float> &spectrum, float vuLeft, float vuRight, const QList<float> &waveform) {
              if (m_usingStreamEngine && m_studio)
                  m_studio->updateVisualizer(spectrum, vuLeft, vuRight, waveform);
          };
    m_streamEngine->onFallbackNeeded = [this] {
        if (!m_usingStreamEngine || !m_wantPlaying)
            return;
        // The address the decoder had, already resolved, whereas m_currentURL may still be a
        // playlist. The decoder must stop before the system player starts, since stopping sets the
        // route to none.
        const QUrl url = m_engineURL;
        stopStreamEngine();
        startPlayer(url, m_currentVolume, 0.0);
    };
    m_streamEngine->onFailed = [this](const QString &) {
        if (m_usingStreamEngine && m_wantPlaying)
            scheduleReconnect();
    };

    m_reconnectTimer.setSingleShot(true);
    // The token is read when the timer fires, so it guards the wait inside the attempt; an attempt
    // that has not begun is called off by stopping the timer.
    connect(&m_reconnectTimer, &QTimer::timeout, this,
        [this] { runReconnectAttempt(this, m_attemptToken, m_reconnectTarget); });

    m_networkWatch = m_options.networkWatch ? m_options.networkWatch() : platform::QtNetworkWatch::factory()();
    // Taken at the start so that a first report of "reachable" on a working network is not
    // mistaken for a return and does not restart the stream.
    m_networkAvailable = m_networkWatch->isReachable();
    connect(m_networkWatch.get(), &NetworkWatch::reachabilityChanged, this, &RadioPlayer::onReachabilityChanged);
}

RadioPlayer::~RadioPlayer()
{
    // Done in the body, while the members that teardownPlayer uses still exist.
    m_wantPlaying = false;
    teardownPlayer();
}

void RadioPlayer::setStudio(AudioStudioController *studio)
{
    if (m_studio)
        disconnect(m_studio, nullptr, this, nullptr);
    m_studio = studio;
    const auto follow = [this] { m_streamEngine->setAnalysisWanted(m_studio && m_studio->analysisDemand() > 0); };
    if (studio) {
        connect(studio, &AudioStudioController::analysisDemandChanged, this, follow);
        // By the time `destroyed` arrives the studio's own part is gone, so the handler switches
        // analysis off without asking for the demand.
        connect(studio, &QObject::destroyed, this, [this] { m_streamEngine->setAnalysisWanted(false); });
    }
    follow();
}

void RadioPlayer::setState(RadioPlaybackState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void RadioPlayer::setLiveRawTitle(std::optional<QString> title)
{
    m_liveRawTitle = std::move(title);
    Q_EMIT liveRawTitleChanged();
}

void RadioPlayer::setRoute(Route route)
{
    if (route == m_route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void RadioPlayer::play(const QUrl &url, float volume, double startAt, bool isLiveStream, const QList<QUrl> &fallbacks)
{
    // Must come before the fields change: dropping an old episode's player stores its position in
    // m_episodePosition, which would otherwise overwrite the new startAt.
    teardownPlayer();
    m_currentURL = url;
    m_isLiveStream = isLiveStream;
    m_fallbackURLs = fallbacks;
    m_fallbackIndex = 0;
    m_episodePosition = isLiveStream ? 0.0 : startAt;
    m_currentVolume = volume;
    m_wantPlaying = true;
    m_reconnectAttempt = 0;

    // Set before runStart, which runs at once up to its first wait: an episode has none, so its
    // player is started before play returns.
    setState(RadioPlaybackState::connecting());
    setLiveRawTitle(std::nullopt);
    runStart(this, m_generation, url, startAt, isLiveStream);
}

// Static with a weak pointer and copied arguments, because the player may be deleted while the
// playlist is being read.
QCoro::Task<> RadioPlayer::runStart(
    QPointer<RadioPlayer> self, quint64 generation, QUrl url, double startAt, bool isLiveStream)
{
    // The path is chosen by the resolved address, so a playlist that leads to an .ogg stream goes
    // to the system player.
    QUrl resolved = url;
    if (isLiveStream)
        resolved = co_await RadioBrowserClient::resolvePlaylistURLIfNeeded(url);
    // The generation catches a newer play or teardown. pause leaves the generation as it is, so
    // the wish to play has to be tested as well.
    if (!self || self->m_generation != generation || !self->m_wantPlaying)
        co_return;
    // The volume may have changed while the playlist was read.
    if (!isLiveStream || isSystemPlayerFormat(resolved))
        self->startPlayer(resolved, self->m_currentVolume, startAt);
    else
        self->startStreamEngine(resolved, self->m_currentVolume);
}

void RadioPlayer::teardownPlayer()
{
    // Leaves m_wantPlaying, the addresses and the episode position in place, which is what
    // restartCurrent builds on.
    ++m_generation;
    cancelReconnect();
    stopStreamEngine();
    dropSystemPlayer();
}

void RadioPlayer::stopStreamEngine()
{
    if (!m_usingStreamEngine)
        return;
    // Cleared before stop(), so that a callback arriving during the stop fails the path check.
    m_usingStreamEngine = false;
    m_streamEngine->stop();
    if (m_studio)
        m_studio->resetVisualizer();
    setRoute(Route::none);
}

void RadioPlayer::dropSystemPlayer()
{
    if (!m_systemPlayer)
        return;
    // Called for its side effect: it saves the episode's position while the player still exists.
    elapsedSeconds();
    // Deleting the player ends its item; it reports nothing afterwards.
    m_systemPlayer.reset();
    // The flag belongs to the item just deleted; left set, it would hide the next item's position
    // and make resume rebuild it.
    m_systemPlayerFailed = false;
    setRoute(Route::none);
}

void RadioPlayer::cancelReconnect()
{
    // Stopping the timer ends an attempt that still waits; the new token ends one that is already
    // resolving its playlist.
    m_reconnectTimer.stop();
    ++m_attemptToken;
}

void RadioPlayer::startStreamEngine(const QUrl &url, float volume)
{
    ++m_generation;
    // Set before start(), since the decoder's callbacks are ignored while this is false.
    m_usingStreamEngine = true;
    m_engineURL = url;
    // Without a studio the equaliser is on with seven gains of 0 and no drive.
    const bool eqEnabled = m_studio ? m_studio->eqEnabled() : true;
    const QList<float> gains = m_studio ? m_studio->bandGains() : QList<float>(7, 0.0f);
    const float driveMix = m_studio ? m_studio->driveMix() : 0.0f;
    setRoute(Route::decoder);
    m_streamEngine->start(url, volume, eqEnabled, gains, driveMix);
}

void RadioPlayer::startPlayer(const QUrl &url, float volume, double startAt)
{
    dropSystemPlayer();
    // Each handler below keeps this number by value and compares it with the current one. They are
    // connected before start() so that an early report is not missed.
    const quint64 generation = ++m_generation;
    m_systemPlayer = m_options.systemPlayer();
    SystemStreamPlayer *player = m_systemPlayer.get();
    connect(player, &SystemStreamPlayer::timeControlChanged, this,
        [this, generation](SystemStreamPlayer::TimeControl status) { onTimeControl(generation, status); });
    connect(player, &SystemStreamPlayer::stalled, this, [this, generation] { onStall(generation); });
    connect(player, &SystemStreamPlayer::itemFailed, this,
        [this, generation](const QString &errorText) { onItemFailed(generation, errorText); });
    connect(player, &SystemStreamPlayer::timedMetadata, this,
        [this, generation](const QStringList &values) { onTimedMetadata(generation, values); });
    connect(player, &SystemStreamPlayer::endOfStream, this, [this, generation] { onEndOfStream(generation); });
    setRoute(Route::systemPlayer);
    player->start(url, volume, startAt);
}

void RadioPlayer::onTimeControl(quint64 generation, SystemStreamPlayer::TimeControl status)
{
    if (generation != m_generation)
        return;
    switch (status) {
    case SystemStreamPlayer::TimeControl::Playing:
        m_reconnectAttempt = 0;
        cancelReconnect();
        setState(RadioPlaybackState::playing());
        break;
    case SystemStreamPlayer::TimeControl::Waiting:
        // A reconnect attempt keeps showing its number while it waits for data.
        if (m_state.kind != RadioPlaybackState::Kind::reconnecting)
            setState(RadioPlaybackState::connecting());
        break;
    case SystemStreamPlayer::TimeControl::Paused:
        // While the listener wants sound, a paused report is ignored and the state stays
        // connecting, playing or reconnecting.
        if (!m_wantPlaying && m_state.kind != RadioPlaybackState::Kind::idle)
            setState(RadioPlaybackState::paused());
        break;
    }
}

void RadioPlayer::onStall(quint64 generation)
{
    if (generation == m_generation && m_wantPlaying)
        scheduleReconnect();
}

void RadioPlayer::onItemFailed(quint64 generation, const QString &errorText)
{
    if (generation != m_generation)
        return;
    // Recorded even when paused, so that a later resume builds a new player instead of calling
    // play() on this one.
    m_systemPlayerFailed = true;
    if (m_wantPlaying)
        scheduleReconnect();
    else
        setState(RadioPlaybackState::failed(errorText.isEmpty() ? itemFailedText : errorText));
}

void RadioPlayer::onTimedMetadata(quint64 generation, const QStringList &values)
{
    if (generation != m_generation)
        return;
    // The first non-blank value wins: "" followed by " Artist - Song " gives "Artist - Song". With
    // blank values alone the old title stays.
    for (const QString &value : values) {
        const QString title = value.trimmed();
        if (!title.isEmpty()) {
            setLiveRawTitle(title);
            return;
        }
    }
}

void RadioPlayer::onEndOfStream(quint64 generation)
{
    if (generation != m_generation)
        return;
    if (m_isLiveStream) {
        // A live server that closes the stream has not ended the programme.
        if (m_wantPlaying)
            scheduleReconnect();
        return;
    }
    // Cleared before the player is paused, or onTimeControl would ignore the paused report.
    m_wantPlaying = false;
    cancelReconnect();
    m_episodePosition = 0.0;
    m_systemPlayer->pause();
    m_systemPlayer->seek(0.0);
    setState(RadioPlaybackState::paused());
    // Last, so that a handler that calls play() at once does not have its new state overwritten
    // here.
    Q_EMIT episodeEnded();
}

void RadioPlayer::pause()
{
    m_wantPlaying = false;
    cancelReconnect();
    // A decoder stream is ended outright and resume starts it afresh; a system player is kept,
    // paused, with its position saved.
    stopStreamEngine();
    if (m_systemPlayer) {
        elapsedSeconds();
        m_systemPlayer->pause();
    }
    if (m_state.kind != RadioPlaybackState::Kind::idle)
        setState(RadioPlaybackState::paused());
}

void RadioPlayer::resume(float volume)
{
    m_currentVolume = volume;
    m_wantPlaying = true;
    if (m_systemPlayer && !m_systemPlayerFailed) {
        m_systemPlayer->setVolume(volume);
        setState(RadioPlaybackState::connecting());
        m_systemPlayer->play();
        return;
    }
    // A failed item never plays again: it is built anew like a stream the decoder had.
    if (m_currentURL)
        restartCurrent();
}

void RadioPlayer::restartCurrent()
{
    teardownPlayer(); // first, so that an episode's position is read from its player
    // Copies, because play takes references and assigns to these same members. Both callers make
    // sure that m_currentURL is set.
    const QUrl url = *m_currentURL;
    const QList<QUrl> fallbacks = m_fallbackURLs;
    play(url, m_currentVolume, m_isLiveStream ? 0.0 : m_episodePosition, m_isLiveStream, fallbacks);
}

void RadioPlayer::applyVolume(float volume)
{
    m_currentVolume = volume;
    if (m_systemPlayer)
        m_systemPlayer->setVolume(volume);
    if (m_usingStreamEngine)
        m_streamEngine->setVolume(volume);
}

// Const, yet it also updates the mutable m_episodePosition; dropSystemPlayer and pause call it
// just for that.
std::optional<double> RadioPlayer::elapsedSeconds() const
{
    if (!m_systemPlayer || m_systemPlayerFailed)
        return std::nullopt;
    const std::optional<double> position = m_systemPlayer->position();
    // A failed item no longer knows where it was; the clock asks every second, so a restart starts close by.
    if (position && !m_isLiveStream)
        m_episodePosition = *position;
    return position;
}

std::optional<double> RadioPlayer::durationSeconds() const
{
    if (!m_systemPlayer || m_systemPlayerFailed)
        return std::nullopt;
    return m_systemPlayer->duration();
}

void RadioPlayer::seek(double seconds)
{
    if (!m_systemPlayer)
        return;
    m_systemPlayer->seek(seconds);
    // Stored at once, so a break before the next clock reading restarts at the place sought.
    if (!m_isLiveStream)
        m_episodePosition = seconds;
}

void RadioPlayer::scheduleReconnect()
{
    if (!m_wantPlaying || !m_currentURL)
        return;
    cancelReconnect();
    const qint64 attempt = ++m_reconnectAttempt;
    // With primary P and fallbacks A and B the attempts go A, B, P, A and so on, by default after
    // 2, 4, 8 and 15 seconds. Without fallbacks each one goes to P.
    if (m_fallbackIndex < m_fallbackURLs.size()) {
        m_reconnectTarget = m_fallbackURLs.at(m_fallbackIndex++);
    } else {
        m_fallbackIndex = 0;
        m_reconnectTarget = *m_currentURL;
    }
    setState(RadioPlaybackState::reconnecting(attempt));
    // What broke stays as it is until the attempt runs: a stream that recovers meanwhile cancels it.
    m_reconnectTimer.start(m_options.reconnectDelay(attempt));
}

QCoro::Task<> RadioPlayer::runReconnectAttempt(QPointer<RadioPlayer> self, quint64 attemptToken, QUrl target)
{
    if (!self || self->m_attemptToken != attemptToken || !self->m_wantPlaying)
        co_return;
    // From here on, reports of the broken player count as old. The state stays reconnecting while
    // nothing plays.
    ++self->m_generation;
    self->stopStreamEngine();
    self->dropSystemPlayer();
    const QUrl resolved = co_await RadioBrowserClient::resolvePlaylistURLIfNeeded(target);
    // Asked again after the wait: a pause, a new play or a further scheduled attempt has changed
    // the token by then.
    if (!self || self->m_attemptToken != attemptToken || !self->m_wantPlaying)
        co_return;
    // Attempts always use the system player; an episode goes on where it was.
    self->startPlayer(resolved, self->m_currentVolume, self->m_isLiveStream ? 0.0 : self->m_episodePosition);
}

void RadioPlayer::onReachabilityChanged(bool reachable)
{
    const bool wasAvailable = m_networkAvailable;
    m_networkAvailable = reachable;
    if (!reachable) {
        if (m_wantPlaying)
            scheduleReconnect();
        return;
    }
    // Acts just on the change from unreachable to reachable, so a repeated report leaves a playing
    // stream alone. The restart goes through play, so a live stream begins at its primary address
    // and may use the decoder again.
    if (!wasAvailable && m_wantPlaying && m_currentURL) {
        m_reconnectAttempt = 0;
        restartCurrent();
    }
}
