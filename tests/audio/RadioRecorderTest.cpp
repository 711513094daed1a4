/*
 * Records streams from a local HTTP server into a temporary music folder and compares the files,
 * byte counts and status texts with what was served. Most tests register a route, start the
 * recorder on it, wait until it stops by itself or stop it, and then inspect the folder. The
 * fixture gives each test its own server, home directory and recorder. The last tests need no
 * server and check the file names, extensions and read-outs directly.
 */
#include "audio/RadioRecorder.h"
#include "base/QueryURL.h"
#include "engine/RadioBrowserClient.h"
#include "platform/Workspace.h"
#include "support/FakeWorkspace.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;

namespace {

// The i / 251 term shifts the pattern as it goes, so it does not simply repeat every 256 bytes:
// byte 0 is 0 but byte 256 is 1793 & 0xFF = 1. A lost, doubled or swapped block therefore shows up
// in a comparison.
QByteArray audioBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing recording fails the comparison with
// non-empty served bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RadioRecorderTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: the folder is derived from the
    // temporary home, and the recorder goes away before the server and the directories it uses.
    testsupport::TempXdg xdg;
    TestHttpServer server;
    QString folder = xdg.musicDir() + QStringLiteral("/Quillbrassa Recordings");
    // The resolver is what lets a playlist address lead to its stream; a recorder can also be
    // built without one, as the blocked-folder test does.
    RadioRecorder recorder {folder, &RadioBrowserClient::resolvePlaylistURLIfNeeded};

    QStringList recordings() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // Only for responses that end or fail by themselves; an endless stream would run into the 10 s
    // limit. A failed ASSERT leaves just this helper, so the calling test goes on to its own
    // checks.
    void recordUntilDone(const QString &path, const QString &codec = QStringLiteral("MP3"))
    {
        // The slash, colon and question mark are there to be replaced in the file name.
        recorder.start(server.url(path), QStringLiteral("Radio X/Y"), codec, QStringLiteral("A: B?"));
        ASSERT_TRUE(waitFor([&] { return !recorder.isRecording(); }, 10000));
    }
};

