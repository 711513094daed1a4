/*
 * Drives RadioStore through playback with fake system players, a scripted catalogue for logos and
 * covers, and fake media controls, so no sound or network service is involved. Each test gives a
 * command to the store or emits a media key, then reports what a player would report, such as
 * playing, stall, failure, title or end. It checks the result in the store's state, in what the
 * controls were last told, in the history and in the saved positions. Logos, covers and reconnects
 * arrive later through the event loop, so tests wait for them, or let time pass to show that
 * nothing came.
 */
#include "support/StateFiles.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include "base/JsonSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::PlaybackWorld;
using testsupport::ScriptedCatalogue;
using testsupport::spin;
using testsupport::waitFor;
using State = RadioPlaybackState;
using TimeControl = SystemStreamPlayer::TimeControl;

const QString stationsFile = QStringLiteral("Stations.json");
const QString positionsFile = QStringLiteral("PodcastPositions.json");

// A store over a library of three stations whose streams go to the fake system players and whose logos come from
// the scripted catalogue.
class StorePlayback : public ::testing::Test
{
protected:
    // The stations and positions must be complete before they are written, and written before the
    // store is built, because it reads them then. The logo address comes from the catalogue in
    // world, which is why world is declared ahead of the stations.
    StorePlayback()
    {
        alpha.faviconURL = world.catalogue.logoURL(QStringLiteral("alpha")).toString();
        // Just one of these four can be played, and only after trimming. The others have a wrong
        // scheme, no address form or no host.
        alpha.fallbackURLs = {QStringLiteral("ftp://127.0.0.1/f.ogg"), QStringLiteral(" http://127.0.0.1:1/f0.ogg "),
            QStringLiteral("not an address"), QStringLiteral("http://")};
        statefiles::write(xdg, stationsFile, statefiles::stationsJson({alpha, bravo, charlie}));
        writePositions();
        store = std::make_unique<RadioStore>(world.environment());
    }

    // Runs while the store and the fakes still exist, since members are destroyed only after
    // TearDown.
    void TearDown() override { world.settle(); }

    void writePositions()
    {
        // Positions are keyed by episode id. One lies well past the 2 s limit below which an
        // episode starts from the beginning, the other just under it.
        const QJsonObject positions {{episode.id(), 125.0}, {shortEpisode.id(), 1.5}};
        statefiles::write(xdg, positionsFile, QJsonDocument(positions).toJson());
    }

    static PodcastEpisode makeEpisode(const char *title, const char *file)
    {
        PodcastEpisode e;
        e.showTitle = QStringLiteral("Abels tårn");
        e.title = QString::fromUtf8(title);
        e.audioURL = QStringLiteral("http://127.0.0.1:1/") + QString::fromLatin1(file);
        // Ten minutes, which is also the upper limit for seeking in the tests below.
        e.durationSeconds = 600;
        return e;
    }

    // Reports that the newest player has begun to play, which is what takes the store from
    // connecting to playing. Returns null if there is no player, so tests that chain a call on the
    // result must have started playback first.
    testsupport::FakeSystemStreamPlayer *playing()
    {
        auto *player = world.latest();
        if (player)
            player->reportTimeControl(TimeControl::Playing);
        return player;
    }

    // Positions are written by a separate writer, so the file may lag behind the store until that
    // writer is done. A missing entry gives -1, which keeps it apart from a saved position of 0.
    double savedPosition(const PodcastEpisode &e) const
    {
        RadioStoreTestAccess::writer(*store).waitUntilWritten();
        return QJsonDocument::fromJson(statefiles::read(xdg, positionsFile)).object().value(e.id()).toDouble(-1);
    }

    NowPlayingInfo nowPlaying() const { return world.controls->last(); }

