/*
 * Covers the songs a listener saves from live titles, podcast subscriptions, and podcast search
 * and episode loading. Songs arrive as raw metadata from a fake player, and the saved list is
 * compared in memory and on disk. Podcast tests use a loopback server that picks its answer by
 * search term or feed path, including late and silent ones, to check that an outdated load does
 * not publish and that the busy flags follow the latest one. Several tests delete a state file
 * first to see whether an action writes it again.
 */
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "base/JsonSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Only the catalogue address is set; the rest of the environment keeps its defaults.
RadioStore::Environment catalogueAt(const QUrl &url)
{
    RadioStore::Environment environment;
    environment.catalogueURL = url;
    return environment;
}

using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;

const QString tracksFile = QStringLiteral("DiscoveredTracks.json");
const QString podcastsFile = QStringLiteral("Podcasts.json");

// Reads the file and not the store, so it shows what a new start would load. Text that is no JSON,
// or a list that cannot be decoded, comes back empty, and a comparison with saved entries then
// fails.
template<typename T, typename Decode>
QList<T> savedList(const testsupport::TempXdg &xdg, const QString &file, Decode decode)
{
    const QJsonDocument document = QJsonDocument::fromJson(statefiles::read(xdg, file));
    return json::toList(document.array(), decode).value_or(QList<T>());
}

// Author, artwork and category are the same for each show, so two shows differ by title and feed
// address only.
PodcastShow show(const QString &title, const QString &feedURL)
{
    return PodcastShow {title, QStringLiteral("NRK"), feedURL, QStringLiteral("https://img.example/show.jpg"),
        QStringLiteral("Society")};
}

// A store that plays a station on a fake system player; its live titles come down the player's road and their
// covers from a scripted catalogue.
class StoreSongs : public ::testing::Test
{
protected:
    // All members are initialised before this body runs, so the station is ready although it is
    // declared after the store. Playing it here gives world.latest() a player to report titles
    // through.
    StoreSongs() { store.play(radio); }
    void TearDown() override { world.settle(); }

    // A raw title from the stream, once its cover lookup has ended.
    void onAir(const QString &rawTitle)
    {
        // A new history row is the sign that the lookup has ended, so the rows are counted before
        // the title is reported. A title that adds no row makes the wait fail. The assertion
        // leaves only this helper; the calling test goes on.
        const qsizetype rows = store.history().size();
        world.latest()->reportMetadata({rawTitle});
        ASSERT_TRUE(testsupport::waitFor([&] { return store.history().size() > rows; }));
    }

    QList<DiscoveredTrack> savedTracks() const
    {
        return savedList<DiscoveredTrack>(xdg, tracksFile, DiscoveredTrack::fromJson);
    }

    // The order matters: the temporary folders exist before the store is made, the store takes its
    // environment from the world, and destruction runs the other way round.
    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld world;
    RadioStore store {world.environment()};
    // The .ogg address is what sends the station to the fake system player, and with it the
    // metadata of the tests.
    const RadioStation radio
        = statefiles::station(QStringLiteral("Radio Nova"), QStringLiteral("http://127.0.0.1:1/nova.ogg"));
};

