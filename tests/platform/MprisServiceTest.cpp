/*
 * Checks the MPRIS service from the outside, over a private D-Bus, the way a desktop's media
 * controls would use it. Commands run as separate processes and travel over the bus to the service
 * and on to a RadioStore, whose streams are fakes that the test moves from state to state by hand.
 * What the store publishes goes back the same way and is read from the processes' output. Service
 * and test share one event loop, so it has to keep running during each call. Two further tests use
 * the service without playerctl: one for the limits of the published numbers and one for a missing
 * bus.
 */
#include "support/DBusMock.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include "platform/MprisService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <limits>

namespace {

using testsupport::waitFor;
using State = RadioPlaybackState;
using TimeControl = SystemStreamPlayer::TimeControl;

RadioStation station(const QString &name, const QString &url)
{
    RadioStation s;
    s.name = name;
    s.streamURL = url;
    return s;
}

// Stores the stations in the temporary data directory. It has to run before a RadioStore is built,
// which then finds them there.
void writeLibrary(const testsupport::TempXdg &xdg, const QList<RadioStation> &stations)
{
    QDir().mkpath(xdg.appDataDir());
    QFile file(xdg.appDataDir() + QStringLiteral("/Stations.json"));
    QJsonArray array;
    for (const RadioStation &s : stations)
        array.append(s.toJson());
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(array).toJson());
}

// The store's media controls on a private bus, driven by playerctl; the streams go to fake system players.
class MprisWithPlayerctl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        writeLibrary(xdg,
            {station(QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:1/a.ogg")),
                station(QStringLiteral("Bravo"), QStringLiteral("http://127.0.0.1:1/b.ogg"))});
        RadioStore::Environment environment = world.environment();
        // Hands the service the private bus by address, so the test neither shows up on the user's
        // session bus nor sees players that run there.
        environment.mediaControls = platform::MprisService::factory(bus.address());
        store = std::make_unique<RadioStore>(environment);
    }

    // Runs before any member is destroyed, while the store and the fake players still exist.
    void TearDown() override { world.settle(); }

    // Runs playerctl against the store while the event loop answers its calls.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // playerctl finds its bus through this variable, which leads it to the same private bus as
        // the store.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process.setProcessEnvironment(environment);
        process.start(
            QStringLiteral("playerctl"), QStringList {QStringLiteral("-p"), QStringLiteral("quillbrassa")} + arguments);
        // The process is polled while the event loop runs. QProcess::waitForFinished() would block
        // the very loop that has to answer playerctl, and each would wait for the other until the
        // time-out.
        EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
            << arguments.join(' ').toStdString();
        // Commands reach the store from the event loop once answered.
        testsupport::spin(50);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Gives an empty string when the key is not published, which is how the test sees that a live
    // stream has no length.
    QString metadata(const QString &key) { return playerctl({QStringLiteral("metadata"), key}); }

    // Members are destroyed from last to first: the store goes before the fake world, the
    // directories and the bus that it uses.
    testsupport::PrivateBus bus;
    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld world;
    std::unique_ptr<RadioStore> store;
};

