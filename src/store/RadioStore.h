#pragma once

#include "audio/AmbienceMixer.h"
#include "audio/AudioStudioController.h"
#include "audio/RadioRecorder.h"
#include "engine/AlarmConfig.h"
#include "engine/HistoryEntry.h"
#include "base/JsonStateFile.h"
#include "base/StateWriter.h"
#include "platform/MediaControls.h"
#include "platform/PowerAssertion.h"
#include "engine/RadioBrowserClient.h"
#include "engine/RadioPlaybackState.h"
#include "engine/RadioPlayer.h"
#include "engine/RadioStation.h"
#include "services/ConciergeIntent.h"
#include "services/ConciergeService.h"
#include "services/DiscoveredTrack.h"
#include "services/HiFiFilter.h"
#include "services/PodcastEpisode.h"
#include "services/PodcastSearchClient.h"
#include "services/PodcastShow.h"
#include "services/StationHealthChecker.h"
#include "services/StationHealthRecord.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ArtworkService;

// The store's one-second clock of episode positions, the sleep timer and the alarm.
struct StoreClockOptions
{
    std::function<QDateTime()> now; // empty: the system's local time
    std::chrono::milliseconds tickInterval {1000}; // 0: no timer; a test calls handleClockTick itself
    std::chrono::milliseconds alarmRampStep {500};
    // Keeps the machine awake while the alarm is armed; empty: the desktop's sleep inhibitor.
    std::function<std::unique_ptr<PowerAssertion>()> powerAssertion;
};

