/*
 * Holds the radio's state and keeps it in step with the player, the desktop's media controls and
 * the state files. The constructor builds the parts in a fixed order, since later steps use what
 * earlier ones made or loaded. After that, most list changes take the same path: a method edits a
 * copy, a setter puts it in the member and raises the signal, and a persist method writes the
 * member. The setter must come first, because the persist methods read the member. Podcast
 * requests run as coroutines, and generation counters drop late answers.
 */
#include "store/RadioStore.h"

#include "engine/ArtworkService.h"
#include "base/JsonSupport.h"
#include "base/Observe.h"
#include "engine/StationOrder.h"
#include "base/TextUtil.h"
#include "platform/MprisService.h"
#include "platform/Preferences.h"

#include <QStandardPaths>
#include <algorithm>

// An unset variable leaves an empty list or an empty URL. The constructor replaces an empty
// directory list with the public mirrors, and `createPlayer` sends the catalogue URL through
// `orPublic`.
RadioStore::Environment RadioStore::Environment::fromProcessEnvironment()
{
    Environment environment;
    const QString directories = qEnvironmentVariable("QUILLBRASSA_DIRECTORY_URLS");
    for (const QString &url : directories.split(QLatin1Char(','), Qt::SkipEmptyParts))
        environment.directoryURLs.append(QUrl(url.trimmed()));
    environment.catalogueURL = QUrl(qEnvironmentVariable("QUILLBRASSA_CATALOGUE_URL"));
    environment.linksURL = QUrl(qEnvironmentVariable("QUILLBRASSA_LINKS_URL"));
    return environment;
}