    // The order of these members matters: the stations and episodes draw on what stands above
    // them, and the store, declared last, is destroyed before the world whose parts it uses.
    testsupport::TempXdg xdg;
    PlaybackWorld world;
    RadioStation alpha = statefiles::station(QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:1/alpha.ogg"));
    RadioStation bravo = statefiles::station(QStringLiteral("Bravo"), QStringLiteral("http://127.0.0.1:1/bravo.ogg"));
    // Mixed case on purpose, so that a lower-cased address in the history has to be matched by key
    // and not letter by letter.
    RadioStation charlie
        = statefiles::station(QStringLiteral("Charlie"), QStringLiteral("HTTP://127.0.0.1:1/Charlie.ogg"));
    PodcastEpisode episode = makeEpisode("Episode 12", "Ep12.mp3");
    PodcastEpisode shortEpisode = makeEpisode("Episode 1", "ep1.mp3");
    std::unique_ptr<RadioStore> store;
};

TEST_F(StorePlayback, AStationPlaysWithItsValidFallbacksItsLogoAndOneHistoryRow)
{
    // Before anything plays, the first station of the library is already current, though the state
    // is idle.
    ASSERT_EQ(store->state(), State::idle());
    ASSERT_EQ(store->current(), alpha);
    EXPECT_TRUE(nowPlaying().hasItem) << "the first station is shown as stopped at start";
    EXPECT_EQ(nowPlaying().status, NowPlayingInfo::Status::stopped);

    // An address that cannot be played is refused before anything changes: the problem is set, the
    // current station stays and no player is made.
    RadioStation broken = bravo;
    broken.streamURL = QStringLiteral("ftp://127.0.0.1/bravo.ogg");
    store->play(broken);
    EXPECT_EQ(store->problem(), RadioStore::invalidStreamText);
    EXPECT_EQ(store->current(), alpha);
    EXPECT_TRUE(world.made.isEmpty());

    store->play(alpha);
    EXPECT_EQ(store->state(), State::connecting());
    EXPECT_EQ(store->currentArtworkURL(), alpha.faviconURL);
    // The row is added when the station starts, before any sound, and has no song title yet.
    ASSERT_EQ(store->history().size(), 1);
    EXPECT_EQ(store->history().first().stationName, QStringLiteral("Alpha"));
    EXPECT_EQ(store->history().first().songTitle, std::nullopt);
    // The logo's address is known at once, but the image arrives later. The snapshot below must
    // wait for it, or the artwork file would not be there yet.
    ASSERT_TRUE(waitFor([&] { return ScriptedCatalogue::shows(store->currentArtwork(), QStringLiteral("alpha")); }));
    const NowPlayingInfo shown = nowPlaying();
    EXPECT_EQ(shown.title, QStringLiteral("Alpha"));
    EXPECT_EQ(shown.artist, QStringLiteral("Alpha"));
    EXPECT_EQ(shown.album, QStringLiteral("Alpha"));
    EXPECT_TRUE(shown.isLiveStream);
    EXPECT_TRUE(shown.artworkFile && QFileInfo::exists(*shown.artworkFile));

    playing();
    EXPECT_EQ(store->state(), State::playing());
    EXPECT_EQ(nowPlaying().status, NowPlayingInfo::Status::playing);
    EXPECT_EQ(nowPlaying().rate, 1.0);

    // Only the fallback that is http(s) with a host is tried, trimmed, then the primary.
    const QList<QUrl> expected {QUrl(QStringLiteral("http://127.0.0.1:1/f0.ogg")), *alpha.url()};
    for (const QUrl &target : expected) {
        // Counted before the failure is reported, because the store turns to reconnecting first
        // and makes the new player only later. Without the count, latest() could still be the
        // player that just failed.
        const qsizetype before = world.made.size();
        world.latest()->reportFailure();
        EXPECT_EQ(store->state().kind, State::Kind::reconnecting);
        EXPECT_EQ(nowPlaying().status, NowPlayingInfo::Status::stopped);
        EXPECT_EQ(nowPlaying().rate, 0.0);
        ASSERT_TRUE(waitFor([&] { return world.made.size() > before && world.latest(); }));
        EXPECT_EQ(world.latest()->started->url, target);
    }

    store->play(alpha);
    // The two reconnects above added no row either.
    EXPECT_EQ(store->history().size(), 1) << "the same station again adds no row";
}

TEST_F(StorePlayback, LiveTitlesGiveArtistSongCoverAndHistoryAndASongWithoutCoverShowsTheLogo)
{
    store->play(alpha);
    // Waits for the logo first, so that a later change of the artwork can only come from the song.
    ASSERT_TRUE(waitFor([&] { return !store->currentArtwork().isNull(); }));
    // The blank entry is passed over. The next one is trimmed and split at the hyphen between
    // spaces, giving the artist Kate Bush and the song Wow.
    playing()->reportMetadata({QStringLiteral(" "), QStringLiteral("  Kate Bush - Wow ")});
    EXPECT_EQ(store->liveArtist(), QStringLiteral("Kate Bush"));
    EXPECT_EQ(store->liveSongTitle(), QStringLiteral("Wow"));
    EXPECT_EQ(store->liveTitleFormatted(), QStringLiteral("Kate Bush \u2014 Wow"));
    // The song's row appears only once its cover lookup has ended, so the row can carry the
    // cover's address. Until then the history holds just the station row.
    ASSERT_TRUE(waitFor([&] { return store->history().size() == 2; }));
    EXPECT_TRUE(ScriptedCatalogue::shows(store->currentArtwork(), QStringLiteral("Kate Bush Wow")));
    const QString cover = *store->currentArtworkURL();
    EXPECT_TRUE(cover.endsWith(QLatin1String("/600x600bb.png"))) << cover.toStdString();
    EXPECT_EQ(store->history().first().artist, QStringLiteral("Kate Bush"));
    EXPECT_EQ(store->history().first().songTitle, QStringLiteral("Wow"));
    EXPECT_EQ(store->history().first().artworkURL, cover);
    EXPECT_EQ(nowPlaying().title, QStringLiteral("Wow"));
    EXPECT_EQ(nowPlaying().artist, QStringLiteral("Kate Bush"));
    EXPECT_EQ(nowPlaying().album, QStringLiteral("Alpha"));

    // The same title again is no new song.
    const int searches = world.catalogue.searches();
    world.latest()->reportMetadata({QStringLiteral("Kate Bush - Wow")});
    // A search that must not happen cannot be waited for, so the loop runs long enough for a wrong
    // one to start.
    spin(200);
    EXPECT_EQ(world.catalogue.searches(), searches);
    EXPECT_EQ(store->history().size(), 2);

    // Told to the catalogue before the title arrives, since the title sets off the search. With no
    // cover found, the artwork must go back to the logo instead of staying on the previous song's
    // cover.
    world.catalogue.findNothingFor(QStringLiteral("Nobody Nothing"));
    world.latest()->reportMetadata({QStringLiteral("Nobody - Nothing")});
    ASSERT_TRUE(waitFor([&] { return store->history().size() == 3; }));
    EXPECT_TRUE(ScriptedCatalogue::shows(store->currentArtwork(), QStringLiteral("alpha"))) << "the logo, not Wow";
    EXPECT_EQ(store->currentArtworkURL(), alpha.faviconURL);
    EXPECT_EQ(store->history().first().artworkURL, alpha.faviconURL);

    world.latest()->reportMetadata({QStringLiteral("   ")});
    EXPECT_EQ(store->liveSongTitle(), QStringLiteral("Nothing")) << "a blank delivery is no title";
}

TEST_F(StorePlayback, ACoverOnItsWayNeverLandsOnTheNextStationOrEpisode)
{
    // The first round leaves for another station, the second for an episode. Each has its own song
    // title, so the delay and the history check apply to that round alone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString song = QStringLiteral("Song %1").arg(round);
        world.catalogue.answerLateFor(QStringLiteral("Slow ") + song, 400);
        store->play(alpha);
        playing()->reportMetadata({QStringLiteral("Slow - ") + song});
        if (round == 0) {
            store->play(bravo);
            EXPECT_EQ(store->currentArtworkURL(), std::nullopt) << "bravo has no logo";
        } else {
            store->playEpisode(episode);
        }
        // Well beyond the 400 ms delay, so the late answer has arrived and been dropped by the
        // time of the checks. Neither bravo nor the episode has artwork of its own, so any image
        // here would be the old song's.
        spin(900);
        EXPECT_TRUE(store->currentArtwork().isNull());
        for (const HistoryEntry &row : store->history())
            EXPECT_NE(row.songTitle, song) << "a song replaced before its lookup leaves no row";
    }
}