TEST_F(RadioRecorderTest, WritesTheServedBytesUnchangedWithoutAskingForMetadata)
{
    const QByteArray served = audioBytes(300000);
    Response response = Response::ok(served, "audio/mpeg");
    // 300000 bytes in pieces of 7000 arrive as 43 separate chunks, so the file has to be put
    // together from many reads.
    response.chunkSize = 7000;
    response.chunkDelayMs = 2;
    server.route(QStringLiteral("/live.mp3"), response);

    recordUntilDone(QStringLiteral("/live.mp3"));
    ASSERT_EQ(recordings().size(), 1);
    const QString path = QDir(folder).filePath(recordings().first());
    EXPECT_EQ(readFile(path), served);
    EXPECT_EQ(recorder.bytesRecorded(), served.size());
    EXPECT_EQ(recorder.lastSavedURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(recorder.statusMessage(), recordings().first());
    EXPECT_TRUE(recorder.statusMessage().startsWith(QStringLiteral("Radio X-Y \u2014 A- B- (")));

    const auto request = server.requests().value(0);
    // A server that is asked for metadata mixes title blocks into the audio, and these would end
    // up in the file.
    EXPECT_FALSE(request.hasHeader("Icy-MetaData"));
    EXPECT_EQ(request.header("User-Agent"), "Quillbrassa/2.3 (Linux)");
}

// The size read-out rounds as the C library does: 2.5 KB reads 2 KB, not 3.
TEST_F(RadioRecorderTest, SizeTextOfWhatArrivedInKilobytesThenMegabytes)
{
    // 2560 / 1024 = 2.5 and 3584 / 1024 = 3.5 both go to the even neighbour. One byte short of a
    // megabyte is still shown in KB, where it rounds up to 1024.
    const struct
    {
        int bytes;
        const char *text;
    } cases[] = {{2560, "2 KB"}, {3584, "4 KB"}, {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1153434, "1.1 MB"}};
    for (const auto &c : cases) {
        server.route(QStringLiteral("/sized"), Response::ok(audioBytes(c.bytes), "audio/mpeg"));
        recordUntilDone(QStringLiteral("/sized"));
        // The same recorder serves each case, so this also shows that the count starts again from
        // zero with each recording.
        EXPECT_EQ(recorder.bytesRecorded(), c.bytes);
        EXPECT_EQ(recorder.formattedSize(), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST_F(RadioRecorderTest, StoppingAnEndlessStreamKeepsWhatArrived)
{
    Response endless;
    // The source hands out another 4096 bytes on each call, so only stop() can end this recording.
    // The wait below is over after five such blocks.
    endless.source = [](qint64) { return QByteArray(4096, 'x'); };
    endless.chunkDelayMs = 5;
    server.route(QStringLiteral("/endless"), endless);
    recorder.start(server.url(QStringLiteral("/endless")), QStringLiteral("Endless"), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return recorder.bytesRecorded() > 20000; }));
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    // Holds right after stop(): the counted bytes must have reached the file by then, with none
    // left in a buffer.
    EXPECT_EQ(QFileInfo(recorder.lastSavedURL().toLocalFile()).size(), recorder.bytesRecorded());
    EXPECT_TRUE(server.waitForNoConnections());
}

TEST_F(RadioRecorderTest, AnErrorAnswerIsNotARecording)
{
    // The answer has a body, so a recorder that ignored the status code would leave a file behind.
    server.route(QStringLiteral("/gone"), Response::status(404, "<html>not here</html>"));
    recordUntilDone(QStringLiteral("/gone"));
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(recorder.statusMessage(), RadioRecorder::failedText);
    EXPECT_TRUE(recorder.lastSavedURL().isEmpty());
}

TEST_F(RadioRecorderTest, ARedirectRecordsTheStreamItLeadsToAndALoopIsAnError)
{
    const QByteArray served = audioBytes(5000);
    server.route(QStringLiteral("/real.mp3"), Response::ok(served, "audio/mpeg"));
    for (const int code : {301, 302, 307}) {
        Response moved = Response::redirect(code, "/real.mp3");
        // The redirect carries a body of its own, which must not get into the recording.
        moved.body = "<html>moved</html>";
        server.route(QStringLiteral("/moved"), moved);
        recordUntilDone(QStringLiteral("/moved"));
        EXPECT_EQ(readFile(recorder.lastSavedURL().toLocalFile()), served) << code;
        EXPECT_EQ(recorder.statusMessage(), QFileInfo(recorder.lastSavedURL().toLocalFile()).fileName()) << code;
        // Removed so that the next code starts with an empty folder, and so that the check after
        // the loop sees only what the redirect loop left.
        QFile::remove(recorder.lastSavedURL().toLocalFile());
    }

    server.route(QStringLiteral("/loop"), Response::redirect(302, "/loop"));
    recordUntilDone(QStringLiteral("/loop"));
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(recorder.statusMessage(), RadioRecorder::failedText);
}

TEST_F(RadioRecorderTest, AnEmptyRecordingIsDeletedAndTheLastKeptOneStays)
{
    server.route(QStringLiteral("/ok"), Response::ok("some audio", "audio/mpeg"));
    recordUntilDone(QStringLiteral("/ok"));
    const QUrl kept = recorder.lastSavedURL();
    ASSERT_FALSE(kept.isEmpty());

    Response silent;
    silent.neverAnswer = true;
    server.route(QStringLiteral("/silent"), silent);
    recorder.start(server.url(QStringLiteral("/silent")), QStringLiteral("Silent"), QString(), QString());
    // Stopping only after the request has arrived makes sure that a connection is open and
    // waiting, with no byte received.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QStringLiteral("/silent")) == 1; }));
    recorder.stop();
    EXPECT_EQ(recordings().size(), 1);
    // The discarded recording must not replace the address of the last one that was kept.
    EXPECT_EQ(recorder.lastSavedURL(), kept);
}

TEST_F(RadioRecorderTest, ANameTakenWithinTheSameSecondGetsANumber)
{
    server.route(QStringLiteral("/a.mp3"), Response::ok("new", "audio/mpeg"));
    // The test puts a file there before the recorder has had a reason to create the folder.
    QDir().mkpath(folder);
    bool numbered = false;
    // The name carries the time to the second; try again if the clock ticks between the two steps.
    for (int attempt = 0; attempt < 5 && !numbered; ++attempt) {
        // Must be given the same station and title as recordUntilDone uses, or the names could not
        // collide.
        const QString taken
            = RadioRecorder::makeFilename(QStringLiteral("Radio X/Y"), QStringLiteral("A: B?"), QStringLiteral("mp3"));
        QFile earlier(QDir(folder).filePath(taken));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        recordUntilDone(QStringLiteral("/a.mp3"));
        // Drops the four characters of ".mp3" and puts the number between the closing bracket of
        // the time and the extension.
        const QString expected = taken.left(taken.size() - 4) + QStringLiteral(" (2).mp3");
        numbered = recorder.statusMessage() == expected;
        // Checked on each attempt, whether or not the names collided: an existing file is never
        // overwritten.
        EXPECT_EQ(readFile(earlier.fileName()), "earlier");
    }
    EXPECT_TRUE(numbered);
    EXPECT_EQ(readFile(recorder.lastSavedURL().toLocalFile()), "new");
}

TEST_F(RadioRecorderTest, APlaylistAddressRecordsTheStreamItNames)
{
    const QByteArray served = audioBytes(5000);
    server.route(QStringLiteral("/stream.aac"), Response::ok(served, "audio/aac"));
    server.route(QStringLiteral("/listen.pls"),
        Response::ok("[playlist]\nFile1=" + server.url(QStringLiteral("/stream.aac")).toEncoded() + "\n"));
    recorder.start(server.url(QStringLiteral("/listen.pls")), QStringLiteral("Playlist FM"), QString(), QString());
    // Already true while the playlist has yet to be fetched, so the wait below cannot end before
    // the stream is recorded.
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(waitFor([&] { return !recorder.isRecording(); }, 10000));
    ASSERT_EQ(recordings().size(), 1);
    // With no codec given, a .pls address alone would yield mp3, so this ending has to come from
    // the stream found through the playlist.
    EXPECT_TRUE(recordings().first().endsWith(QStringLiteral(".aac")));
    EXPECT_EQ(readFile(QDir(folder).filePath(recordings().first())), served);
}

TEST_F(RadioRecorderTest, AWriteErrorStopsTheRecordingWithTheErrorText)
{
    // Writing past the file size limit raises this signal, which by default ends the process. Once
    // it is ignored, the write fails with an error that the recorder can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit {65536, 65536};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Response big = Response::ok(audioBytes(400000), "audio/mpeg");
    big.chunkSize = 16384;
    big.chunkDelayMs = 2;
    server.route(QStringLiteral("/big"), big);
    recordUntilDone(QStringLiteral("/big"));
    EXPECT_EQ(recorder.statusMessage(), RadioRecorder::failedText);
    // Only bytes that were really written count. Unlike after an error answer, the part before the
    // failure stays on disk, and its size matches the count.
    EXPECT_LE(recorder.bytesRecorded(), 65536);
    ASSERT_EQ(recordings().size(), 1);
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(recordings().first())).size(), recorder.bytesRecorded());
}

