#include "platform/GstStreamPlayer.h"
#include "support/MediaFiles.h"
#include "support/PulseSink.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <glib.h>

using platform::GstStreamPlayer;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;
using TimeControl = SystemStreamPlayer::TimeControl;

namespace {

// Everything one player reported, in order.
struct Reports
{
    QList<TimeControl> timeControl;
    QStringList titles;
    QStringList failures;
    int stalls = 0;
    int ends = 0;
    // Position when Playing was first reported.
    std::optional<double> positionAtFirstPlaying;

    void attach(SystemStreamPlayer *player)
    {
        QObject::connect(player, &SystemStreamPlayer::timeControlChanged, player, [this, player](TimeControl s) {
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
    TimeControl last() const { return timeControl.value(timeControl.size() - 1, TimeControl::Paused); }
};

class GstStreamPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sink.isValid())
            GTEST_SKIP() << "no PulseAudio server (start scripts/services)";
    }

    std::unique_ptr<GstStreamPlayer> makePlayer(GstStreamPlayer::Options options = {})
    {
        options.audioDevice = sink.name();
        auto player = std::make_unique<GstStreamPlayer>(options);
        reports.attach(player.get());
        return player;
    }

    // Serves `bytes` as a seekable file at `path`.
    void serveFile(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
    {
        server.setHandler([path, bytes, contentType](const TestHttpServer::Request &request) {
            if (request.path != path)
                return Response::status(404, "not found");
            return testsupport::rangedFile(request, bytes, contentType);
        });
    }

    bool waitPlaying(int timeoutMs = 20000)
    {
        return waitFor([&] { return reports.last() == TimeControl::Playing; }, timeoutMs);
    }

    testsupport::PulseSink sink;
    TestHttpServer server;
    Reports reports;
};

struct FileCase
{
    const char *name;
    QByteArray (*make)(double, const QList<std::pair<QString, QString>> &);
    const char *path;
    const char *contentType;
};

class GstStreamPlayerFiles : public GstStreamPlayerTest, public ::testing::WithParamInterface<FileCase>
{
};

QByteArray mp3File(double seconds, const QList<std::pair<QString, QString>> &metadata)
{
    return testsupport::mp3Tone(seconds, metadata);
}

TEST_P(GstStreamPlayerFiles, PlaysToTheEndWithTagsDurationAndNoUserAgentOfOurs)
{
    const FileCase &c = GetParam();
    const QByteArray bytes = c.make(3.0,
        {{QStringLiteral("artist"), QStringLiteral("Den Blå")}, {QStringLiteral("title"), QStringLiteral("Sang")}});
    ASSERT_FALSE(bytes.isEmpty());
    serveFile(QString::fromLatin1(c.path), bytes, c.contentType);

    auto player = makePlayer();
    player->start(server.url(QString::fromLatin1(c.path)), 1.0f, 0.0);
    ASSERT_TRUE(waitPlaying()) << reports.failures.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(reports.timeControl.value(0), TimeControl::Waiting);
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), 3.0, 0.15);

    const QList<QJsonObject> inputs = sink.sinkInputs();
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0][QLatin1String("properties")][QLatin1String("application.name")].toString(),
        QStringLiteral("Quillbrassa"));

    ASSERT_TRUE(waitFor([&] { return reports.ends == 1; }, 15000));
    EXPECT_EQ(reports.last(), TimeControl::Paused);
    EXPECT_EQ(player->timeControl(), TimeControl::Paused);
    EXPECT_EQ(reports.titles, QStringList {QStringLiteral("Den Blå - Sang")});
    EXPECT_TRUE(reports.failures.isEmpty());
    EXPECT_EQ(reports.stalls, 0);

    const QList<TestHttpServer::Request> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    for (const auto &request : requests)
        EXPECT_FALSE(request.header("User-Agent").contains("Quillbrassa")) << request.header("User-Agent").data();
}

INSTANTIATE_TEST_SUITE_P(Formats, GstStreamPlayerFiles,
    ::testing::Values(FileCase {"Mp3", &mp3File, "/episode.mp3", "audio/mpeg"},
        FileCase {"OggOpus", &testsupport::opusTone, "/live.opus", "audio/ogg"},
        FileCase {"Flac", &testsupport::flacTone, "/live.flac", "audio/flac"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