TEST_F(StorePlayback, TogglePlayPausesResumesAndStartsAgain)
{
    store->togglePlay();
    ASSERT_EQ(store->state(), State::connecting());
    ASSERT_EQ(world.made.size(), 1);
    EXPECT_EQ(world.latest()->started->url, *alpha.url()) << "the current station";

    // Pausing works while still connecting, not only once the stream plays.
    store->togglePlay();
    EXPECT_EQ(store->state(), State::paused());
    EXPECT_EQ(world.latest()->pauseCalls, 1);
    store->togglePlay();
    EXPECT_EQ(store->state(), State::connecting());
    EXPECT_EQ(world.latest()->playCalls, 1) << "the same item goes on";
    EXPECT_EQ(world.made.size(), 1);

    // Paused before the failure on purpose. A station that fails while playing goes to
    // reconnecting and tries its fallbacks; one that fails while paused goes straight to failed,
    // with the player's own text.
    store->togglePlay();
    world.latest()->reportFailure(QStringLiteral("Gone"));
    EXPECT_EQ(store->state(), State::failed(QStringLiteral("Gone")));
    store->togglePlay();
    ASSERT_EQ(world.made.size(), 2) << "from failed the station starts again";

    // The fixture's store has already read its library, so the empty file affects only the second
    // store, which gets a world of its own. With no station to turn to, toggling and stepping make
    // no player and show no item.
    statefiles::write(xdg, stationsFile, "[]");
    PlaybackWorld emptyWorld;
    RadioStore empty(emptyWorld.environment());
    empty.togglePlay();
    empty.stepStation(1);
    EXPECT_TRUE(emptyWorld.made.isEmpty());
    EXPECT_FALSE(emptyWorld.controls->last().hasItem);
}

