/*
 * Plays files, ICY streams, chained Ogg and broken servers through a GStreamer player and checks
 * what it reports, in what order, and what sound arrives at a PulseAudio null sink. A test sets a
 * route or handler on a local HTTP server, builds a player with makePlayer or playFile, and starts
 * it on a URL; the player's signals then fill one shared Reports record while waitFor runs the
 * event loop. Checks read that record, the player's own getters, the server's request log and the
 * sink's stream list. Most servers are scripted in-process, and the last tests use a real Icecast.
 * Reports belongs to the fixture and is cleared for each new player, so a test finishes with one
 * player before it makes the next.
 */
#include "platform/GstStreamPlayer.h"
#include "support/IcecastFixture.h"
#include "support/MediaFiles.h"
#include "support/NullSink.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <cmath>
#include <limits>

using platform::GstStreamPlayer;
using testsupport::spin;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;
using TimeControl = SystemStreamPlayer::TimeControl;

namespace {

// Everything one player reported, in order.
struct Reports
{
    QList<TimeControl> timeControl;
    // Holds only the first value of each metadata report, so an empty report would still add an
    // empty string here.
    QStringList titles;
    QStringList failures;
    int stalls = 0;
    int ends = 0;
    // Position when Playing was first reported.
    std::optional<double> positionAtFirstPlaying;

    // The player is both sender and context, so these connections go away with it. The lambdas
    // keep a pointer to this record, which therefore has to outlive the player and must not move.
    void attach(SystemStreamPlayer *player)
    {
        QObject::connect(player, &SystemStreamPlayer::timeControlChanged, player, [this, player](TimeControl s) {
            // The position is read before the new state is appended. Otherwise the list would
            // already contain Playing and the first report could not be told from a later one.
            if (s == TimeControl::Playing && !timeControl.contains(TimeControl::Playing))
                positionAtFirstPlaying = player->position();
            timeControl.append(s);
        });
        QObject::connect(player, &SystemStreamPlayer::timedMetadata, player,
            [this](const QStringList &values) { titles.append(values.value(0)); });
        QObject::connect(
            player, &SystemStreamPlayer::itemFailed, player, [this](const QString &text) { failures.append(text); });
        QObject::connect(player, &SystemStreamPlayer::stalled, player, [this] { ++stalls; });
        QObject::connect(player, &SystemStreamPlayer::endOfStream, player, [this] { ++ends; });
    }
    int count(TimeControl s) const { return int(timeControl.count(s)); }
    // With nothing reported yet the index is -1 and value() falls back to Paused. A wait for
    // Paused straight after start() would thus succeed before anything happened.
    TimeControl last() const { return timeControl.value(timeControl.size() - 1, TimeControl::Paused); }
};

class GstStreamPlayerTest : public ::testing::Test
{
protected:
    // GTEST_SKIP returns from this function only, so a derived fixture that calls it has to look
    // at IsSkipped() before doing more.
    void SetUp() override
    {
        if (!sink.isValid())
            GTEST_SKIP() << "no PulseAudio server (start scripts/services)";
    }

    // A player on the test's own sink; `reports` starts afresh with it.
    std::unique_ptr<GstStreamPlayer> makePlayer(GstStreamPlayer::Options options = {})
    {
        // Clears the contents and keeps the object, so the pointers captured by attach() stay
        // valid. A player that is still alive would go on writing into the fresh record.
        reports = {};
        // Set last, over whatever the caller passed. This is why tests can leave audioDevice empty
        // in their options and still play on the test's sink.
        options.audioDevice = sink.name().toUtf8();
        auto player = std::make_unique<GstStreamPlayer>(options);
        reports.attach(player.get());
        return player;
    }

    // Serves `bytes` as a seekable file and starts a player on it.
    std::unique_ptr<GstStreamPlayer> playFile(
        const QByteArray &bytes, const QString &path, const QByteArray &contentType, double startAt = 0.0)
    {
        // The handler runs long after this function has returned, so it holds its own copies of
        // the path, the bytes and the content type. Any other path gets a 404, and the answer for
        // the right one depends on the request, since a seek asks for a range.
        server.setHandler([path, bytes, contentType](const TestHttpServer::Request &request) {
            if (request.path != path)
                return Response::status(404, "not found");
            return testsupport::rangedFile(request, bytes, contentType);
        });
        auto player = makePlayer();
        player->start(server.url(path), 1.0f, startAt);
        return player;
    }

    // Looks at the latest report only. Right after a seek that may still be the Playing from
    // before it, so tests that seek during playback count the Playing reports instead.
    bool waitPlaying(int timeoutMs = 20000)
    {
        return waitFor([&] { return reports.last() == TimeControl::Playing; }, timeoutMs);
    }