// The clients read `m_environment`, not the parameter, which has been moved from by then;
// `m_environment` must therefore stay declared before them.
RadioStore::RadioStore(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_client(m_environment.directoryURLs.isEmpty() ? publicService::directoryMirrors : m_environment.directoryURLs)
    , m_podcastClient(m_environment.catalogueURL)
{
    // Start-up in sixteen steps, in this order. A step without code belongs to a member the store does not own
    // yet; it is filled in where the comment stands.
    createStudio(); // 1. Start values come from the member initialisers.
    createPlayer(); // 2. With its decoder and network watch.
    // 3. Episode positions, clock, sleep and alarm bookkeeping: empty through their initialisers.
    locateStateFiles(); // 4.
    loadAlarm(); // 5.
    loadStations(); // 6.
    loadCollections(); // 7.
    // Needs both the alarm and the stations loaded: it fills a missing alarm station from the
    // list.
    seedAlarmStation(); // 8.
    selectFirstStation(); // 9.
    subscribeToPlayer(); // 10. The state, each followed by a now-playing update; 11. the raw live title.
    // Publishes the volume and the now-playing info at once, so the first station has to be
    // selected before it.
    configureRemoteCommands(); // 12.
    linkStudio(); // 13. The player reads the EQ at decoder start and feeds analysis; 14. EQ changes to the decoder.
    startClock(); // 15. The one-second clock; 16. the sleep inhibitor while the alarm is armed.

    // The save-song button's two values follow the station, the live title and the saved songs.
    for (auto changed : {&RadioStore::currentChanged, &RadioStore::liveArtistChanged, &RadioStore::liveSongTitleChanged,
             &RadioStore::discoveredTracksChanged})
        connect(this, changed, this, &RadioStore::currentSongChanged);
}

// The studio is a child of this object and is deleted only after the members are gone, so it must
// let go of the writer first.
RadioStore::~RadioStore()
{
    // What a drag queued reaches the disk before the store and its state files go; the studio outlives this.
    m_studio->setStateWriter(nullptr);
    // Queued position saves use `m_positionsStorage` through `this`, so the writer has to end
    // while that member still exists.
    m_writer.reset();
}

void RadioStore::createPlayer()
{
    m_player = new RadioPlayer(m_environment.player, this);
    connect(m_player, &RadioPlayer::episodeEnded, this, &RadioStore::handleEpisodeEnd);
    m_artwork = new ArtworkService(
        publicService::orPublic(m_environment.catalogueURL, publicService::catalogue), {}, {}, this);
}

void RadioStore::subscribeToPlayer()
{
    observe(m_player, &RadioPlayer::state, &RadioPlayer::stateChanged, this, [this](const RadioPlaybackState &state) {
        // The state is set first, so the now-playing update already works with the new one.
        setState(state);
        updateNowPlayingCenter();
    });
    observe(m_player, &RadioPlayer::liveRawTitle, &RadioPlayer::liveRawTitleChanged, this,
        [this](const std::optional<QString> &title) { handleLiveMetadata(title); });
}

void RadioStore::configureRemoteCommands()
{
    const MediaControls::Factory factory
        = m_environment.mediaControls ? m_environment.mediaControls : platform::MprisService::factory();
    m_mediaControls = factory();
    // A factory may give no controls. The store then runs without them, which is why other uses of
    // `m_mediaControls` test it first.
    if (!m_mediaControls)
        return;
    MediaControls *controls = m_mediaControls.get();
    m_mediaControls->publishVolume(m_volume);
    m_mediaControls->publish(nowPlayingInfo());
    // Play and pause are separate requests but the store only has a toggle. The test makes a
    // repeated play request do nothing instead of pausing; the pause request below is guarded the
    // same way.
    connect(controls, &MediaControls::playRequested, this, [this] {
        if (!m_state.isActive())
            togglePlay();
    });
    connect(controls, &MediaControls::pauseRequested, this, [this] {
        if (m_state.isActive())
            togglePlay();
    });
    connect(controls, &MediaControls::togglePlayRequested, this, &RadioStore::togglePlay);
    connect(controls, &MediaControls::nextRequested, this, &RadioStore::next);
    connect(controls, &MediaControls::previousRequested, this, &RadioStore::previous);
    // Skips are relative to the elapsed time at the moment of the request, so it is read inside
    // the lambda.
    connect(controls, &MediaControls::skipForwardRequested, this,
        [this] { seekEpisode(m_episodeElapsed + skipForwardSeconds); });
    connect(controls, &MediaControls::skipBackwardRequested, this,
        [this] { seekEpisode(m_episodeElapsed - skipBackwardSeconds); });
    connect(controls, &MediaControls::positionRequested, this, &RadioStore::seekEpisode);
    connect(controls, &MediaControls::volumeRequested, this, &RadioStore::setVolume);
    // The handler is looked up at each request, since `setRaiseHandler` can set or replace it
    // after this connection is made.
    connect(controls, &MediaControls::raiseRequested, this, [this] {
        if (m_raiseHandler)
            m_raiseHandler();
    });
}

void RadioStore::linkStudio()
{
    m_player->setStudio(m_studio);
    // The callback carries no values; it reads the studio's current EQ settings when called. Both
    // pointers turn null when their object is destroyed, so a late call does nothing.
    m_studio->setOnEQChanged([studio = QPointer(m_studio), player = QPointer(m_player)] {
        if (studio && player)
            player->streamEngine().applyEQ(studio->eqEnabled(), studio->bandGains(), studio->driveMix());
    });
}

// An empty handler is allowed and tells the controls that the window cannot be raised.
void RadioStore::setRaiseHandler(std::function<void()> handler)
{
    m_raiseHandler = std::move(handler);
    if (m_mediaControls)
        m_mediaControls->setCanRaise(bool(m_raiseHandler));
}

void RadioStore::createStudio()
{
    m_studio = new AudioStudioController(m_writer.get(), this);
    m_ambience = new AmbienceMixer({}, {}, this);
    m_recorder = new RadioRecorder({}, &RadioBrowserClient::resolvePlaylistURLIfNeeded, this);
}

// Only sets the paths, all in one folder under the user's data location. It must run before
// `loadStations` and `loadCollections`, which read through these objects.
void RadioStore::locateStateFiles()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillbrassa/");
    m_stationsStorage = JsonStateFile(folder + QStringLiteral("Stations.json"));
    m_historyStorage = JsonStateFile(folder + QStringLiteral("History.json"));
    m_podcastsStorage = JsonStateFile(folder + QStringLiteral("Podcasts.json"));
    m_positionsStorage = JsonStateFile(folder + QStringLiteral("PodcastPositions.json"));
    m_discoveryStorage = JsonStateFile(folder + QStringLiteral("DiscoveredTracks.json"));
    m_healthStorage = JsonStateFile(folder + QStringLiteral("StationHealth.json"));
}