TEST_F(StorePlayback, AnEpisodePlaysFromItsSavedPositionSeeksWithinItAndEndsAtZero)
{
    store->playEpisode(episode);
    // A station and an episode are never current together, so starting an episode clears the
    // station.
    EXPECT_EQ(store->current(), std::nullopt);
    EXPECT_EQ(store->currentEpisode(), episode);
    EXPECT_EQ(store->episodeElapsed(), 125.0);
    EXPECT_EQ(store->episodeDuration(), 600.0);
    ASSERT_TRUE(world.latest());
    // The saved position is handed to the player at the start, so no separate seek is needed.
    EXPECT_EQ(world.latest()->started->startAt, 125.0);
    EXPECT_EQ(store->history().first().artist, QStringLiteral("Abels tårn"));
    EXPECT_EQ(store->history().first().songTitle, QStringLiteral("Episode 12"));
    playing();
    NowPlayingInfo shown = nowPlaying();
    EXPECT_EQ(shown.title, QStringLiteral("Episode 12"));
    EXPECT_EQ(shown.artist, QStringLiteral("Abels tårn"));
    EXPECT_FALSE(shown.isLiveStream);
    EXPECT_EQ(shown.elapsedSeconds, 125.0);
    EXPECT_EQ(shown.durationSeconds, 600.0);

    // The episode's own titles are shown but looked up nowhere.
    world.latest()->reportMetadata({QStringLiteral("Host - Chapter 2")});
    EXPECT_EQ(store->liveSongTitle(), QStringLiteral("Chapter 2"));
    spin(100);
    EXPECT_EQ(world.catalogue.searches(), 0);

    struct Seek
    {
        double asked;
        double target;
    };
    // Targets are kept within 0 and the duration: -10 becomes 0, 99999 becomes 600 and 42.5 stays.
    // NaN and infinity both give 0, so infinity is treated as an invalid number and not as a very
    // large one, which would have given 600.
    for (const Seek s : {Seek {-10, 0}, Seek {NAN, 0}, Seek {INFINITY, 0}, Seek {99999, 600}, Seek {42.5, 42.5}}) {
        store->seekEpisode(s.asked);
        EXPECT_EQ(world.latest()->seeks.last(), s.target) << s.asked;
        EXPECT_EQ(store->episodeElapsed(), s.target);
        // Each seek is saved straight away, not only on pause or at the end.
        EXPECT_EQ(savedPosition(episode), s.target);
    }
    EXPECT_EQ(nowPlaying().elapsedSeconds, 42.5);

    // The end leaves the episode paused, not failed or idle, and stores 0 rather than removing the
    // entry; a removed one would read as -1 here.
    world.latest()->reportEnd();
    EXPECT_EQ(store->state(), State::paused());
    EXPECT_EQ(savedPosition(episode), 0.0);
    EXPECT_EQ(store->episodePositions().value(episode.id()), 0.0);
    EXPECT_EQ(store->episodeElapsed(), 0.0);

    store->playEpisode(shortEpisode);
    // The store still shows the saved 1.5 s although the player begins at 0.
    EXPECT_EQ(store->episodeElapsed(), 1.5);
    EXPECT_EQ(world.latest()->currentPosition, 0.0) << "2 s or less starts at the beginning";

    PodcastEpisode broken = episode;
    broken.audioURL.clear();
    store->playEpisode(broken);
    EXPECT_EQ(store->problem(), RadioStore::invalidEpisodeText);
    EXPECT_EQ(store->currentEpisode(), shortEpisode);
}