TEST_F(StoreSongs, TheLiveSongIsSavedAtTheTopAndAPressMoreRemovesIt)
{
    QSignalSpy changes(&store, &RadioStore::currentSongChanged);
    // The raw title is split at the dash into artist and title, as the saved track shows further
    // down.
    onAir(QStringLiteral("Kate Bush - Running Up That Hill"));
    EXPECT_TRUE(store.canSaveCurrentSong());
    EXPECT_FALSE(store.isCurrentSongSaved());
    EXPECT_FALSE(changes.isEmpty());
    const std::optional<QString> cover = store.currentArtworkURL();
    ASSERT_TRUE(cover && cover->endsWith(QLatin1String("/600x600bb.png")));

    // Forgets the changes the new title caused, so what is counted next comes from the button.
    changes.clear();
    store.toggleSaveCurrentSong();
    EXPECT_FALSE(changes.isEmpty()) << "the button hears of its flip";
    ASSERT_EQ(store.discoveredTracks().size(), 1);
    const DiscoveredTrack saved = store.discoveredTracks().first();
    EXPECT_EQ(saved.artist, QStringLiteral("Kate Bush"));
    EXPECT_EQ(saved.title, QStringLiteral("Running Up That Hill"));
    EXPECT_EQ(saved.stationName, QStringLiteral("Radio Nova"));
    // The saved track takes the cover that was on screen when the button was pressed.
    EXPECT_EQ(saved.artworkURL, cover);
    EXPECT_LE(qAbs(saved.savedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_TRUE(store.isCurrentSongSaved());
    EXPECT_EQ(savedTracks(), store.discoveredTracks());

    // A later song goes on top; the first one is recognised again whatever the case. A song without a cover
    // saves no address (the station has no logo either).
    world.catalogue.findNothingFor(QStringLiteral("Jingle"));
    // Without a dash the whole text is the title and there is no artist.
    onAir(QStringLiteral("Jingle"));
    store.toggleSaveCurrentSong();
    EXPECT_EQ(store.discoveredTracks().first().artist, QString()) << "no artist is saved as an empty one";
    EXPECT_EQ(store.discoveredTracks().first().artworkURL, std::nullopt);
    onAir(QStringLiteral("KATE BUSH - running up that hill"));
    EXPECT_TRUE(store.isCurrentSongSaved());
    // The song is already saved, so this press removes it. The entry was written as "Kate Bush"
    // and the title now on air is in other letter cases, so both artist and title are matched
    // without regard to case. "Jingle" must stay.
    store.toggleSaveCurrentSong();
    ASSERT_EQ(store.discoveredTracks().size(), 1);
    EXPECT_EQ(store.discoveredTracks().first().title, QStringLiteral("Jingle"));
    EXPECT_FALSE(store.isCurrentSongSaved());
    EXPECT_EQ(savedTracks(), store.discoveredTracks());
}

TEST_F(StoreSongs, NothingToSaveWithoutAStationOrATitle)
{
    // A title of blanks never comes down the road (the player trims); it is put in place to pin the rule.
    RadioStoreTestAccess::onAir(store, radio, QStringLiteral("Artist"), QStringLiteral(" "));
    EXPECT_TRUE(store.canSaveCurrentSong()) << "a title of blanks is a title";
    // Three ways to have nothing to save: an empty title, no title at all, and a title without a
    // station. The null pointer stands for no title and becomes an empty optional below.
    for (const auto &[station, title] : {std::pair {true, ""}, {true, nullptr}, {false, "Song"}}) {
        RadioStoreTestAccess::onAir(store, station ? std::optional(radio) : std::nullopt, QStringLiteral("Artist"),
            title ? std::optional(QString::fromUtf8(title)) : std::nullopt);
        EXPECT_FALSE(store.canSaveCurrentSong());
        store.toggleSaveCurrentSong();
        EXPECT_TRUE(store.discoveredTracks().isEmpty());
        // The press must stop before it saves: not even a file with an empty list may appear.
        EXPECT_FALSE(QFileInfo::exists(statefiles::path(xdg, tracksFile)));
    }

    // An episode's own title is no song to save.
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Show");
    episode.title = QStringLiteral("Episode");
    episode.audioURL = QStringLiteral("http://127.0.0.1:1/episode.mp3");
    // The stream's title is still read and shown while an episode plays, but it cannot be saved.
    store.playEpisode(episode);
    world.latest()->reportMetadata({QStringLiteral("Artist - Song")});
    EXPECT_EQ(store.liveSongTitle(), QStringLiteral("Song"));
    EXPECT_FALSE(store.canSaveCurrentSong());
}

TEST_F(StoreSongs, RemoveDiscoveredGoesByIdAndAlwaysSaves)
{
    onAir(QStringLiteral("A - One"));
    store.toggleSaveCurrentSong();
    onAir(QStringLiteral("B - Two"));
    store.toggleSaveCurrentSong();
    const DiscoveredTrack two = store.discoveredTracks().first();

    DiscoveredTrack sameSongOtherId = two;
    // Same artist and title under a new id. A removal that compared the songs would take out the
    // saved one.
    sameSongOtherId.id = QUuid::createUuid();
    // With the file gone, its return can only come from the call below.
    QFile::remove(statefiles::path(xdg, tracksFile));
    store.removeDiscovered(sameSongOtherId);
    EXPECT_EQ(store.discoveredTracks().size(), 2);
    EXPECT_EQ(savedTracks(), store.discoveredTracks()) << "rewritten although nothing was removed";

    store.removeDiscovered(two);
    ASSERT_EQ(store.discoveredTracks().size(), 1);
    EXPECT_EQ(store.discoveredTracks().first().title, QStringLiteral("One"));
    EXPECT_EQ(savedTracks(), store.discoveredTracks());
}

TEST(StoreSubscriptions, UnsubscribeGoesByFeedIdentityAndLeavesTheOpenShow)
{
    testsupport::TempXdg xdg;
    RadioStore store;
    // The capitals in host and path differ from the copy written to the file below, and both must
    // count as one feed.
    const PodcastShow upper = show(QStringLiteral("Abels tårn"), QStringLiteral("https://Feeds.example/Abels.rss"));
    const PodcastShow other = show(QStringLiteral("Misjonen"), QStringLiteral("https://feeds.example/misjonen.rss"));
    store.subscribe(upper);
    store.subscribe(other);
    // A file written elsewhere may hold the same feed twice in two letter cases.
    statefiles::write(xdg, podcastsFile,
        QJsonDocument(QJsonArray {upper.toJson(), other.toJson(),
                          show(QStringLiteral("Abels"), QStringLiteral("https://feeds.example/abels.rss")).toJson()})
            .toJson());
    // A second store reads the file as it now stands; the first one had subscribed to just two of
    // the three shows.
    RadioStore reloaded;
    ASSERT_EQ(reloaded.podcasts().size(), 3);
    // The title is empty and the address all capitals, so the match rests on the address alone,
    // with case ignored from the scheme to the path.
    EXPECT_TRUE(reloaded.isSubscribed(show(QString(), QStringLiteral("HTTPS://FEEDS.EXAMPLE/ABELS.RSS"))));
    reloaded.setSelectedPodcast(upper);

    // One call removes both spellings of the feed, and the unrelated show stays.
    reloaded.unsubscribe(show(QString(), QStringLiteral("https://feeds.example/ABELS.rss")));
    EXPECT_EQ(reloaded.podcasts(), QList {other});
    EXPECT_EQ(savedList<PodcastShow>(xdg, podcastsFile, PodcastShow::fromJson), QList {other});
    // Unsubscribing does not close the show that is open.
    EXPECT_EQ(reloaded.selectedPodcast(), upper);

    QFile::remove(statefiles::path(xdg, podcastsFile));
    // Both copies are already gone, so nothing matches here.
    reloaded.unsubscribe(upper);
    EXPECT_EQ(reloaded.podcasts(), QList {other});
    EXPECT_TRUE(QFileInfo::exists(statefiles::path(xdg, podcastsFile))) << "saved also when nothing matched";
}

// A catalogue and feeds on loopback. Answers can be held back ("sakte", "/slow…") or never given ("stille",
// "/silent.rss").
class StorePodcasts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setHandler([](const TestHttpServer::Request &request) {
            const QString term = request.queryValue("term");
            // A request left open keeps its load busy for the rest of the test. The path check
            // gives the same for a feed.
            if (term == "stille" || request.path == "/silent.rss") {
                Response silent;
                silent.neverAnswer = true;
                return silent;
            }
            if (request.path == "/search") {
                // "ingenting" finds nothing. "feil" gets an HTML page with a success status, so
                // that search has to fail on the content and not on the status. Any other term
                // gives one show with the term as its title, which tells the searches apart.
                Response answer = Response::ok(term == "ingenting" ? QByteArray(R"({"results":[]})")
                        : term == "feil"
                        ? QByteArray("<html>Service Unavailable</html>")
                        : QStringLiteral(R"({"results":[{"collectionName":"%1","feedUrl":"https://f.example/%1"}]})")
                              .arg(term)
                              .toUtf8(),
                    "application/json");
                answer.headDelayMs = term == "sakte" ? 600 : 0;
                return answer;
            }
            // The audio address is built from the path without its slash, so /fast.rss leads to an
            // episode file fast.rss.mp3 and shows which feed it came from. /empty.rss is a valid
            // feed with no episodes.
            Response feed = Response::ok(request.path == "/empty.rss"
                    ? QByteArray("<rss><channel/></rss>")
                    : QByteArray(R"(<rss><channel><item><title>Episode</title><enclosure url="https://cdn.example/)")
                        + request.path.mid(1).toUtf8() + QByteArray(R"(.mp3"/></item></channel></rss>)"),
                "application/rss+xml");
            // Matches by prefix, so any path that begins with /slow is held back for 600.
            feed.headDelayMs = request.path.startsWith("/slow") ? 600 : 0;
            return feed;
        });
    }

    PodcastShow feedShow(const QString &title, const QString &path) const
    {
        return show(title, server.url(path).toString());
    }

    // A silent request never lets this become true, so tests that use one wait for the server's
    // request count instead.
    bool idle() const { return !store->searchingPodcasts() && !store->loadingEpisodes(); }

    testsupport::TempXdg xdg;
    TestHttpServer server;
    // Needs the server's address, so it is declared after the server; it is also destroyed before
    // it.
    std::unique_ptr<RadioStore> store = std::make_unique<RadioStore>(catalogueAt(server.url(QStringLiteral("/"))));
};

TEST_F(StorePodcasts, SearchNotices)
{
    store->searchPodcasts(QStringLiteral("Abels tårn"));
    EXPECT_TRUE(store->searchingPodcasts());
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    ASSERT_EQ(store->podcastSearchResults().size(), 1);
    EXPECT_EQ(store->podcastSearchResults().first().title, QStringLiteral("Abels tårn"));
    EXPECT_EQ(store->podcastNotice(), std::nullopt);
    // The catalogue is asked for the Norwegian store and at most 24 shows.
    EXPECT_EQ(server.requests().first().queryValue("country"), QStringLiteral("NO"));
    EXPECT_EQ(server.requests().first().queryValue("limit"), QStringLiteral("24"));

    store->searchPodcasts(QStringLiteral("feil"));
    EXPECT_EQ(store->podcastSearchResults().size(), 1) << "old results stay while the search runs";
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    // A failed search empties the old results, but only once it has ended.
    EXPECT_TRUE(store->podcastSearchResults().isEmpty());
    EXPECT_EQ(store->podcastNotice(), QStringLiteral("Kunne ikke søke etter podcaster."));

    // The notice quotes the query as typed, so the blank one shows its two spaces between the
    // quotation marks.
    for (const char *query : {"ingenting", "  "}) {
        store->searchPodcasts(QString::fromUtf8(query));
        ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
        EXPECT_EQ(store->podcastNotice(),
            QStringLiteral("Fant ingen podcaster for «") + QString::fromUtf8(query) + QStringLiteral("»."));
    }
    // The three are "Abels tårn", "feil" and "ingenting".
    EXPECT_EQ(server.requestCount(), 3) << "a blank query asks nothing";
}

TEST_F(StorePodcasts, OnlyTheLatestSearchPublishes)
{
    store->searchPodcasts(QStringLiteral("sakte"));
    store->searchPodcasts(QStringLiteral("rask"));
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    ASSERT_TRUE(server.waitForRequests(2));
    // Waits past the 600 of delay on "sakte", whose result would otherwise replace the newer one
    // unseen.
    testsupport::spin(900);
    ASSERT_EQ(store->podcastSearchResults().size(), 1);
    EXPECT_EQ(store->podcastSearchResults().first().title, QStringLiteral("rask"));
    EXPECT_FALSE(store->searchingPodcasts());
}

TEST_F(StorePodcasts, EpisodeNotices)
{
    const PodcastShow good = feedShow(QStringLiteral("Abels tårn"), QStringLiteral("/abels.rss"));
    store->openPodcast(good);
    EXPECT_EQ(store->selectedPodcast(), good);
    EXPECT_TRUE(store->loadingEpisodes());
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    ASSERT_EQ(store->podcastEpisodes().size(), 1);
    // The feed itself has no show name; the episode takes the title of the show that was opened.
    EXPECT_EQ(store->podcastEpisodes().first().showTitle, QStringLiteral("Abels tårn"));
    EXPECT_EQ(store->podcastNotice(), std::nullopt);

    store->openPodcast(feedShow(QStringLiteral("Tom"), QStringLiteral("/empty.rss")));
    // The episodes of the previous show go away in the call itself, before the new feed has
    // answered.
    EXPECT_TRUE(store->podcastEpisodes().isEmpty()) << "emptied at once";
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    EXPECT_EQ(store->podcastNotice(), QStringLiteral("Fant ingen episoder i denne feeden."));

    // The address is no usable feed, so the load fails and the notice names the show.
    store->openPodcast(show(QStringLiteral("Ødelagt"), QStringLiteral("not a feed")));
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    EXPECT_EQ(store->podcastNotice(), QStringLiteral("Kunne ikke laste episoder fra Ødelagt."));
    EXPECT_TRUE(store->podcastEpisodes().isEmpty());
}

TEST_F(StorePodcasts, EpisodesArePublishedOnlyForTheShowStillOpen)
{
    const PodcastShow slow = feedShow(QStringLiteral("Sakte"), QStringLiteral("/slow.rss"));
    const PodcastShow fast = feedShow(QStringLiteral("Rask"), QStringLiteral("/fast.rss"));
    store->openPodcast(slow);
    store->openPodcast(fast);
    ASSERT_TRUE(testsupport::waitFor([&] { return idle(); }));
    ASSERT_TRUE(server.waitForRequests(2));
    // Gives the slow feed time to arrive after the fast one has been published.
    testsupport::spin(900);
    EXPECT_EQ(store->selectedPodcast(), fast);
    ASSERT_EQ(store->podcastEpisodes().size(), 1);
    EXPECT_TRUE(store->podcastEpisodes().first().audioURL.endsWith(QLatin1String("fast.rss.mp3")));

    // Back while the feed loads: the list that comes late is not shown under another mode, but the load ends.
    store->openPodcast(slow);
    // Leaves the show without stopping the load: the flag stays up and comes down when the load
    // ends.
    store->setSelectedPodcast(std::nullopt);
    EXPECT_TRUE(store->loadingEpisodes());
    // The third request is the second fetch of the slow feed.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_TRUE(testsupport::waitFor([&] { return !store->loadingEpisodes(); }));
    testsupport::spin(100);
    EXPECT_TRUE(store->podcastEpisodes().isEmpty());
    EXPECT_EQ(store->podcastNotice(), std::nullopt);
    EXPECT_EQ(store->selectedPodcast(), std::nullopt);

    // Another show selected meanwhile (without opening it): the same.
    const PodcastShow other = feedShow(QStringLiteral("Annen"), QStringLiteral("/other.rss"));
    store->openPodcast(slow);
    // Selecting does not load, so no feed is fetched for this show and its list stays empty.
    store->setSelectedPodcast(other);
    EXPECT_TRUE(testsupport::waitFor([&] { return !store->loadingEpisodes(); }));
    EXPECT_TRUE(store->podcastEpisodes().isEmpty());
    EXPECT_EQ(store->selectedPodcast(), other);
}

TEST_F(StorePodcasts, AnOlderLoadLeavesTheBusyFlagToTheLatest)
{
    // The older show's feed answers first, after Back; the newer one is still loading and keeps the flag.
    store->openPodcast(feedShow(QStringLiteral("Rask"), QStringLiteral("/fast.rss")));
    store->setSelectedPodcast(std::nullopt);
    const PodcastShow silent = feedShow(QStringLiteral("Stille"), QStringLiteral("/silent.rss"));
    store->openPodcast(silent);
    ASSERT_TRUE(server.waitForRequests(2));
    // Enough for the quick feed to answer. The end of that older load must not lower the flag,
    // which now belongs to the silent one.
    testsupport::spin(300);
    EXPECT_TRUE(store->loadingEpisodes());
    EXPECT_TRUE(store->podcastEpisodes().isEmpty());
    EXPECT_EQ(store->selectedPodcast(), silent);
}

TEST_F(StorePodcasts, AStoreThatGoesAwayEndsItsRequests)
{
    store->searchPodcasts(QStringLiteral("stille"));
    store->openPodcast(feedShow(QStringLiteral("Stille"), QStringLiteral("/silent.rss")));
    ASSERT_TRUE(server.waitForRequests(2));
    // Neither request is ever answered, so the connections close because the store goes away and
    // not because a load has finished.
    store.reset();
    EXPECT_TRUE(server.waitForNoConnections());
}

} // namespace