void RadioStore::loadAlarm()
{
    const QByteArray bytes = preferences::value(alarmDefaultsKey).toByteArray();
    // Missing or unreadable bytes give an empty object, and a failed decode gives the default
    // alarm. The member is assigned directly, because `setAlarm` would write the preference
    // straight back.
    m_alarm = AlarmConfig::fromJson(QJsonDocument::fromJson(bytes).object()).value_or(AlarmConfig {});
}

namespace {

// Turns a decoder for one element into one for a whole JSON root, the form `load` takes; `mapOf`
// does the same for maps.
template<typename Decode> auto listOf(Decode decode)
{
    return [decode](const QJsonValue &root) { return json::toList(root, decode); };
}

template<typename Decode> auto mapOf(Decode decode)
{
    return [decode](const QJsonValue &root) { return json::toMap(root, decode); };
}

} // namespace

void RadioStore::loadStations()
{
    auto decoded = m_stationsStorage.load(listOf(RadioStation::fromJson));
    // Only a failed load brings in the presets. A list that the filter below leaves empty stays
    // empty. The presets are not written here; they reach the file with the first change that
    // saves the stations.
    if (!decoded) {
        setStations(RadioStation::presets());
        return;
    }
    // The same test as in `add`: a station without a usable URL does not enter the list.
    decoded->removeIf([](const RadioStation &station) { return !station.url(); });
    setStations(std::move(*decoded));
}

// Each file is loaded on its own, so one that fails leaves its collection as it was and does not
// stop the others.
void RadioStore::loadCollections()
{
    if (auto history = m_historyStorage.load(listOf(HistoryEntry::fromJson)))
        setHistory(std::move(*history));
    if (auto podcasts = m_podcastsStorage.load(listOf(PodcastShow::fromJson)))
        setPodcasts(std::move(*podcasts));
    if (auto positions = m_positionsStorage.load(mapOf(json::toDouble)))
        m_episodePositions = std::move(*positions);
    if (auto tracks = m_discoveryStorage.load(listOf(DiscoveredTrack::fromJson)))
        setDiscoveredTracks(std::move(*tracks));
    if (auto health = m_healthStorage.load(mapOf(StationHealthRecord::fromJson)))
        setHealthRecords(std::move(*health));
}

void RadioStore::seedAlarmStation()
{
    // A station chosen earlier is kept, and with no stations there is nothing to seed from; a
    // later start tries again.
    if (!m_alarm.stationURL.isEmpty() || m_stations.isEmpty())
        return;
    AlarmConfig seeded = m_alarm;
    seeded.stationURL = m_stations.first().streamURL;
    setAlarm(seeded);
}

void RadioStore::selectFirstStation()
{
    // Goes by the station order, while the alarm was seeded from the first entry as stored, so the
    // two can be different stations.
    setCurrent(stationOrder::first(m_stations));
}

// Every change to `m_stations` has to come through here. Both caches are dropped before the
// signal, because a listener that calls `sortedStations` or `isSaved` from it would otherwise get
// the old order, or positions that point at the wrong station.
void RadioStore::setStations(QList<RadioStation> stations)
{
    m_sortedStations.reset();
    m_savedPositions.reset();
    publish(m_stations, std::move(stations), &RadioStore::stationsChanged);
}

void RadioStore::setHifiFilter(const HiFiFilter &filter)
{
    publish(m_hifiFilter, filter, &RadioStore::hifiFilterChanged);
}

// Saves on every call, then lets the sleep inhibitor follow the new alarm. The inhibitor update
// comes after the member is set, as it takes no argument.
void RadioStore::setAlarm(const AlarmConfig &alarm)
{
    publish(m_alarm, alarm, &RadioStore::alarmChanged);
    persistAlarm();
    updateSleepAssertion();
}