TEST_F(StorePlayback, OnlyWebEpisodeAddressesPlay)
{
    store->playEpisode(episode);
    playing();
    // Copies taken while the first episode plays. Each refused address must leave all of this as
    // it was.
    const QList<HistoryEntry> history = store->history();
    const RadioPlaybackState state = store->state();
    for (const char *address :
        {"file:///etc/passwd", "fd://0", "v4l2:///dev/video0", "https:///x", "http://", "smb://nas.local/show.mp3",
            "ftp://127.0.0.1/e.mp3", "data:audio/mpeg;base64,AAAA", "/home/me/e.mp3", "not an address", ""}) {
        // Based on the other episode, so if one of these were accepted the current episode would
        // visibly change.
        PodcastEpisode unsafe = shortEpisode;
        unsafe.audioURL = QString::fromLatin1(address);
        // Cleared for each address, so the problem must be set anew each time.
        store->setProblem(std::nullopt);
        store->playEpisode(unsafe);
        EXPECT_EQ(store->problem(), RadioStore::invalidEpisodeText) << address;
        EXPECT_EQ(world.made.size(), 1u) << address << ": no player was made";
        EXPECT_EQ(store->currentEpisode(), episode) << address;
        EXPECT_EQ(store->state(), state) << address;
        EXPECT_EQ(store->history(), history) << address;
    }

    // A failed episode is built again through the same door, so a web address still plays.
    store->togglePlay();
    world.latest()->reportFailure();
    ASSERT_EQ(store->state(), State::failed(RadioPlayer::itemFailedText));
    store->setProblem(std::nullopt);
    store->togglePlay();
    EXPECT_EQ(world.made.size(), 2u);
    EXPECT_EQ(store->problem(), std::nullopt);
    PodcastEpisode upper = shortEpisode;
    // The scheme is compared without regard to case, and the episode keeps its address as given.
    upper.audioURL = QStringLiteral("HTTPS://127.0.0.1:1/EP1.MP3");
    store->playEpisode(upper);
    EXPECT_EQ(store->currentEpisode(), upper);
    EXPECT_EQ(store->problem(), std::nullopt);
}

TEST_F(StorePlayback, TogglePlayOnAFailedEpisodeBuildsItAgainFromItsSavedPosition)
{
    store->playEpisode(episode);
    playing();
    // Replaces the 125 s from the file. The rebuilt player must start at 200, which shows that the
    // restart uses the latest position and not the one read at the start.
    store->seekEpisode(200);
    store->togglePlay();
    world.latest()->reportFailure();
    ASSERT_EQ(store->state(), State::failed(RadioPlayer::itemFailedText));
    store->togglePlay();
    ASSERT_EQ(world.made.size(), 2);
    EXPECT_EQ(world.latest()->started->url, QUrl(episode.audioURL));
    EXPECT_EQ(world.latest()->started->startAt, 200.0);
    EXPECT_EQ(store->currentEpisode(), episode);
}