TEST_F(RadioRecorderTest, AFolderThatCannotBeMadeIsReported)
{
    // A plain file where a directory is needed makes creating "/sub" fail whatever the user's
    // permissions are.
    QFile blocker(xdg.home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    RadioRecorder blocked(blocker.fileName() + QStringLiteral("/sub"));
    blocked.start(server.url(QStringLiteral("/x")), QStringLiteral("X"), QString(), QString());
    EXPECT_FALSE(blocked.isRecording());
    EXPECT_EQ(blocked.statusMessage(), QStringLiteral("Kunne ikke opprette opptaksmappen."));
    // The folder is tried before the network, so a failure there sends no request.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RadioRecorderTest, ToggleNeedsAPlayableStation)
{
    recorder.toggleRecording(std::nullopt, QString());
    recorder.toggleRecording(
        RecordingSource {QStringLiteral("Bad"), net::webURL(QStringLiteral("ftp://example.org/x")), QString()},
        QString());
    EXPECT_FALSE(recorder.isRecording());
    // Null rather than merely empty: neither call has set a message, not even one about a failure.
    EXPECT_TRUE(recorder.statusMessage().isNull());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RadioRecorderTest, RevealShowsTheLastRecordingOrElseTheFolder)
{
    testsupport::FakeWorkspace workspace;
    recorder.revealRecordingsInFinder();
    EXPECT_EQ(workspace.opened, QList<QUrl> {QUrl::fromLocalFile(folder)});
    // Nothing has been recorded yet, so revealing has to create the folder before opening it.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    server.route(QStringLiteral("/ok"), Response::ok("bytes", "audio/mpeg"));
    recordUntilDone(QStringLiteral("/ok"));
    recorder.revealRecordingsInFinder();
    EXPECT_EQ(workspace.revealed, QStringList {recorder.lastSavedURL().toLocalFile()});

    // The recorder still remembers this path. With the file gone it must fall back to opening the
    // folder, hence a second entry in opened.
    QFile::remove(recorder.lastSavedURL().toLocalFile());
    recorder.revealRecordingsInFinder();
    EXPECT_EQ(workspace.opened.size(), 2);
}

TEST(RadioRecorderNames, FileNamesAndExtensions)
{
    const QString name
        = RadioRecorder::makeFilename(QStringLiteral("Radio X/Y"), QStringLiteral("A: B?"), QStringLiteral("mp3"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("Radio X-Y \u2014 A- B- (")));
    EXPECT_TRUE(name.endsWith(QStringLiteral(").mp3")));
    // The time varies but its width does not, so comparing with the pattern's length needs no
    // fixed clock.
    EXPECT_EQ(name.size(), QStringLiteral("Radio X-Y \u2014 A- B- (yyyy-MM-dd HH-mm-ss).mp3").size());

    const QString blank
        = RadioRecorder::makeFilename(QStringLiteral("FM"), QStringLiteral("   "), QStringLiteral("aac"));
    EXPECT_FALSE(blank.contains(QStringLiteral("\u2014")));
    EXPECT_TRUE(blank.startsWith(QStringLiteral("FM (")));
    // Each slash gets its own hyphen; neighbours are not merged into one.
    EXPECT_EQ(RadioRecorder::makeFilename(QStringLiteral("a//b"), QString(), QStringLiteral("mp3")).left(4),
        QStringLiteral("a--b"));

    // The part before the extension is limited to 110 characters. A long station name pushes the
    // time out completely, but the extension survives.
    const QString longName
        = RadioRecorder::makeFilename(QString(200, QLatin1Char('n')), QString(), QStringLiteral("ogg"));
    EXPECT_EQ(longName, QString(110, QLatin1Char('n')) + QStringLiteral(".ogg"));
    // Each guitar takes two QChars. The limit counts whole characters, 60 + 50 = 110; counted in
    // QChars it would leave 25 guitars.
    const QString emoji = QString(60, QChar(0x00E5)) + QStringLiteral("\U0001F3B8").repeated(60);
    const QString cut = RadioRecorder::makeFilename(emoji, QString(), QStringLiteral("mp3"));
    EXPECT_EQ(cut, QString(60, QChar(0x00E5)) + QStringLiteral("\U0001F3B8").repeated(50) + QStringLiteral(".mp3"));

    // A known codec decides first, then the ending of the address, then mp3. FLAC as a codec does
    // not decide, so a.aac wins there. The ending is matched without regard to case or query.
    const struct
    {
        const char *codec;
        const char *url;
        const char *ext;
    } cases[] = {
        {"AAC+", "http://x/live", "aac"},
        {"MP3", "http://x/live", "mp3"},
        {"OGG", "http://x/live", "ogg"},
        {"Opus", "http://x/live", "ogg"},
        {"", "http://x/a.flac", "flac"},
        {"FLAC", "http://x/a.aac", "aac"},
        {"MPEG", "http://x/live", "mp3"},
        {"", "http://x/list.pls", "mp3"},
        {"", "http://x/a.OGG?q=1", "ogg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RadioRecorder::fileExtension(QString::fromUtf8(c.codec), QUrl(QString::fromUtf8(c.url))),
            QString::fromUtf8(c.ext))
            << c.codec << " " << c.url;
}

TEST(RadioRecorderNames, ClockAndSizeTexts)
{
    testsupport::TempXdg xdg;
    RadioRecorder recorder(xdg.musicDir());
    EXPECT_EQ(recorder.formattedElapsed(), QStringLiteral("00:00"));
    EXPECT_EQ(recorder.formattedSize(), QStringLiteral("0 KB"));
    EXPECT_EQ(RadioRecorder::recordingsDirectory(), xdg.home() + QStringLiteral("/Music/Quillbrassa Recordings"));
}

} // namespace