// Shared by the volume slider, the mute button and the media controls. It uses the player without
// a test, so it cannot be called before `createPlayer`.
void RadioStore::setVolume(double volume)
{
    m_alarmRamp.stop(); // the listener's volume wins over the alarm's ramp
    publish(m_volume, volume, &RadioStore::volumeChanged);
    m_player->applyVolume(float(volume));
    if (m_mediaControls)
        m_mediaControls->publishVolume(volume);
}

void RadioStore::setSelectedPodcast(const std::optional<PodcastShow> &show)
{
    publish(m_selectedPodcast, show, &RadioStore::selectedPodcastChanged);
}

void RadioStore::setRouletteBanner(const std::optional<QString> &banner)
{
    publish(m_rouletteBanner, banner, &RadioStore::rouletteBannerChanged);
}

void RadioStore::setProblem(const std::optional<QString> &problem)
{
    publish(m_problem, problem, &RadioStore::problemChanged);
}

// Sorted at the first call after a change and then kept. Returning by value is cheap, since QList
// shares its data until one copy is written to.
QList<RadioStation> RadioStore::sortedStations() const
{
    if (!m_sortedStations)
        m_sortedStations = stationOrder::sorted(m_stations);
    return *m_sortedStations;
}

QList<RadioStation> RadioStore::filtered(const QList<RadioStation> &stations) const
{
    // The default filter hands back the list as it is; otherwise the passing stations keep their
    // order, and none passing gives an empty list.
    if (m_hifiFilter.isDefault())
        return stations;
    QList<RadioStation> passing;
    std::copy_if(stations.begin(), stations.end(), std::back_inserter(passing),
        [this](const RadioStation &station) { return m_hifiFilter.matches(station); });
    return passing;
}

// Finds a station by its normalised stream key, through a hash built at the first call after a
// change. The pointer leads into `m_stations` and holds only until the list changes; null means
// not saved.
const RadioStation *RadioStore::savedStation(const QString &key) const
{
    if (!m_savedPositions) {
        QHash<QString, qsizetype> positions;
        positions.reserve(m_stations.size());
        // Runs backwards because `insert` overwrites: with the same key at 4 and 1, position 4 is
        // stored first and then replaced by 1, so the earliest entry wins.
        for (qsizetype i = m_stations.size() - 1; i >= 0; --i)
            positions.insert(text::stationKey(m_stations.at(i).streamURL), i);
        m_savedPositions = std::move(positions);
    }
    const auto found = m_savedPositions->constFind(key);
    return found == m_savedPositions->cend() ? nullptr : &m_stations.at(*found);
}

bool RadioStore::isSaved(const RadioStation &station) const
{
    return savedStation(text::stationKey(station.streamURL)) != nullptr;
}

StationHealthRecord RadioStore::health(const RadioStation &station) const
{
    // A station with no record yet gives a default one, which is not stored.
    return m_healthRecords.value(text::stationKey(station.streamURL));
}

bool RadioStore::isSubscribed(const PodcastShow &show) const
{
    return std::any_of(m_podcasts.begin(), m_podcasts.end(),
        [&](const PodcastShow &subscribed) { return subscribed.id() == show.id(); });
}

void RadioStore::add(const RadioStation &station)
{
    // Stations count as the same when their stream keys match, so one with a new name but a saved
    // stream is not added again.
    if (!station.url() || isSaved(station))
        return;
    QList<RadioStation> stations = m_stations;
    stations.append(station);
    setStations(std::move(stations));
    persistStations();
}

void RadioStore::remove(const RadioStation &station)
{
    // The key is taken before the list changes, as `station` may refer to an entry of that list.
    // Every entry with the key goes, duplicates included.
    const QString key = text::stationKey(station.streamURL);
    QList<RadioStation> stations = m_stations;
    stations.removeIf([&](const RadioStation &saved) { return text::stationKey(saved.streamURL) == key; });
    setStations(std::move(stations));
    persistStations();
}

void RadioStore::toggleFavorite(const RadioStation &station)
{
    const RadioStation *match = savedStation(text::stationKey(station.streamURL));
    if (!match)
        return;
    QList<RadioStation> stations = m_stations;
    // The distance from the start of `m_stations` is the index. The entry is reached through the
    // copy, which detaches on this write, so `m_stations` stays unchanged until `setStations`
    // takes the new list. Of duplicates only the first is flipped.
    RadioStation &flipped = stations[match - m_stations.constData()];
    flipped.isFavorite = !flipped.isFavorite;
    setStations(std::move(stations));
    persistStations();
}