// The one store of the program: every state a window, the tray player or the desktop's media controls show, the
// long-lived objects behind them, and the commands the views call. Lives on the main thread for the whole run.
//
// Every published property notifies on every assignment, also of an equal value; `observe` (engine/Observe.h)
// gives a subscriber the current value first and then each assignment. Only the store's own operations assign,
// through the setters below, except the six properties views may write (hifiFilter, alarm, volume,
// selectedPodcast, rouletteBanner, problem).
class RadioStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<RadioStation> stations READ stations NOTIFY stationsChanged)
    Q_PROPERTY(QList<HistoryEntry> history READ history NOTIFY historyChanged)
    Q_PROPERTY(std::optional<RadioStation> current READ current NOTIFY currentChanged)
    Q_PROPERTY(RadioPlaybackState state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<QString> liveArtist READ liveArtist NOTIFY liveArtistChanged)
    Q_PROPERTY(std::optional<QString> liveSongTitle READ liveSongTitle NOTIFY liveSongTitleChanged)
    Q_PROPERTY(QImage currentArtwork READ currentArtwork NOTIFY currentArtworkChanged)
    Q_PROPERTY(std::optional<QString> currentArtworkURL READ currentArtworkURL NOTIFY currentArtworkURLChanged)
    Q_PROPERTY(QList<RadioStation> searchResults READ searchResults NOTIFY searchResultsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(std::optional<QString> searchNotice READ searchNotice NOTIFY searchNoticeChanged)
    Q_PROPERTY(std::optional<ConciergeIntent> conciergeIntent READ conciergeIntent NOTIFY conciergeIntentChanged)
    Q_PROPERTY(QList<RadioStation> conciergeResults READ conciergeResults NOTIFY conciergeResultsChanged)
    Q_PROPERTY(bool conciergeSearching READ conciergeSearching NOTIFY conciergeSearchingChanged)
    Q_PROPERTY(std::optional<QString> conciergeNotice READ conciergeNotice NOTIFY conciergeNoticeChanged)
    Q_PROPERTY(HiFiFilter hifiFilter READ hifiFilter WRITE setHifiFilter NOTIFY hifiFilterChanged)
    Q_PROPERTY(HealthRecords healthRecords READ healthRecords NOTIFY healthRecordsChanged)
    Q_PROPERTY(bool checkingHealth READ checkingHealth NOTIFY checkingHealthChanged)
    Q_PROPERTY(QList<DiscoveredTrack> discoveredTracks READ discoveredTracks NOTIFY discoveredTracksChanged)
    Q_PROPERTY(bool rouletteScanning READ rouletteScanning NOTIFY rouletteScanningChanged)
    Q_PROPERTY(
        std::optional<QString> rouletteBanner READ rouletteBanner WRITE setRouletteBanner NOTIFY rouletteBannerChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem WRITE setProblem NOTIFY problemChanged)
    Q_PROPERTY(
        std::optional<qint64> sleepRemainingSeconds READ sleepRemainingSeconds NOTIFY sleepRemainingSecondsChanged)
    Q_PROPERTY(std::optional<QString> sleepFormatted READ sleepFormatted NOTIFY sleepRemainingSecondsChanged)
    Q_PROPERTY(AlarmConfig alarm READ alarm WRITE setAlarm NOTIFY alarmChanged)
    Q_PROPERTY(QList<PodcastShow> podcasts READ podcasts NOTIFY podcastsChanged)
    Q_PROPERTY(QList<PodcastShow> podcastSearchResults READ podcastSearchResults NOTIFY podcastSearchResultsChanged)
    Q_PROPERTY(bool searchingPodcasts READ searchingPodcasts NOTIFY searchingPodcastsChanged)
    Q_PROPERTY(std::optional<QString> podcastNotice READ podcastNotice NOTIFY podcastNoticeChanged)
    Q_PROPERTY(std::optional<PodcastShow> selectedPodcast READ selectedPodcast WRITE setSelectedPodcast NOTIFY
            selectedPodcastChanged)
    Q_PROPERTY(QList<PodcastEpisode> podcastEpisodes READ podcastEpisodes NOTIFY podcastEpisodesChanged)
    Q_PROPERTY(bool loadingEpisodes READ loadingEpisodes NOTIFY loadingEpisodesChanged)
    Q_PROPERTY(std::optional<PodcastEpisode> currentEpisode READ currentEpisode NOTIFY currentEpisodeChanged)
    Q_PROPERTY(double episodeElapsed READ episodeElapsed NOTIFY episodeElapsedChanged)
    Q_PROPERTY(double episodeDuration READ episodeDuration NOTIFY episodeDurationChanged)

    Q_PROPERTY(QList<RadioStation> sortedStations READ sortedStations NOTIFY stationsChanged)
    Q_PROPERTY(bool canSaveCurrentSong READ canSaveCurrentSong NOTIFY currentSongChanged)
    Q_PROPERTY(bool isCurrentSongSaved READ isCurrentSongSaved NOTIFY currentSongChanged)
    Q_PROPERTY(AudioStudioController *studio READ studio CONSTANT)
    Q_PROPERTY(AmbienceMixer *ambience READ ambience CONSTANT)
    Q_PROPERTY(RadioRecorder *recorder READ recorder CONSTANT)

public:
    // Health records by station identity key (text::stationKey).
    using HealthRecords = QHash<QString, StationHealthRecord>;

    // What the store reaches outside the process; tests pass loopback addresses and fakes. An empty entry means
    // the public service or the platform's own piece.
    struct Environment
    {
        QList<QUrl> directoryURLs; // station directory mirrors, in the order they are tried
        QUrl catalogueURL; // music catalogue (album art, podcasts, track links)
        QUrl linksURL; // cross-service track links
        RadioPlayer::Options player; // sound output, system stream player, network watch, reconnect delays
        MediaControls::Factory mediaControls; // empty: MPRIS on the session bus
        StoreClockOptions clock; // the one-second clock, the alarm's ramp and the power assertion

        // Reads QUILLBRASSA_DIRECTORY_URLS (comma-separated), QUILLBRASSA_CATALOGUE_URL and QUILLBRASSA_LINKS_URL.
        static Environment fromProcessEnvironment();
    };

    static inline const QString alarmDefaultsKey = QStringLiteral("quillbrassaAlarm");
    static constexpr double defaultVolume = 0.78;
    static inline const QString stationSaveFailedText = QStringLiteral("Kunne ikke lagre radiokanalene.");
    static inline const QString podcastCountry = QStringLiteral("NO");
    static constexpr int podcastSearchLimit = 24;
    static constexpr int podcastEpisodeLimit = 40;
    static constexpr int historyLimit = 100;
    static inline const QString invalidStreamText = QStringLiteral("Ugyldig radiostrøm-adresse.");
    static inline const QString invalidEpisodeText = QStringLiteral("Ugyldig podcast-lydlenke.");
    static constexpr double skipForwardSeconds = 30;
    static constexpr double skipBackwardSeconds = 15;

    // Notices of the directory loads, the concierge and the roulette.
    static inline const QString searchEmptyText = QStringLiteral("Fant ingen radiokanaler for dette søket.");
    static inline const QString searchFailedText
        = QStringLiteral("Kunne ikke nå radiokatalogen. Kontroller internettforbindelsen.");
    static inline const QString popularFailedText = QStringLiteral("Kunne ikke hente populære radiokanaler.");
    static inline const QString localFailedText = QStringLiteral("Kunne ikke hente lokale norske radiokanaler.");
    static inline const QString hiFiFailedText = QStringLiteral("Kunne ikke hente Hi-Fi-kanaler.");
    static inline const QString conciergeEmptyText
        = QStringLiteral("Conciergen fant ingen eksakte treff. Prøv å formulere søket litt bredere.");
    static inline const QString conciergeFailedText
        = QStringLiteral("Kunne ikke kontakte radiokatalogen. Kontroller internettforbindelsen.");
    static inline const QString rouletteScanningText = QStringLiteral("🎲 Scanner eteren verden rundt …");

    static constexpr int directoryListLimit = 36;
    static constexpr int rouletteListLimit = 20;
    static constexpr qint64 slowLatencyMs = 1500;
    // Probes of a health sweep running at once: each holds a socket, and a library of thousands would otherwise
    // run the process out of descriptors (1,024 by default) and flood the network. At most the six connections
    // per host of each of the checker's sixteen network managers, so no probe waits in a manager's queue either.
    static constexpr int healthProbesInFlight = 64;

    struct RouletteCountry
    {
        const char *code;
        const char *name; // Norwegian, as the banner shows it
    };
    static const std::array<RouletteCountry, 14> &rouletteCountries();
    // The two regional-indicator symbols of a two-letter code.
    static QString flag(const QString &countryCode);

    // Loads the library, the other collections and the alarm; never fails (a broken file or record falls back to
    // its start value) and plays nothing.
    explicit RadioStore(Environment environment = {}, QObject *parent = nullptr);
    ~RadioStore() override;

    const Environment &environment() const { return m_environment; }
    const RadioBrowserClient &client() const { return m_client; }
    AudioStudioController *studio() const { return m_studio; }
    AmbienceMixer *ambience() const { return m_ambience; }
    RadioRecorder *recorder() const { return m_recorder; }
    // The player, for the clock (episode position, sleep fade, alarm ramp through applyVolume) and the views'
    // route texts. Its state and live title reach the store's own properties; commands go through the store.
    RadioPlayer *player() const { return m_player; }
    const PodcastSearchClient &podcastClient() const { return m_podcastClient; }

    const QList<RadioStation> &stations() const { return m_stations; }
    const QList<HistoryEntry> &history() const { return m_history; }
    const std::optional<RadioStation> &current() const { return m_current; }
    const RadioPlaybackState &state() const { return m_state; }
    const std::optional<QString> &liveArtist() const { return m_liveArtist; }
    const std::optional<QString> &liveSongTitle() const { return m_liveSongTitle; }
    const QImage &currentArtwork() const { return m_currentArtwork; } // null when none
    const std::optional<QString> &currentArtworkURL() const { return m_currentArtworkURL; }
    const QList<RadioStation> &searchResults() const { return m_searchResults; }
    bool searching() const { return m_searching; }
    const std::optional<QString> &searchNotice() const { return m_searchNotice; }
    const std::optional<ConciergeIntent> &conciergeIntent() const { return m_conciergeIntent; }
    const QList<RadioStation> &conciergeResults() const { return m_conciergeResults; }
    bool conciergeSearching() const { return m_conciergeSearching; }
    const std::optional<QString> &conciergeNotice() const { return m_conciergeNotice; }
    const HiFiFilter &hifiFilter() const { return m_hifiFilter; }
    const HealthRecords &healthRecords() const { return m_healthRecords; }
    bool checkingHealth() const { return m_checkingHealth; }
    const QList<DiscoveredTrack> &discoveredTracks() const { return m_discoveredTracks; }
    bool rouletteScanning() const { return m_rouletteScanning; }
    const std::optional<QString> &rouletteBanner() const { return m_rouletteBanner; }
    double volume() const { return m_volume; }
    const std::optional<QString> &problem() const { return m_problem; }
    const std::optional<qint64> &sleepRemainingSeconds() const { return m_sleepRemainingSeconds; }
    const AlarmConfig &alarm() const { return m_alarm; }
    const QList<PodcastShow> &podcasts() const { return m_podcasts; }
    const QList<PodcastShow> &podcastSearchResults() const { return m_podcastSearchResults; }
    bool searchingPodcasts() const { return m_searchingPodcasts; }
    const std::optional<QString> &podcastNotice() const { return m_podcastNotice; }
    const std::optional<PodcastShow> &selectedPodcast() const { return m_selectedPodcast; }
    const QList<PodcastEpisode> &podcastEpisodes() const { return m_podcastEpisodes; }
    bool loadingEpisodes() const { return m_loadingEpisodes; }
    const std::optional<PodcastEpisode> &currentEpisode() const { return m_currentEpisode; }
    double episodeElapsed() const { return m_episodeElapsed; }
    double episodeDuration() const { return m_episodeDuration; }

    // Saved listening positions by lower-cased episode audio address.
    const QHash<QString, double> &episodePositions() const { return m_episodePositions; }

    void setHifiFilter(const HiFiFilter &filter);
    // Saves the record in the preferences on every assignment.
    void setAlarm(const AlarmConfig &alarm);
    void setVolume(double volume);
    void setSelectedPodcast(const std::optional<PodcastShow> &show);
    void setRouletteBanner(const std::optional<QString> &banner);
    void setProblem(const std::optional<QString> &problem);

    // The library, favourites first, then by name in the user's locale; `stations` itself keeps its order.
    QList<RadioStation> sortedStations() const;
    // The stations that pass the Hi-Fi filter, in their order; the whole list while the filter is at its defaults.
    Q_INVOKABLE QList<RadioStation> filtered(const QList<RadioStation> &stations) const;
    Q_INVOKABLE bool isSaved(const RadioStation &station) const;
    // The first saved station whose identity key is `key` (as text::stationKey gives it), or nullptr. The pointer
    // is good until the library next changes.
    const RadioStation *savedStation(const QString &key) const;
    // The record kept for the station, or the record of a station never checked (which is not stored).
    Q_INVOKABLE StationHealthRecord health(const RadioStation &station) const;
    Q_INVOKABLE bool isSubscribed(const PodcastShow &show) const;
    // A station plays and its live title names a song (a title of blanks counts).
    bool canSaveCurrentSong() const;
    // A saved song has the live song's key (artist and title, lower-cased and trimmed).
    bool isCurrentSongSaved() const;

    // Appends a playable station that is not saved yet, then saves the library.
    Q_INVOKABLE void add(const RadioStation &station);
    // Removes every saved station with the same identity, then saves the library (also when none matched).
    Q_INVOKABLE void remove(const RadioStation &station);
    // Flips the favourite mark of the first saved station with the same identity and saves; nothing when none.
    Q_INVOKABLE void toggleFavorite(const RadioStation &station);
    // Empties the history and saves it.
    Q_INVOKABLE void clearHistory();
    // Appends the show unless it is subscribed already, then saves the subscriptions.
    Q_INVOKABLE void subscribe(const PodcastShow &show);
    // Removes every subscribed show with the same feed identity, then saves (also when none matched). The open
    // episode list and a playing episode stay as they are.
    Q_INVOKABLE void unsubscribe(const PodcastShow &show);

    // Plays a station as a live stream with its fallback addresses; an address that is not http(s) with a host
    // sets `problem` and changes nothing else. A current station is started again, never paused.
    Q_INVOKABLE void play(const RadioStation &station);
    // Pauses active playback; otherwise resumes the episode or the paused station, or plays the current (else the
    // first) station. An episode whose item failed is started again from its saved position.
    Q_INVOKABLE void togglePlay();
    // Plays an episode from its saved position; an address that is not http(s) with a host sets `problem` and
    // changes nothing else.
    Q_INVOKABLE void playEpisode(const PodcastEpisode &episode);
    // Moves the current episode to the time (below 0: 0; past a known length: the length) and saves it.
    Q_INVOKABLE void seekEpisode(double seconds);
    // Plays the saved station of a history row, else a station made from the row.
    Q_INVOKABLE void playFromHistory(const HistoryEntry &entry);
    // Plays the next (+1) or previous (-1) saved station in the sorted order, wrapping at both ends.
    Q_INVOKABLE void stepStation(int delta);
    // With an episode current, seeks skipBackwardSeconds back or skipForwardSeconds on in it; else steps to the
    // previous or next station. The transport bar's back and forward buttons and the media keys' previous and next.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    // "Artist — Title" when both are non-empty, else the title as it is.
    std::optional<QString> liveTitleFormatted() const;

    // Starts, replaces or (below 1 minute) cancels the sleep timer; a fade under way is undone first.
    Q_INVOKABLE void setSleepTimer(int minutes);
    // "m:ss" of the sleep time left, minutes not folded into hours; nothing while no timer runs.
    std::optional<QString> sleepFormatted() const;
    // One tick of the clock: the episode's position, the sleep countdown and fade, then the alarm. The store's
    // timer calls it every second; tests call it with the times they choose.
    void handleClockTick(const QDateTime &now);
    static inline const QString powerAssertionReason = QStringLiteral("Quillbrassa alarm clock armed");

    // Called when the desktop's media controls ask to raise the window (MPRIS Raise); set by the app. Without a
    // handler the controls say the window cannot be raised.
    void setRaiseHandler(std::function<void()> handler);

    // Saves the live song at the top of the saved songs, or removes the first saved song with its key; then saves.
    // Nothing without a station or a live song title.
    Q_INVOKABLE void toggleSaveCurrentSong();
    // Removes every saved song with the track's id, then saves (also when none matched).
    Q_INVOKABLE void removeDiscovered(const DiscoveredTrack &track);
    // Stops the recording that runs, else records the current station under the live title as they are now.
    Q_INVOKABLE void toggleRecording();

    // Searches the podcast catalogue. Only the latest search publishes its results, notice and the end of
    // `searchingPodcasts`; the old results stay until then.
    Q_INVOKABLE void searchPodcasts(const QString &query);
    // Opens the show's episode list at once and loads its feed. The feed's episodes and notice are published only
    // while this is the latest show opened and it is still selected; the latest load ends `loadingEpisodes` also
    // when its show is no longer selected.
    Q_INVOKABLE void openPodcast(const PodcastShow &show);

    // The four directory loads share `searchResults`, `searching` and `searchNotice`. Each may start while
    // another runs; only the latest one publishes its list and notice and clears `searching`, so a slow earlier
    // answer never replaces a newer one. An empty country code or tag is left out of the search.
    Q_INVOKABLE void search(const QString &query, const QString &countryCode = {}, const QString &tag = {});
    Q_INVOKABLE void loadPopular();
    Q_INVOKABLE void loadLocal();
    Q_INVOKABLE void loadHiFiStations(AudioCodecFilter codec);
    // The directory's name for a codec choice: "FLAC" for all, else the choice upper-cased.
    static QString directoryCodecName(AudioCodecFilter codec);
    // Ignores a blank prompt; like the loads, only the latest request publishes.
    Q_INVOKABLE void askConcierge(const QString &prompt);
    // Plays a random well-sounding station of a random country, or a random saved one when the directory gives
    // nothing. Does nothing while a spin runs.
    Q_INVOKABLE void spinRadioRoulette();
    // Probes every saved station at once, records and saves the results, then looks up a replacement stream for
    // each offline station without fallbacks. Does nothing while a sweep runs.
    Q_INVOKABLE void checkAllStationHealth();

Q_SIGNALS:
    void stationsChanged();
    void historyChanged();
    void currentChanged();
    void stateChanged();
    void liveArtistChanged();
    void liveSongTitleChanged();
    void currentArtworkChanged();
    void currentArtworkURLChanged();
    void searchResultsChanged();
    void searchingChanged();
    void searchNoticeChanged();
    void conciergeIntentChanged();
    void conciergeResultsChanged();
    void conciergeSearchingChanged();
    void conciergeNoticeChanged();
    void hifiFilterChanged();
    void healthRecordsChanged();
    void checkingHealthChanged();
    void discoveredTracksChanged();
    void rouletteScanningChanged();
    void rouletteBannerChanged();
    void volumeChanged();
    void problemChanged();
    void sleepRemainingSecondsChanged();
    void alarmChanged();
    void podcastsChanged();
    void podcastSearchResultsChanged();
    void searchingPodcastsChanged();
    void podcastNoticeChanged();
    void selectedPodcastChanged();
    void podcastEpisodesChanged();
    void loadingEpisodesChanged();
    void currentEpisodeChanged();
    void episodeElapsedChanged();
    void episodeDurationChanged();
    // canSaveCurrentSong or isCurrentSongSaved may have changed.
    void currentSongChanged();

private:
    // Start-up, one step each, in this order.
    void createStudio();
    void locateStateFiles();
    void loadAlarm();
    void loadStations();
    void loadCollections();
    void seedAlarmStation();
    void selectFirstStation();
    void createPlayer();
    void subscribeToPlayer();
    void configureRemoteCommands();
    void linkStudio();

    ArtworkService &artwork() { return *m_artwork; }
    // Cancels the pending artwork load (logo, album art or episode art): it publishes nothing when it ends.
    quint64 replaceArtworkTask() { return ++m_artworkGeneration; }
    void showArtwork(QImage image, QUrl source);
    void clearLiveTitle();
    void recordHistory(const RadioStation &station, const std::optional<QString> &artist,
        const std::optional<QString> &song, const std::optional<QString> &artworkURL);
    void loadStationLogo(const RadioStation &station);
    void handleLiveMetadata(const std::optional<QString> &rawTitle);
    void handleEpisodeEnd();
    void updateNowPlayingCenter();
    NowPlayingInfo nowPlayingInfo();

    static QCoro::Task<> runLogoLoad(QPointer<RadioStore> store, quint64 task, RadioStation station, QUrl logo);
    static QCoro::Task<> runEpisodeArtLoad(
        QPointer<RadioStore> store, quint64 task, PodcastEpisode episode, QUrl artworkURL);
    static QCoro::Task<> runAlbumArtLookup(
        QPointer<RadioStore> store, quint64 task, RadioStation station, std::optional<QString> artist, QString title);

    // Whole-file saves of the six collections. Only a failed library save is reported (through `problem`).
    void persistStations();
    void persistHistory();
    void persistPodcasts();
    void persistPositions();
    void persistDiscovery();
    void persistHealth();
    void persistAlarm();

    // The clock, the sleep timer and the alarm.
    void startClock();
    QDateTime now() const;
    void trackEpisodePosition();
    void runSleepTimer(const QDateTime &now);
    void checkAlarm(const QDateTime &now);
    void triggerAlarm();
    void stepAlarmRamp();
    void updateSleepAssertion();

    // Finding stations: each flow holds the store weakly and publishes only while its request is the latest.
    quint64 beginDirectoryLoad();
    static QCoro::Task<> finishDirectoryLoad(QPointer<RadioStore> self, QCoro::Task<QList<RadioStation>> request,
        quint64 generation, std::optional<QString> emptyNotice, QString failureNotice);
    static QCoro::Task<> finishConcierge(
        QPointer<RadioStore> self, QCoro::Task<ConciergeService::Result> request, quint64 generation, QString prompt);
    static QCoro::Task<> finishRoulette(
        QPointer<RadioStore> self, RouletteCountry country, QCoro::Task<QList<RadioStation>> request);
    void playRouletteStation(const RadioStation &station);
    static QCoro::Task<> sweepHealth(QPointer<RadioStore> self);
    // One of the sweep's probe loops: takes the next station until none is left.
    struct HealthSweepQueue;
    static QCoro::Task<> probeStations(QPointer<RadioStore> self, std::shared_ptr<HealthSweepQueue> queue);
    void applyProbeResult(const QString &key, const StationHealthChecker::ProbeResult &result);
    // A station that could not be probed here: its record goes back to what it showed before the sweep.
    void leaveUnprobed(const QString &key, HealthStatus before);
    // The offline stations without fallbacks, one lookup at a time over a library that may change meanwhile.
    static QCoro::Task<> findMissingFallbacks(QPointer<RadioStore> self);
    static QCoro::Task<> runPodcastSearch(QPointer<RadioStore> store, QString query, quint64 generation);
    static QCoro::Task<> loadEpisodes(QPointer<RadioStore> store, PodcastShow show, quint64 generation);

    template<typename T, typename Signal> void publish(T &member, T value, Signal changed)
    {
        member = std::move(value);
        Q_EMIT(this->*changed)();
    }

    // Setters of the properties only the store writes; each notifies on every call.
    void setStations(QList<RadioStation> stations);
    void setHistory(QList<HistoryEntry> v) { publish(m_history, std::move(v), &RadioStore::historyChanged); }
    void setCurrent(std::optional<RadioStation> v) { publish(m_current, std::move(v), &RadioStore::currentChanged); }
    void setState(RadioPlaybackState v) { publish(m_state, std::move(v), &RadioStore::stateChanged); }
    void setLiveArtist(std::optional<QString> v)
    {
        publish(m_liveArtist, std::move(v), &RadioStore::liveArtistChanged);
    }
    void setLiveSongTitle(std::optional<QString> v)
    {
        publish(m_liveSongTitle, std::move(v), &RadioStore::liveSongTitleChanged);
    }
    void setCurrentArtwork(QImage v) { publish(m_currentArtwork, std::move(v), &RadioStore::currentArtworkChanged); }
    void setCurrentArtworkURL(std::optional<QString> v)
    {
        publish(m_currentArtworkURL, std::move(v), &RadioStore::currentArtworkURLChanged);
    }
    void setSearchResults(QList<RadioStation> v)
    {
        publish(m_searchResults, std::move(v), &RadioStore::searchResultsChanged);
    }
    void setSearching(bool v) { publish(m_searching, v, &RadioStore::searchingChanged); }
    void setSearchNotice(std::optional<QString> v)
    {
        publish(m_searchNotice, std::move(v), &RadioStore::searchNoticeChanged);
    }
    void setConciergeIntent(std::optional<ConciergeIntent> v)
    {
        publish(m_conciergeIntent, std::move(v), &RadioStore::conciergeIntentChanged);
    }
    void setConciergeResults(QList<RadioStation> v)
    {
        publish(m_conciergeResults, std::move(v), &RadioStore::conciergeResultsChanged);
    }
    void setConciergeSearching(bool v) { publish(m_conciergeSearching, v, &RadioStore::conciergeSearchingChanged); }
    void setConciergeNotice(std::optional<QString> v)
    {
        publish(m_conciergeNotice, std::move(v), &RadioStore::conciergeNoticeChanged);
    }
    void setHealthRecords(HealthRecords v)
    {
        publish(m_healthRecords, std::move(v), &RadioStore::healthRecordsChanged);
    }
    void setCheckingHealth(bool v) { publish(m_checkingHealth, v, &RadioStore::checkingHealthChanged); }
    void setDiscoveredTracks(QList<DiscoveredTrack> v)
    {
        publish(m_discoveredTracks, std::move(v), &RadioStore::discoveredTracksChanged);
    }
    void setRouletteScanning(bool v) { publish(m_rouletteScanning, v, &RadioStore::rouletteScanningChanged); }
    void setSleepRemainingSeconds(std::optional<qint64> v)
    {
        publish(m_sleepRemainingSeconds, v, &RadioStore::sleepRemainingSecondsChanged);
    }
    void setPodcasts(QList<PodcastShow> v) { publish(m_podcasts, std::move(v), &RadioStore::podcastsChanged); }
    void setPodcastSearchResults(QList<PodcastShow> v)
    {
        publish(m_podcastSearchResults, std::move(v), &RadioStore::podcastSearchResultsChanged);
    }
    void setSearchingPodcasts(bool v) { publish(m_searchingPodcasts, v, &RadioStore::searchingPodcastsChanged); }
    void setPodcastNotice(std::optional<QString> v)
    {
        publish(m_podcastNotice, std::move(v), &RadioStore::podcastNoticeChanged);
    }
    void setPodcastEpisodes(QList<PodcastEpisode> v)
    {
        publish(m_podcastEpisodes, std::move(v), &RadioStore::podcastEpisodesChanged);
    }
    void setLoadingEpisodes(bool v) { publish(m_loadingEpisodes, v, &RadioStore::loadingEpisodesChanged); }
    void setCurrentEpisode(std::optional<PodcastEpisode> v)
    {
        publish(m_currentEpisode, std::move(v), &RadioStore::currentEpisodeChanged);
    }
    void setEpisodeElapsed(double v) { publish(m_episodeElapsed, v, &RadioStore::episodeElapsedChanged); }
    void setEpisodeDuration(double v) { publish(m_episodeDuration, v, &RadioStore::episodeDurationChanged); }

    Environment m_environment;
    // Writes the EQ record and the episode positions, which a drag saves on every pointer move.
    std::unique_ptr<StateWriter> m_writer = std::make_unique<StateWriter>();
    RadioPlayer *m_player = nullptr;
    QTimer m_clock;
    std::optional<QDateTime> m_sleepEndDate;
    std::optional<double> m_sleepOriginalVolume;
    std::optional<QString> m_lastAlarmTriggerKey;
    QTimer m_alarmRamp; // ended by a new play or a volume the listener sets
    int m_alarmRampStep = 0;
    float m_alarmRampTarget = 0;
    std::unique_ptr<PowerAssertion> m_powerAssertion;
    std::unique_ptr<MediaControls> m_mediaControls;
    ArtworkService *m_artwork = nullptr; // the process's one album-art service, as there is one store
    std::function<void()> m_raiseHandler;
    RadioBrowserClient m_client;
    AudioStudioController *m_studio = nullptr;
    quint64 m_directoryGeneration = 0;
    quint64 m_conciergeGeneration = 0;
    AmbienceMixer *m_ambience = nullptr;
    RadioRecorder *m_recorder = nullptr;

    QList<RadioStation> m_stations;
    QList<HistoryEntry> m_history;
    std::optional<RadioStation> m_current;
    RadioPlaybackState m_state;
    std::optional<QString> m_liveArtist;
    std::optional<QString> m_liveSongTitle;
    QImage m_currentArtwork;
    std::optional<QString> m_currentArtworkURL;
    QList<RadioStation> m_searchResults;
    bool m_searching = false;
    std::optional<QString> m_searchNotice;
    std::optional<ConciergeIntent> m_conciergeIntent;
    QList<RadioStation> m_conciergeResults;
    bool m_conciergeSearching = false;
    std::optional<QString> m_conciergeNotice;
    HiFiFilter m_hifiFilter;
    HealthRecords m_healthRecords;
    bool m_checkingHealth = false;
    QList<DiscoveredTrack> m_discoveredTracks;
    bool m_rouletteScanning = false;
    std::optional<QString> m_rouletteBanner;
    double m_volume = defaultVolume;
    std::optional<QString> m_problem;
    std::optional<qint64> m_sleepRemainingSeconds;
    AlarmConfig m_alarm;
    QList<PodcastShow> m_podcasts;
    QList<PodcastShow> m_podcastSearchResults;
    bool m_searchingPodcasts = false;
    std::optional<QString> m_podcastNotice;
    std::optional<PodcastShow> m_selectedPodcast;
    QList<PodcastEpisode> m_podcastEpisodes;
    bool m_loadingEpisodes = false;
    std::optional<PodcastEpisode> m_currentEpisode;
    double m_episodeElapsed = 0;
    double m_episodeDuration = 0;

    JsonStateFile m_stationsStorage;
    JsonStateFile m_historyStorage;
    JsonStateFile m_podcastsStorage;
    JsonStateFile m_positionsStorage;
    JsonStateFile m_discoveryStorage;
    JsonStateFile m_healthStorage;

    QHash<QString, double> m_episodePositions;

    PodcastSearchClient m_podcastClient;
    quint64 m_podcastSearchGeneration = 0; // the latest search; older ones publish nothing
    quint64 m_episodesGeneration = 0; // the latest show opened

    quint64 m_artworkGeneration = 0; // the one artwork load that may still publish
    QImage m_stationLogo; // the current station's logo once loaded
    QUrl m_artworkSource; // where currentArtwork was loaded from

    mutable std::optional<QList<RadioStation>> m_sortedStations; // cache, dropped with every library change
    // The position of the first saved station of each identity key; a cache like the sorted library.
    mutable std::optional<QHash<QString, qsizetype>> m_savedPositions;

    // Tests set the station and live title that the player's road would otherwise publish.
    friend struct RadioStoreTestAccess;
};