    // The fixture's members outlive the players, which are locals of the tests. A player can
    // therefore still use the sink, the server and the record while it is being torn down.
    testsupport::NullSink sink {QStringLiteral("qb_sysplayer")};
    TestHttpServer server;
    Reports reports;
};

// One file format for the parameterised test: how to make the bytes, where and as what to serve
// them, and whether a duration has to be known once it plays.
struct FileCase
{
    const char *name;
    QByteArray (*make)(double, const QList<std::pair<QString, QString>> &);
    const char *path;
    const char *contentType;
    bool knowsDuration;
};

class GstStreamPlayerFiles : public GstStreamPlayerTest, public ::testing::WithParamInterface<FileCase>
{
};

// Has exactly the type that FileCase::make points to and passes both arguments on to mp3Tone.
QByteArray mp3File(double seconds, const QList<std::pair<QString, QString>> &metadata)
{
    return testsupport::mp3Tone(seconds, metadata);
}

// Follows one tagged three-second file from start to end. The application name belongs on the
// audio stream and must not show up in the HTTP requests.
TEST_P(GstStreamPlayerFiles, PlaysToTheEndWithTagsDurationAndNoUserAgentOfOurs)
{
    const FileCase &c = GetParam();
    const QByteArray bytes = c.make(3.0,
        {{QStringLiteral("artist"), QStringLiteral("Den Blå")}, {QStringLiteral("title"), QStringLiteral("Sang")}});
    ASSERT_FALSE(bytes.isEmpty());
    auto player = playFile(bytes, QString::fromLatin1(c.path), c.contentType);
    ASSERT_TRUE(waitPlaying()) << reports.failures.join(QLatin1Char('|')).toStdString();
    // Waiting has to come first, before any sound, so the interface can show that the player is
    // connecting.
    EXPECT_EQ(reports.timeControl.value(0), TimeControl::Waiting);
    // Ogg over HTTP learns its length only from a look at the end, which GStreamer does not always finish.
    if (c.knowsDuration) {
        ASSERT_TRUE(player->duration().has_value());
    }
    // A format that need not know its duration may still report one, and then it has to be right
    // as well.
    if (player->duration()) {
        EXPECT_NEAR(*player->duration(), 3.0, 0.15);
    }

    // Read while the file still plays, since the stream is gone from the sink after the end.
    const QList<QJsonObject> inputs = sink.streams();
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0][QLatin1String("properties")][QLatin1String("application.name")].toString(),
        QStringLiteral("Quillbrassa"));

    // By the time the end is reported, Paused has been reported too, so the checks below need no
    // further wait.
    ASSERT_TRUE(waitFor([&] { return reports.ends == 1; }, 15000));
    EXPECT_EQ(reports.last(), TimeControl::Paused);
    EXPECT_EQ(player->timeControl(), TimeControl::Paused);
    EXPECT_EQ(reports.titles, QStringList {QStringLiteral("Den Blå - Sang")});
    EXPECT_TRUE(reports.failures.isEmpty());
    EXPECT_EQ(reports.stalls, 0);

    // Checks each request and not just the first, because a player may open more than one
    // connection for a file, for instance to look at its end.
    const QList<TestHttpServer::Request> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    for (const auto &request : requests)
        EXPECT_FALSE(request.header("User-Agent").contains("Quillbrassa")) << request.header("User-Agent").data();
}

INSTANTIATE_TEST_SUITE_P(Formats, GstStreamPlayerFiles,
    ::testing::Values(FileCase {"Mp3", &mp3File, "/episode.mp3", "audio/mpeg", true},
        FileCase {"OggOpus", &testsupport::opusTone, "/live.opus", "audio/ogg", false},
        FileCase {"Flac", &testsupport::flacTone, "/live.flac", "audio/flac", true}),
    [](const auto &info) { return std::string(info.param.name); });

// An endless ICY MP3 stream at 64 kbit/s in half-second blocks, as a live server sends it: a burst of
// `burstBlocks` blocks, then one block every `blockDelayMs`.
Response liveMp3(const QByteArray &audio, std::function<QByteArray(qint64)> title = nullptr, int blockDelayMs = 500,
    int burstBlocks = 4)
{
    // At 64 kbit/s a second of sound is 8000 bytes, so blocks of 4000 bytes last half a second. A
    // delay of 500 ms between blocks then matches real time, and 1000 ms delivers half of what
    // playback uses.
    Response r = Response::icyStream(audio, 4000, std::move(title));
    // Wraps the block source so that the request for offset 0 returns the whole burst in one
    // piece, with no delay between its blocks. With four blocks the player gets two seconds of
    // sound at once; every later offset gets a single block.
    r.source = [icy = r.source, burstBlocks](qint64 offset) mutable {
        QByteArray piece = icy(offset);
        for (int i = 1; offset == 0 && i < burstBlocks; ++i)
            piece += icy(offset);
        return piece;
    };
    r.chunkDelayMs = blockDelayMs;
    return r;
}