void RadioStore::clearHistory()
{
    setHistory({});
    persistHistory();
}

// A show already subscribed is not added twice, but the file is still written.
void RadioStore::subscribe(const PodcastShow &show)
{
    if (!isSubscribed(show)) {
        QList<PodcastShow> podcasts = m_podcasts;
        podcasts.append(show);
        setPodcasts(std::move(podcasts));
    }
    persistPodcasts();
}

void RadioStore::unsubscribe(const PodcastShow &show)
{
    QList<PodcastShow> podcasts = m_podcasts;
    podcasts.removeIf([&](const PodcastShow &subscribed) { return subscribed.id() == show.id(); });
    setPodcasts(std::move(podcasts));
    persistPodcasts();
}

// A station and a title are enough; a missing artist counts as empty text in the methods below.
bool RadioStore::canSaveCurrentSong() const
{
    return m_current && m_liveSongTitle && !m_liveSongTitle->isEmpty();
}

bool RadioStore::isCurrentSongSaved() const
{
    if (!m_liveSongTitle || m_liveSongTitle->isEmpty())
        return false;
    // `toggleSaveCurrentSong` compares `normalizedKey()` on both sides. For the same artist and
    // title it must equal `songKey`, or the heart and the press would disagree.
    const QString key = DiscoveredTrack::songKey(m_liveArtist.value_or(QString()), *m_liveSongTitle);
    return std::any_of(m_discoveredTracks.begin(), m_discoveredTracks.end(),
        [&](const DiscoveredTrack &saved) { return saved.normalizedKey() == key; });
}

void RadioStore::toggleSaveCurrentSong()
{
    if (!canSaveCurrentSong())
        return;
    DiscoveredTrack track;
    track.artist = m_liveArtist.value_or(QString());
    track.title = *m_liveSongTitle;
    track.stationName = m_current->name;
    track.artworkURL = m_currentArtworkURL;

    QList<DiscoveredTrack> tracks = m_discoveredTracks;
    const QString key = track.normalizedKey();
    const auto saved = std::find_if(tracks.begin(), tracks.end(),
        [&](const DiscoveredTrack &candidate) { return candidate.normalizedKey() == key; });
    // One press removes a song found by its key, the next puts it back, at the front so the newest
    // comes first.
    if (saved != tracks.end())
        tracks.erase(saved);
    else
        tracks.prepend(std::move(track));
    setDiscoveredTracks(std::move(tracks));
    persistDiscovery();
}

void RadioStore::removeDiscovered(const DiscoveredTrack &track)
{
    QList<DiscoveredTrack> tracks = m_discoveredTracks;
    // Goes by the entry's id, not the song key, so only the chosen entry is removed.
    tracks.removeIf([&](const DiscoveredTrack &saved) { return saved.id == track.id; });
    setDiscoveredTracks(std::move(tracks));
    persistDiscovery();
}

void RadioStore::toggleRecording()
{
    // Without a current station the source stays empty, yet the recorder is still called and
    // decides what the press means.
    std::optional<RecordingSource> source;
    if (m_current)
        source = RecordingSource {m_current->name, m_current->url(), m_current->codec};
    m_recorder->toggleRecording(source, liveTitleFormatted().value_or(QString()));
}

// Raises the generation before the request starts. The task is not awaited here: it runs up to its
// first wait and continues when the answer comes.
void RadioStore::searchPodcasts(const QString &query)
{
    const quint64 generation = ++m_podcastSearchGeneration;
    setSearchingPodcasts(true);
    setPodcastNotice(std::nullopt);
    runPodcastSearch(this, query, generation);
}