TEST_F(StorePlayback, StepStationWrapsAndHistoryFindsTheSavedStation)
{
    const auto currentName = [&] { return store->current() ? store->current()->name : QString(); };
    // Alpha is current at index 0 of three, so -1 wraps to index 2 and the +1 after it wraps back
    // to 0.
    store->stepStation(-1);
    EXPECT_EQ(currentName(), QStringLiteral("Charlie")) << "back from the first is the last";
    store->stepStation(+1);
    EXPECT_EQ(currentName(), QStringLiteral("Alpha"));

    HistoryEntry row;
    row.stationName = QStringLiteral("Elsewhere");
    row.streamURL = QStringLiteral("http://127.0.0.1:1/elsewhere.ogg");
    // No saved station has this address, so the row itself supplies the name and stream to play.
    store->playFromHistory(row);
    EXPECT_EQ(currentName(), QStringLiteral("Elsewhere"));
    // A station outside the library counts as index 0 for stepping, so +1 leads to index 1.
    store->stepStation(+1);
    EXPECT_EQ(currentName(), QStringLiteral("Bravo")) << "from a station not saved, +1 is the second";

    // Equality with charlie means that the library's own entry is played, with its mixed-case
    // address, and not a station made from this row.
    row.streamURL = QStringLiteral("http://127.0.0.1:1/charlie.ogg");
    store->playFromHistory(row);
    EXPECT_EQ(store->current(), charlie) << "the saved station, matched lower-cased";
}

TEST_F(StorePlayback, MediaKeysFollowTheStateAndVolumeGoesOneWay)
{
    store->play(alpha);
    playing()->reportStall();
    ASSERT_EQ(store->state().kind, State::Kind::reconnecting);
    Q_EMIT world.controls->playRequested();
    EXPECT_EQ(store->state().kind, State::Kind::reconnecting) << "play does nothing while reconnecting";
    // The pause key works while reconnecting, and pressing it again keeps the pause. Unlike
    // togglePlay, play and pause keys each have one direction.
    Q_EMIT world.controls->pauseRequested();
    EXPECT_EQ(store->state(), State::paused());
    Q_EMIT world.controls->pauseRequested();
    EXPECT_EQ(store->state(), State::paused());
    Q_EMIT world.controls->playRequested();
    EXPECT_EQ(store->state(), State::connecting());
    Q_EMIT world.controls->nextRequested();
    EXPECT_EQ(store->current()->name, QStringLiteral("Bravo"));
    Q_EMIT world.controls->skipForwardRequested();
    EXPECT_EQ(store->current()->name, QStringLiteral("Bravo")) << "skipping on a station changes nothing";
    Q_EMIT world.controls->previousRequested();
    EXPECT_EQ(store->current()->name, QStringLiteral("Alpha"));

    store->playEpisode(episode);
    store->seekEpisode(100);
    // For an episode, next moves 30 s ahead instead of changing the item: 100 becomes 130.
    // Previous moves back and stops at 0, here from 10. A requested position is absolute.
    Q_EMIT world.controls->nextRequested();
    EXPECT_EQ(store->episodeElapsed(), 130.0);
    store->seekEpisode(10);
    Q_EMIT world.controls->previousRequested();
    EXPECT_EQ(store->episodeElapsed(), 0.0);
    Q_EMIT world.controls->positionRequested(321.0);
    EXPECT_EQ(store->episodeElapsed(), 321.0);

    // A volume asked for by the controls goes to the store, and from there to the player and back
    // to the controls.
    Q_EMIT world.controls->volumeRequested(0.3);
    EXPECT_EQ(store->volume(), 0.3);
    EXPECT_EQ(world.latest()->currentVolume, 0.3f);
    EXPECT_EQ(world.controls->volume, 0.3);
    store->player()->applyVolume(0.1f);
    EXPECT_EQ(world.latest()->currentVolume, 0.1f);
    EXPECT_EQ(store->volume(), 0.3) << "the player's volume never reaches the store's";

    int raised = 0;
    EXPECT_FALSE(world.controls->canRaise);
    // Raising the window is offered to the controls only once there is a handler to carry it out.
    store->setRaiseHandler([&] { ++raised; });
    EXPECT_TRUE(world.controls->canRaise);
    Q_EMIT world.controls->raiseRequested();
    EXPECT_EQ(raised, 1);
}

} // namespace