// The server repeats the title with its blocks, while the player should report a title only when
// it changes.
TEST_F(GstStreamPlayerTest, IcyTitlesArriveInOrderOnceEach)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    ASSERT_FALSE(audio.isEmpty());
    // Blocks 0 to 7, four seconds of sound, carry the first title and blocks 8 to 29 the second.
    // The accented letter is sent as UTF-8 bytes and has to come out as one character.
    server.route(QStringLiteral("/icy"), liveMp3(audio, [](qint64 block) -> QByteArray {
        if (block < 8)
            return "First Artist - Caf\xC3\xA9";
        return block < 30 ? "Second" : "";
    }));
    auto player = makePlayer();
    player->start(server.url(QStringLiteral("/icy")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(waitFor([&] { return reports.titles.size() >= 2; }, 20000)) << reports.titles.join('|').toStdString();
    // Compared as soon as a second title is there, so a repeat of the first one would sit in its
    // place and fail the test.
    EXPECT_EQ(reports.titles, (QStringList {QStringLiteral("First Artist - Café"), QStringLiteral("Second")}));
    // The server sends titles only to clients that ask for them, so the player has to set this
    // header itself.
    EXPECT_EQ(server.requests().value(0).header("Icy-MetaData"), "1");
    EXPECT_FALSE(player->duration().has_value());
    EXPECT_EQ(reports.stalls, 0);
}

// A live stream's queue fills only as fast as it plays: it starts on what the server sent ahead, not seconds later.
TEST_F(GstStreamPlayerTest, ALiveStreamPlaysOnWhatTheServerSentAhead)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    auto served = std::make_shared<std::atomic<qint64>>(0);
    Response live = liveMp3(audio, nullptr, 2000); // after the two-second burst, a block every 2 s
    // Counts the bytes as they are handed out. The counter is shared because the server keeps its
    // own copy of this function while the test reads the same number.
    live.source = [source = live.source, served](qint64 offset) {
        QByteArray piece = source(offset);
        *served += piece.size();
        return piece;
    };
    server.route(QStringLiteral("/live"), live);
    auto player = makePlayer();
    std::optional<qint64> servedWhenPlaying;
    // The count is taken inside the signal. Read after waitPlaying() returned, it could include
    // blocks sent after playback began.
    QObject::connect(player.get(), &SystemStreamPlayer::timeControlChanged, player.get(), [&](TimeControl s) {
        if (s == TimeControl::Playing && !servedWhenPlaying)
            servedWhenPlaying = served->load();
    });
    player->start(server.url(QStringLiteral("/live")), 1.0f, 0.0);
    // Without a title a block is 4000 bytes of sound and one metadata length byte, 4001 in all.
    // Five of them are 20005 bytes, so a player that waited for more than about two and a half
    // seconds of sound fails here.
    ASSERT_TRUE(waitPlaying());
    // The burst (four blocks with their ICY bytes) and at most one block more.
    EXPECT_LE(*servedWhenPlaying, 5 * 4001);
    EXPECT_FALSE(player->duration().has_value());
}

// The second link of the chain has a title and no artist. It must be reported as "Two" alone,
// which shows that the artist of the first link is not carried over.
TEST_F(GstStreamPlayerTest, ChainedOggCommentsJoinArtistAndTitle)
{
    const QByteArray first = testsupport::opusTone(
        1.5, {{QStringLiteral("ARTIST"), QStringLiteral("Band")}, {QStringLiteral("TITLE"), QStringLiteral("One")}});
    const QByteArray second = testsupport::opusTone(1.5, {{QStringLiteral("TITLE"), QStringLiteral("Two")}});
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    Response live;
    live.header("Content-Type", "audio/ogg");
    // Returns the whole chain for offsets below three times its size, so it goes out three times
    // and then the stream ends. That wraps from the second link back to the first and gives at
    // least the three titles the test waits for.
    live.source = [chain = first + second](qint64 offset) { return offset < 3 * chain.size() ? chain : QByteArray(); };
    server.route(QStringLiteral("/chain.ogg"), live);

    auto player = makePlayer();
    player->start(server.url(QStringLiteral("/chain.ogg")), 1.0f, 0.0);
    ASSERT_TRUE(waitFor([&] { return reports.titles.size() >= 3; }, 20000)) << reports.titles.join('|').toStdString();
    // Only the first three are compared, since the repeated chain may already have brought more.
    EXPECT_EQ(reports.titles.mid(0, 3),
        (QStringList {QStringLiteral("Band - One"), QStringLiteral("Two"), QStringLiteral("Band - One")}));
}