TEST_F(MprisWithPlayerctl, PlayerctlSeesAndDrivesAStation)
{
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
        GTEST_SKIP() << "no playerctl";
    // The private bus holds no other player, so the list is exactly this one name.
    EXPECT_EQ(playerctl({QStringLiteral("-l")}), QStringLiteral("quillbrassa"));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    // Before a track is known, the station's name fills the title, the artist and the album.
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                  QStringLiteral("{{title}}|{{artist}}|{{album}}")}),
        QStringLiteral("Alpha|Alpha|Alpha"));

    // A follower hears every change of the status through PropertiesChanged.
    QProcess follower;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    follower.setProcessEnvironment(environment);
    follower.start(QStringLiteral("playerctl"),
        {QStringLiteral("-p"), QStringLiteral("quillbrassa"), QStringLiteral("status"), QStringLiteral("--follow")});
    ASSERT_TRUE(follower.waitForStarted());
    QByteArray followed;
    // The text is collected because each read empties the pipe. Seeing "Stopped" also proves that
    // the follower is listening before the first change, which it could miss otherwise.
    ASSERT_TRUE(waitFor([&] { return (followed += follower.readAllStandardOutput()).contains("Stopped"); }));

    playerctl({QStringLiteral("play-pause")});
    // The command only starts the connection. The fake player reports nothing by itself, so the
    // test has to announce Playing.
    ASSERT_EQ(store->state(), State::connecting());
    ASSERT_TRUE(world.latest());
    world.latest()->reportTimeControl(TimeControl::Playing);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor([&] { return (followed += follower.readAllStandardOutput()).contains("Playing"); }));

    world.latest()->reportMetadata({QStringLiteral("Kate Bush - Wow")});
    // The artwork is fetched asynchronously, and its URL is published only after it has arrived.
    ASSERT_TRUE(waitFor([&] { return !store->currentArtwork().isNull(); }));
    // The stream's single text is split at the dash into artist and title, and the station's name
    // moves to the album.
    EXPECT_EQ(metadata(QStringLiteral("xesam:title")), QStringLiteral("Wow"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:artist")), QStringLiteral("Kate Bush"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:album")), QStringLiteral("Alpha"));
    const QUrl art(metadata(QStringLiteral("mpris:artUrl")));
    // The artwork has to be a file that exists, since other programs on the bus will open it
    // themselves.
    EXPECT_TRUE(art.isLocalFile() && QFileInfo::exists(art.toLocalFile())) << art.toString().toStdString();
    const QString track = metadata(QStringLiteral("mpris:trackid"));
    EXPECT_TRUE(track.contains(QLatin1String("/org/quillbrassa/track/"))) << track.toStdString();
    EXPECT_EQ(metadata(QStringLiteral("mpris:length")), QString()) << "a live stream has no length";

    playerctl({QStringLiteral("next")});
    EXPECT_EQ(store->current()->name, QStringLiteral("Bravo"));
    playerctl({QStringLiteral("previous")});
    EXPECT_EQ(store->current()->name, QStringLiteral("Alpha"));
    playerctl({QStringLiteral("play")});
    EXPECT_EQ(store->state(), State::connecting()) << "play while connecting does nothing";
    // Play-pause, next and previous each made a player. The play command during connecting made
    // none, or there would be four.
    EXPECT_EQ(world.made.size(), 3);
    playerctl({QStringLiteral("pause")});
    EXPECT_EQ(store->state(), State::paused());
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    EXPECT_TRUE(waitFor([&] { return (followed += follower.readAllStandardOutput()).contains("Paused"); }));

    playerctl({QStringLiteral("volume"), QStringLiteral("0.4")});
    EXPECT_DOUBLE_EQ(store->volume(), 0.4);
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).toDouble(), 0.4);
    // With --follow the process runs until it is stopped.
    follower.kill();
    follower.waitForFinished();

    int raised = 0;
    store->setRaiseHandler([&] { ++raised; });
    QProcess raise;
    raise.setProcessEnvironment(environment);
    raise.start(QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"),
            QStringLiteral("--dest=org.mpris.MediaPlayer2.quillbrassa"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Raise")});
    ASSERT_TRUE(waitFor([&] { return raise.state() == QProcess::NotRunning; }));
    // Waited for separately, because the reply to the call may arrive before the store has run the
    // handler.
    EXPECT_TRUE(waitFor([&] { return raised == 1; }));
}

TEST_F(MprisWithPlayerctl, PlayerctlReadsAndMovesThePositionOfAnEpisode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
        GTEST_SKIP() << "no playerctl";
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Abels tårn");
    episode.title = QStringLiteral("Episode 12");
    episode.audioURL = QStringLiteral("http://127.0.0.1:1/ep12.mp3");
    episode.durationSeconds = 600;
    store->playEpisode(episode);
    // Sought before playback starts, so the position published with Playing is already 125
    // seconds.
    store->seekEpisode(125);
    world.latest()->reportTimeControl(TimeControl::Playing);

    EXPECT_EQ(metadata(QStringLiteral("xesam:title")), QStringLiteral("Episode 12"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:artist")), QStringLiteral("Abels tårn"));
    // MPRIS counts in microseconds, so 600 seconds become 600000000.
    EXPECT_EQ(metadata(QStringLiteral("mpris:length")), QStringLiteral("600000000"));
    const double position = playerctl({QStringLiteral("position")}).toDouble();
    EXPECT_GE(position, 125.0);
    EXPECT_LT(position, 130.0) << "the position moves on from the last one published";

    struct Step
    {
        QStringList command;
        double expected;
    };
    // Each step starts where the one before it ended. 42 is taken as given, but "10+" moves on by
    // 30 to 72 and "5-" goes back by 15 to 57: a relative move gives only the direction and the
    // store's own skip lengths apply. Next and previous use the same lengths, 57 to 87 and back to
    // 72.
    const Step steps[] = {
        {{QStringLiteral("position"), QStringLiteral("42")}, 42},
        {{QStringLiteral("position"), QStringLiteral("10+")}, 72},
        {{QStringLiteral("position"), QStringLiteral("5-")}, 57}, {{QStringLiteral("next")}, 87},
        {{QStringLiteral("previous")}, 72},
        {{QStringLiteral("position"), QStringLiteral("900")}, 72}, // past the end: ignored
    };
    for (const Step &step : steps) {
        playerctl(step.command);
        EXPECT_EQ(store->episodeElapsed(), step.expected) << step.command.join(' ').toStdString();
        // For the ignored target of 900 the last seek is still the earlier 72, so nothing past the
        // end of the 600 seconds reached the player.
        EXPECT_EQ(world.latest()->seeks.last(), step.expected);
        // The saved position follows each move, so the episode would resume at the right place.
        EXPECT_EQ(store->episodePositions().value(episode.id()), step.expected);
    }
    // The published position runs on with the clock while playerctl starts, hence the tolerance of
    // two seconds.
    EXPECT_NEAR(playerctl({QStringLiteral("position")}).toDouble(), 72.0, 2.0);
}

// A feed may give any length, "inf" and 1e30 seconds included; what reaches the bus is a length in whole
// microseconds that fits, or none, and a position that is never negative.
TEST(MprisLength, OnlyALengthThatFitsInMicrosecondsIsPublished)
{
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    platform::MprisService service(bus.address());
    ASSERT_TRUE(service.isRegistered());
    // A second connection reads the properties as another program would. Its name has to be unique
    // in the process and is used again to close it.
    QDBusConnection reader = QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-length-reader"));
    const auto property = [&](const QString &name) {
        QDBusMessage get
            = QDBusMessage::createMethodCall(platform::MprisService::serviceName, platform::MprisService::objectPath,
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << name;
        // Asynchronous because the service answers from this same thread; a blocking call would
        // keep it from ever replying.
        QDBusPendingCall pending = reader.asyncCall(get);
        waitFor([&] { return pending.isFinished(); });
        return pending.reply().arguments().value(0).value<QDBusVariant>().variant();
    };

    // 0.25 seconds is a whole 250000 microseconds and is published. Infinity, NaN, 1e30 and a
    // negative length have no usable value, so the key is left out instead of being set to zero.
    const struct
    {
        double duration;
        std::optional<qlonglong> length;
    } cases[] = {
        {600.0, 600000000},
        {0.25, 250000},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {1e30, std::nullopt},
        {-5.0, std::nullopt},
    };
    for (const auto &c : cases) {
        NowPlayingInfo info;
        info.hasItem = true;
        info.trackKey = QStringLiteral("episode");
        info.title = QStringLiteral("Episode");
        info.isLiveStream = false;
        // In microseconds this is 1e36, far beyond 64 bits, so a plain conversion could turn the
        // position negative.
        info.elapsedSeconds = 1e30;
        info.durationSeconds = c.duration;
        service.publish(info);
        // A nested map arrives still packed as a D-Bus argument, and qdbus_cast unpacks it.
        const QVariantMap metadata = qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")));
        // Shows that the metadata itself did arrive. Without this, a failed read would look like a
        // length rightly left out.
        ASSERT_TRUE(metadata.contains(QStringLiteral("mpris:trackid"))) << c.duration;
        const QVariant length = metadata.value(QStringLiteral("mpris:length"));
        EXPECT_EQ(length.isValid(), c.length.has_value()) << c.duration;
        if (c.length) {
            EXPECT_EQ(length.toLongLong(), *c.length) << c.duration;
        }
        EXPECT_GE(property(QStringLiteral("Position")).toLongLong(), 0) << c.duration;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-length-reader"));
}

TEST(MprisWithoutBus, TheStoreStartsAndPlaysWithoutASessionBus)
{
    testsupport::TempXdg xdg;
    writeLibrary(xdg, {station(QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:1/a.ogg"))});
    testsupport::PlaybackWorld world;
    RadioStore::Environment environment = world.environment();
    platform::MprisService *service = nullptr;
    // The store owns the service and the test keeps a plain pointer to look at it, valid for as
    // long as the store lives.
    environment.mediaControls = [&service] {
        auto mpris = std::make_unique<platform::MprisService>(QStringLiteral("unix:path=/nonexistent/bus"));
        service = mpris.get();
        return std::unique_ptr<MediaControls>(std::move(mpris));
    };
    RadioStore store(environment);
    // The store calls the factory while it is being built, so the pointer is set by now.
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->isRegistered());
    store.togglePlay();
    // With no bus the service just stays unregistered, and the store goes on to connect as usual.
    EXPECT_EQ(store.state(), State::connecting());
}

} // namespace