// The arguments are taken by value because they must outlive the caller's, and the store is a
// QPointer because it can be destroyed during the wait.
QCoro::Task<> RadioStore::runPodcastSearch(QPointer<RadioStore> store, QString query, quint64 generation)
{
    const PodcastSearchClient::Shows answer
        = co_await store->m_podcastClient.search(query, podcastCountry, podcastSearchLimit, store);
    // If search 2 starts before search 1 answers, the first answer carries 1 against a counter of
    // 2 and is dropped. The searching flag is left on, because the newer search still needs it and
    // clears it itself.
    if (!store || store->m_podcastSearchGeneration != generation)
        co_return;
    // A failure also clears the old results, so they do not stand under the failed search.
    if (answer.failure) {
        store->setPodcastSearchResults({});
        store->setPodcastNotice(QStringLiteral("Kunne ikke søke etter podcaster."));
    } else {
        store->setPodcastSearchResults(answer.value);
        if (answer.value.isEmpty())
            store->setPodcastNotice(QStringLiteral("Fant ingen podcaster for «") + query + QStringLiteral("»."));
    }
    store->setSearchingPodcasts(false);
}

void RadioStore::openPodcast(const PodcastShow &show)
{
    // Episodes have a counter of their own, so a new search does not discard a feed that is
    // loading. The old episodes are cleared before the request, so they never show under the new
    // show's name.
    const quint64 generation = ++m_episodesGeneration;
    setSelectedPodcast(show);
    setPodcastEpisodes({});
    setLoadingEpisodes(true);
    setPodcastNotice(std::nullopt);
    loadEpisodes(this, show, generation);
}

QCoro::Task<> RadioStore::loadEpisodes(QPointer<RadioStore> store, PodcastShow show, quint64 generation)
{
    const PodcastSearchClient::Episodes answer
        = co_await store->m_podcastClient.fetchEpisodes(show, podcastEpisodeLimit, store);
    // Opening show A, then B, then A again gives generations 1, 2 and 3. The first answer for A is
    // dropped here although its id matches, and the newest load clears the flag.
    if (!store || store->m_episodesGeneration != generation)
        co_return;
    // Back (or another show) while the feed loaded: the list is not shown, but the load is over.
    if (!store->m_selectedPodcast || store->m_selectedPodcast->id() != show.id()) {
        // Closing a show through `setSelectedPodcast` does not raise the generation, so no newer
        // load would clear the flag.
        store->setLoadingEpisodes(false);
        co_return;
    }
    if (answer.failure) {
        store->setPodcastNotice(QStringLiteral("Kunne ikke laste episoder fra ") + show.title + QLatin1Char('.'));
    } else {
        store->setPodcastEpisodes(answer.value);
        if (answer.value.isEmpty())
            store->setPodcastNotice(QStringLiteral("Fant ingen episoder i denne feeden."));
    }
    store->setLoadingEpisodes(false);
}

void RadioStore::persistStations()
{
    // A failed save becomes the problem text; the change stays in memory.
    if (!m_stationsStorage.save(QJsonDocument(json::fromList(m_stations, &RadioStation::toJson))))
        setProblem(stationSaveFailedText);
}

void RadioStore::persistHistory()
{
    m_historyStorage.save(QJsonDocument(json::fromList(m_history, &HistoryEntry::toJson)));
}

void RadioStore::persistPodcasts()
{
    m_podcastsStorage.save(QJsonDocument(json::fromList(m_podcasts, &PodcastShow::toJson)));
}

void RadioStore::persistPositions()
{
    // Only the writer's thread touches the positions file once it is loaded.
    m_writer->submit(m_positionsStorage.path(),
        [this, document = QJsonDocument(json::fromMap(m_episodePositions, json::fromDouble))] {
            m_positionsStorage.save(document);
        });
}

void RadioStore::persistDiscovery()
{
    m_discoveryStorage.save(QJsonDocument(json::fromList(m_discoveredTracks, &DiscoveredTrack::toJson)));
}

void RadioStore::persistHealth()
{
    m_healthStorage.save(QJsonDocument(json::fromMap(m_healthRecords, &StationHealthRecord::toJson)));
}

void RadioStore::persistAlarm()
{
    // Stored as compact JSON bytes under the same key that `loadAlarm` reads at the next start.
    preferences::setValue(alarmDefaultsKey, QJsonDocument(m_alarm.toJson()).toJson(QJsonDocument::Compact));
}