// A server that accepts the connection and stays silent has to lead to a failure, not to endless
// waiting. The failure carries an empty text, as the platform has no cause to name for a time-out.
TEST_F(GstStreamPlayerTest, NeverAnsweringServerFailsAfterTheTimeOut)
{
    Response silent;
    silent.neverAnswer = true;
    server.route(QStringLiteral("/hang.ogg"), silent);
    auto player = makePlayer({.audioDevice = {}, .networkTimeoutSeconds = 2, .networkRetries = 1});
    player->start(server.url(QStringLiteral("/hang.ogg")), 1.0f, 0.0);
    ASSERT_TRUE(waitFor([&] { return !reports.failures.isEmpty(); }, 20000));
    EXPECT_EQ(reports.failures, QStringList {QString()});
    // A failure adds no Paused report of its own. The state getter reads Paused all the same, so a
    // listener has to treat itemFailed as the end of playback.
    EXPECT_EQ(reports.timeControl, QList<TimeControl> {TimeControl::Waiting});
    EXPECT_EQ(player->timeControl(), TimeControl::Paused);
    // The connection and the audio stream have to be given up on failure, while the player object
    // still exists.
    EXPECT_TRUE(server.waitForNoConnections());
    EXPECT_TRUE(sink.streams().isEmpty());
}

// The first request gets sound that stops without the connection closing, and any later one gets
// no answer. The buffered sound runs out, which is the one stall, and then the single retry times
// out, which is the failure.
TEST_F(GstStreamPlayerTest, FrozenServerStallsThenFailsOnceTheRetryTimesOut)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    std::atomic<int> answered {0};
    server.setHandler([&](const TestHttpServer::Request &) {
        // Only the first request sees zero here. The reconnection attempt has to meet the silent
        // answer, or playback would simply resume.
        if (answered++ == 0) {
            Response frozen = liveMp3(audio);
            frozen.freezeAfterBytes = 6 * 8000; // six seconds of sound, then nothing
            return frozen;
        }
        Response silent;
        silent.neverAnswer = true;
        return silent;
    });
    auto player = makePlayer({.audioDevice = {}, .networkTimeoutSeconds = 2, .networkRetries = 1});
    player->start(server.url(QStringLiteral("/frozen")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(waitFor([&] { return !reports.failures.isEmpty(); }, 30000));
    EXPECT_EQ(reports.stalls, 1);
    // The first connection and one retry, as networkRetries asks for.
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(
        reports.timeControl, (QList<TimeControl> {TimeControl::Waiting, TimeControl::Playing, TimeControl::Waiting}));
    EXPECT_EQ(reports.ends, 0);
}

// A closed connection on a live stream counts as its end and not as a failure, unlike a server
// that stays connected and goes silent.
TEST_F(GstStreamPlayerTest, ServerGoneMidStreamEnds)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    // Held by pointer so the test can destroy this server in the middle of playback while the
    // fixture's own server stays up.
    auto dead = std::make_unique<TestHttpServer>();
    dead->route(QStringLiteral("/live"), liveMp3(audio));
    auto player = makePlayer();
    player->start(dead->url(QStringLiteral("/live")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    dead.reset();
    // Waits for either outcome, so a wrong one shows at once in the checks below instead of as a
    // time-out.
    ASSERT_TRUE(waitFor([&] { return reports.ends + reports.failures.size() > 0; }, 30000));
    EXPECT_EQ(reports.ends, 1);
    EXPECT_TRUE(reports.failures.isEmpty());
    // No Waiting lies between Playing and Paused: the sound already received plays out and the
    // item ends without counting as a stall.
    EXPECT_EQ(
        reports.timeControl, (QList<TimeControl> {TimeControl::Waiting, TimeControl::Playing, TimeControl::Paused}));
}

// After a two-second burst, each second brings half a second of sound, so the buffer has to run
// dry once. The player must then collect enough to go on by itself.
TEST_F(GstStreamPlayerTest, SlowServerStallsAndRecovers)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    server.route(QStringLiteral("/slow"), liveMp3(audio, nullptr, 1000)); // half the bitrate after the burst
    auto player = makePlayer();
    player->start(server.url(QStringLiteral("/slow")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(waitFor([&] { return reports.count(TimeControl::Playing) >= 2; }, 30000));
    // Checked when the second Playing arrives. At this rate the stream would stall again if the
    // test waited longer.
    EXPECT_EQ(reports.stalls, 1);
    EXPECT_EQ(reports.timeControl.mid(0, 4),
        (QList<TimeControl> {TimeControl::Waiting, TimeControl::Playing, TimeControl::Waiting, TimeControl::Playing}));
    // One request in all shows that playback went on over the same connection and did not
    // reconnect.
    EXPECT_EQ(server.requestCount(), 1);
}

// A way to fail before any sound. The URL comes from a function because the server's port is known
// only at run time and a case may have to add a route first.
struct FailureCase
{
    const char *name;
    std::function<QUrl(TestHttpServer &)> url;
    bool described; // the platform names the cause
};

class GstStreamPlayerFailures : public GstStreamPlayerTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(GstStreamPlayerFailures, ReportTheItemFailedOnce)
{
    auto player = makePlayer();
    player->start(GetParam().url(server), 1.0f, 0.0);
    ASSERT_TRUE(waitFor([&] { return !reports.failures.isEmpty(); }, 20000));
    // Gives a second failure, or an end report on top of the first, time to arrive before they are
    // counted.
    spin(300);
    EXPECT_EQ(reports.failures.size(), 1);
    EXPECT_EQ(reports.failures[0].isEmpty(), !GetParam().described) << reports.failures[0].toStdString();
    EXPECT_FALSE(reports.timeControl.contains(TimeControl::Playing));
    EXPECT_EQ(reports.ends, 0);
    EXPECT_FALSE(player->position().has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, GstStreamPlayerFailures,
    ::testing::Values(
        FailureCase {"NotFound", [](TestHttpServer &s) { return s.url(QStringLiteral("/missing.ogg")); }, true},
        FailureCase {"NotAudio",
            [](TestHttpServer &s) {
                // The answer is a successful one, so only the content can tell the player that
                // there is nothing to play.
                s.route(QStringLiteral("/page"), Response::ok("<html><body>hello</body></html>", "text/html"));
                return s.url(QStringLiteral("/page"));
            },
            true},
        FailureCase {"ConnectionRefused",
            [](TestHttpServer &) {
                quint16 port;
                {
                    // This server takes a free port and gives it up at the end of the block, which
                    // leaves a port number that nothing should be listening on.
                    TestHttpServer closed;
                    port = closed.port();
                }
                return QUrl(QStringLiteral("http://127.0.0.1:%1/live.ogg").arg(port));
            },
            false},
        FailureCase {"NoSuchFile",
            [](TestHttpServer &) { return QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/qb-none.ogg")); },
            true}),
    [](const auto &info) { return std::string(info.param.name); });

// True when a request asked for bytes from somewhere other than the start. "bytes=0-" still means
// the whole file and does not count, while "bytes=30000-" does.
bool sentRangeFromOffset(const QList<TestHttpServer::Request> &requests)
{
    return std::any_of(requests.begin(), requests.end(), [](const auto &r) {
        const QByteArray range = r.header("Range");
        return range.startsWith("bytes=") && !range.startsWith("bytes=0-");
    });
}

// The limit is strict: a start at exactly 2.0 plays from the beginning and 2.5 is sought to. The
// position at the first Playing report shows that no sound from the start was heard before the
// seek.
TEST_F(GstStreamPlayerTest, StartPositionIsSoughtToBeforeSoundOnlyAboveTwoSeconds)
{
    const QByteArray bytes = testsupport::mp3Tone(6.0);
    ASSERT_FALSE(bytes.isEmpty());
    const struct
    {
        double startAt;
        double expected;
        bool seeks;
    } cases[] = {{1.5, 0.0, false}, {2.0, 0.0, false}, {2.5, 2.5, true}, {4.25, 4.25, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startAt);
        // Without this the offset request of an earlier case would still be in the log and count
        // for this one.
        server.clearRequests();
        auto player = playFile(bytes, QStringLiteral("/episode.mp3"), "audio/mpeg", c.startAt);
        if (c.seeks) {
            // The wanted start shows at once, before the server has delivered anything, so a
            // progress bar does not jump to zero first.
            EXPECT_EQ(player->position(), c.startAt);
        }
        ASSERT_TRUE(waitPlaying());
        ASSERT_TRUE(reports.positionAtFirstPlaying.has_value());
        EXPECT_NEAR(*reports.positionAtFirstPlaying, c.expected, 0.25);
        EXPECT_EQ(sentRangeFromOffset(server.requests()), c.seeks);
        EXPECT_EQ(reports.stalls, 0);
    }
}

TEST_F(GstStreamPlayerTest, SeeksAnEpisodePlayingPausedAndAfterItsEnd)
{
    const QByteArray bytes = testsupport::mp3Tone(10.0);
    ASSERT_FALSE(bytes.isEmpty());
    auto player = playFile(bytes, QStringLiteral("/episode.mp3"), "audio/mpeg");
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), 10.0, 0.2);

    // Playing: the target shows at once, and playback goes on from there.
    player->seek(6.0);
    EXPECT_EQ(player->position(), 6.0);
    // The last report may still be the first Playing, so the test waits for a second one.
    ASSERT_TRUE(waitFor([&] { return reports.count(TimeControl::Playing) == 2; }, 10000));
    ASSERT_TRUE(player->position().has_value());
    // The lower limit allows for a seek that lands slightly early, and the upper one for the sound
    // played while the test waited.
    EXPECT_GE(*player->position(), 5.9);
    EXPECT_LT(*player->position(), 7.5);

    // Paused: the position moves and stays there; nothing but Paused is reported.
    player->pause();
    ASSERT_TRUE(waitFor([&] { return reports.last() == TimeControl::Paused; }));
    const int reported = int(reports.timeControl.size());
    player->seek(2.0);
    // Had the seek started playback, the position would be near 2.8 after this and fall outside
    // the tolerance of 0.1.
    spin(800);
    ASSERT_TRUE(player->position().has_value());
    EXPECT_NEAR(*player->position(), 2.0, 0.1);
    EXPECT_EQ(reports.timeControl.size(), reported);
    player->play();
    // The latest report is still Paused here, so this really waits for playback to resume.
    ASSERT_TRUE(waitPlaying());
    EXPECT_GE(*player->position(), 1.9);

    // Near the end: it ends, and play() starts the item again from its start.
    player->seek(9.0);
    ASSERT_TRUE(waitFor([&] { return reports.ends == 1; }, 10000));
    EXPECT_EQ(player->timeControl(), TimeControl::Paused);
    player->play();
    ASSERT_TRUE(waitPlaying());
    // After an end at ten seconds, a position below 1.5 shows a fresh start and not a resumption
    // at the last target.
    EXPECT_LT(*player->position(), 1.5);
    EXPECT_EQ(reports.stalls, 0);
    EXPECT_TRUE(reports.failures.isEmpty());
}

// An episode of unknown or endless length lets a drag ask for any time; one past 64-bit nanoseconds is not a seek.
TEST_F(GstStreamPlayerTest, ATargetBeyondSixtyFourBitNanosecondsIsIgnored)
{
    const QByteArray bytes = testsupport::mp3Tone(6.0);
    ASSERT_FALSE(bytes.isEmpty());
    auto player = playFile(bytes, QStringLiteral("/episode.mp3"), "audio/mpeg");
    ASSERT_TRUE(waitPlaying());
    player->seek(3.0);
    ASSERT_TRUE(waitFor([&] { return reports.count(TimeControl::Playing) == 2; }, 10000));

    // A converted time that wrapped round would reach GStreamer as a negative position, which it refuses loudly.
    int criticals = 0;
    // Counts what GStreamer itself logs as critical or warning, since a refused seek might leave
    // no other trace.
    const guint handler = g_log_set_handler(
        "GStreamer", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer count) { ++*static_cast<int *>(count); }, &criticals);
    // Signed 64-bit nanoseconds reach about 9.223e9 seconds. 9.3e9 is just past that, 1e30 and
    // infinity far past it, and NaN compares false with any limit, so a plain "too large" test
    // would let it through.
    for (const double target : {1e30, std::numeric_limits<double>::infinity(), 9.3e9, std::nan("")}) {
        SCOPED_TRACE(target);
        const int reported = int(reports.timeControl.size());
        player->seek(target);
        // A missing position becomes -1 and fails this check. Otherwise the position has to stay
        // near the earlier seek to 3.0, with some room for playback.
        EXPECT_GE(player->position().value_or(-1), 2.9);
        EXPECT_LT(player->position().value_or(-1), 5.0);
        EXPECT_EQ(player->timeControl(), TimeControl::Playing);
        EXPECT_EQ(reports.timeControl.size(), reported) << "no seek began";
    }
    // Removed while the counter it points to still exists.
    g_log_remove_handler("GStreamer", handler);
    EXPECT_EQ(criticals, 0);
    // The largest time that does fit is an ordinary seek past the end.
    player->seek(9.2e9);
    ASSERT_TRUE(waitFor([&] { return reports.ends == 1; }, 10000));
    EXPECT_TRUE(reports.failures.isEmpty());
}

// Root mean square of the samples, summed in double so that a long recording keeps its precision.
// An empty recording gives 0 instead of a division by zero.
double rms(const std::vector<float> &samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// Measures the sound at the sink itself, as volume() alone would only show that the number was
// stored. The waits and three measurements take about 5.4 seconds, well inside the twelve-second
// tone.
TEST_F(GstStreamPlayerTest, VolumeScalesWhatReachesTheSink)
{
    const QByteArray bytes = testsupport::flacTone(12.0);
    ASSERT_FALSE(bytes.isEmpty());
    auto player = playFile(bytes, QStringLiteral("/tone.flac"), "audio/flac");
    ASSERT_TRUE(waitPlaying());
    spin(1500); // the null sink holds a new stream back for about a second

    // The first wait lets sound already buffered at the old volume play out, so the recorded
    // second holds the new level only.
    const auto level = [&] {
        spin(300);
        sink.startRecording();
        spin(1000);
        return rms(sink.stopRecording());
    };
    const double full = level();
    // The later checks divide by this level, so silence has to stop the test here.
    ASSERT_GT(full, 0.01);
    player->setVolume(0.25f);
    EXPECT_EQ(player->volume(), 0.25f);
    // The volume is a linear factor on the samples: 0.25 gives a quarter of the level, where a
    // cubic scale would give about 0.016.
    EXPECT_NEAR(level() / full, 0.25, 0.03);
    player->setVolume(0.0f);
    EXPECT_LT(level() / full, 0.01);
    player->setVolume(3.0f);
    // Values above 1 are cut to 1, so a caller cannot amplify the sound.
    EXPECT_EQ(player->volume(), 1.0f);
}

// Linux has one directory here for each thread of the process, whichever library started it.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// GLib keeps a few idle pool threads for a while; they are not the player's.
bool threadsBackTo(int count)
{
    // Asks GLib to stop idle threads on each round of the wait, because more of them may become
    // idle in the meantime. Fewer threads than before is fine, so the comparison is not for
    // equality.
    return waitFor(
        [&] {
            g_thread_pool_stop_unused_threads();
            return threadCount() <= count;
        },
        20000);
}

// Destroys players in many states: playing, connecting, paused, just started, and from inside
// their own signals. A thread, connection or sink stream left behind by any of them shows in the
// counts at the end.
TEST_F(GstStreamPlayerTest, TeardownLeavesNoStreamConnectionOrThreadBehind)
{
    const QByteArray audio = testsupport::mp3Tone(2.0);
    const QByteArray shortFile = testsupport::opusTone(0.5);
    server.route(QStringLiteral("/live"), liveMp3(audio, [](qint64) { return QByteArray("Title"); }));
    server.route(QStringLiteral("/short.opus"), Response::ok(shortFile, "audio/ogg"));
    Response silent;
    silent.neverAnswer = true;
    server.route(QStringLiteral("/hang"), silent);

    // The player is a local, so it is destroyed in full playback when the lambda returns.
    const auto playing = [&] {
        auto player = makePlayer();
        player->start(server.url(QStringLiteral("/live")), 1.0f, 0.0);
        EXPECT_TRUE(waitPlaying());
        EXPECT_EQ(sink.streams().size(), 1);
    };
    // A first run before the count, because libraries start some threads once and keep them. Those
    // belong in the baseline and are not a leak.
    playing();
    ASSERT_TRUE(server.waitForNoConnections());
    // The first pause lets the player's threads finish and become idle, and the second lets the
    // ones stopped in between really exit.
    spin(500);
    g_thread_pool_stop_unused_threads();
    spin(500);
    const int baseline = threadCount();

    // Everything runs twice, so something lost with each player adds up and stands out from the
    // baseline.
    for (int round = 0; round < 2; ++round) {
        playing();
        {
            auto player = makePlayer();
            player->start(server.url(QStringLiteral("/hang")), 1.0f, 0.0);
            ASSERT_TRUE(server.waitForRequests(1));
        }
        {
            auto player = makePlayer();
            player->start(server.url(QStringLiteral("/live")), 1.0f, 0.0);
            ASSERT_TRUE(waitPlaying());
            player->pause();
            ASSERT_TRUE(waitFor([&] { return reports.last() == TimeControl::Paused; }));
        }
        {
            // Destroyed before the event loop has run even once after start(), so work queued by
            // start() must not touch a deleted player.
            auto player = makePlayer();
            player->start(server.url(QStringLiteral("/live")), 1.0f, 0.0);
        }
        // Deleted from inside its own reports.
        for (const char *path : {"/missing", "/short.opus", "/live"}) {
            // Released from its unique_ptr because the slot deletes it; a second owner would
            // delete it again. The three paths are chosen to reach the three signals: no route for
            // a failure, half a second of sound for an end and a titled stream for metadata.
            auto *player = makePlayer().release();
            bool gone = false;
            // Runs while the player is still emitting, so the player must not use its own members
            // after the signal returns.
            const auto drop = [&] {
                delete player;
                gone = true;
            };
            QObject::connect(player, &SystemStreamPlayer::itemFailed, drop);
            QObject::connect(player, &SystemStreamPlayer::endOfStream, drop);
            QObject::connect(player, &SystemStreamPlayer::timedMetadata, drop);
            player->start(server.url(QString::fromLatin1(path)), 1.0f, 0.0);
            ASSERT_TRUE(waitFor([&] { return gone; }, 20000)) << path;
        }
        server.clearRequests();
    }
    EXPECT_TRUE(server.waitForNoConnections());
    EXPECT_TRUE(waitFor([&] { return sink.streams().isEmpty(); }));
    // Checked last, after connections and streams are gone, since their threads can only end after
    // them.
    EXPECT_TRUE(threadsBackTo(baseline)) << threadCount() << " threads, " << baseline << " before";
}

// The same player against a real Icecast server fed by ffmpeg.
class GstStreamPlayerIcecast : public GstStreamPlayerTest
{
protected:
    void SetUp() override
    {
        GstStreamPlayerTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so without this check Icecast
        // would be started for a test that does not run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    }

    testsupport::IcecastServer icecast;
};

TEST_F(GstStreamPlayerIcecast, Mp3MountTitlesFollowTheAdminUpdates)
{
    ASSERT_TRUE(icecast.startSource({QStringLiteral("/live.mp3"), testsupport::IcecastServer::Codec::Mp3, "First"}))
        << icecast.errorString().toStdString();
    auto player = makePlayer();
    player->start(icecast.url(QStringLiteral("/live.mp3")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    // The first title has to arrive before the update is sent. Otherwise the player could join
    // after the change and see only the second one.
    ASSERT_TRUE(waitFor([&] { return reports.titles.contains(QStringLiteral("First")); }, 15000));
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/live.mp3"), "Kari Bremnes - Byssan lull"));
    ASSERT_TRUE(waitFor([&] { return reports.titles.size() == 2; }, 15000)) << reports.titles.join('|').toStdString();
    EXPECT_EQ(reports.titles, (QStringList {QStringLiteral("First"), QStringLiteral("Kari Bremnes - Byssan lull")}));
    EXPECT_EQ(reports.stalls, 0);
    EXPECT_FALSE(player->duration().has_value());

    // The encoder dies: the mount ends and the stream with it.
    ASSERT_TRUE(icecast.killSource(QStringLiteral("/live.mp3")));
    ASSERT_TRUE(waitFor([&] { return reports.ends + reports.failures.size() > 0; }, 20000));
    EXPECT_EQ(reports.ends, 1);
    EXPECT_EQ(reports.last(), TimeControl::Paused);
}

TEST_F(GstStreamPlayerIcecast, OggOpusMountGivesItsCommentTitle)
{
    ASSERT_TRUE(icecast.startSource({QStringLiteral("/live.opus"), testsupport::IcecastServer::Codec::Opus,
        "Jokke & Valentinerne - Her kommer vinteren"}))
        << icecast.errorString().toStdString();
    auto player = makePlayer();
    player->start(icecast.url(QStringLiteral("/live.opus")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(waitFor([&] { return !reports.titles.isEmpty(); }, 15000));
    // The ampersand and the separator have to come through unchanged, as the whole text is one
    // title.
    EXPECT_EQ(reports.titles.first(), QStringLiteral("Jokke & Valentinerne - Her kommer vinteren"));
}

// Shows the two ways a server can vanish. A stopped one closes the connection and the stream ends;
// a frozen one keeps it open and says nothing, so only the time-out can tell.
TEST_F(GstStreamPlayerIcecast, KilledServerEndsTheStreamAndFrozenOneFails)
{
    ASSERT_TRUE(icecast.startSource({QStringLiteral("/live.mp3")})) << icecast.errorString().toStdString();
    {
        auto player = makePlayer();
        player->start(icecast.url(QStringLiteral("/live.mp3")), 1.0f, 0.0);
        ASSERT_TRUE(waitPlaying());
        icecast.stop();
        ASSERT_TRUE(waitFor([&] { return reports.ends + reports.failures.size() > 0; }, 20000));
        EXPECT_EQ(reports.ends, 1);
    }
    ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    // The test does not start the source a second time, so it has to wait until the mount is back
    // before a player can connect.
    ASSERT_TRUE(icecast.waitUntilLive(QStringLiteral("/live.mp3")));
    // Long enough for the buffered second of sound to run out before the first attempt gives up.
    auto player = makePlayer({.audioDevice = {}, .networkTimeoutSeconds = 4, .networkRetries = 1});
    player->start(icecast.url(QStringLiteral("/live.mp3")), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying());
    icecast.freeze();
    ASSERT_TRUE(waitFor([&] { return !reports.failures.isEmpty(); }, 30000));
    icecast.thaw();
    EXPECT_EQ(reports.stalls, 1);
    EXPECT_EQ(reports.ends, 0);
}

} // namespace
