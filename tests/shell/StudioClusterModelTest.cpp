/*
 * Exercises the view model behind the record, EQ, ambience and visualizer buttons directly, with
 * no window. The fixture joins a store, the model over it and a loopback server; a test changes
 * the store's station, recorder, studio or mixer and then reads the model's texts and flags.
 * Starting and stopping a recording shows at once, so those checks follow the call directly.
 * Bytes, clock ticks and a refused stream need the event loop and are awaited with waitFor. The
 * texts are Norwegian until a test calls setEnglish(true).
 */
#include "shell/studio/StudioClusterModel.h"
#include "RecordingStreams.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::TestHttpServer;
using testsupport::waitFor;

const QString usualHelp = QStringLiteral("Ta opp radiostrøm til ~/Music/Quillbrassa Recordings");
const QString usualHelpEnglish = QStringLiteral("Record live radio stream to ~/Music/Quillbrassa Recordings");

// A store and the cluster over it, with a loopback server for the streams to record.
class StudioCluster : public ::testing::Test
{
protected:
    StudioCluster()
    {
        shelltest::routeRecordingStreams(server);
        model.setStore(&store);
    }

    // Some tests end with a recording still running. It is stopped here, while the server and the
    // temporary folders still exist, and the world settles before the members are destroyed.
    void TearDown() override
    {
        store.recorder()->stop();
        world.settle();
    }

    void onAir(const QString &path)
    {
        RadioStoreTestAccess::onAir(store, statefiles::station(QStringLiteral("Kanal"), server.url(path).toString()),
            std::nullopt, std::nullopt);
    }

    // The order of these members matters. The store is built from the world's environment, so the
    // world must come before it, and the model comes last so that it is destroyed before the store
    // it points to. The temporary folders outlive them all.
    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld world;
    TestHttpServer server;
    RadioStore store {world.environment()};
    StudioClusterModel model;
};

TEST_F(StudioCluster, RecordButtonIsEnabledOnlyForAStation)
{
    PodcastEpisode episode;
    episode.title = QStringLiteral("Episode");
    episode.audioURL = QStringLiteral("http://127.0.0.1:1/ep.mp3");

    RadioStoreTestAccess::onAir(store, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(model.recordEnabled()) << "nothing current";
    EXPECT_EQ(model.recordText(), "REC");
    onAir(QStringLiteral("/live.mp3"));
    EXPECT_TRUE(model.recordEnabled()) << "a station";
    RadioStoreTestAccess::setEpisode(store, episode);
    EXPECT_FALSE(model.recordEnabled()) << "an episode";

    // A recording goes on when an episode starts, but cannot be stopped from there.
    onAir(QStringLiteral("/live.mp3"));
    store.toggleRecording();
    ASSERT_TRUE(model.recording());
    RadioStoreTestAccess::setEpisode(store, episode);
    EXPECT_FALSE(model.recordEnabled());
    EXPECT_TRUE(model.recording());
    EXPECT_EQ(model.recordText(), "00:00");
    EXPECT_FALSE(model.revealShown());
    // The clock has to keep ticking while the episode is current. One second of recording must
    // pass first, hence the longer limit of 3000 ms.
    ASSERT_TRUE(waitFor([&] { return model.recordText() == "00:01"; }, 3000));

    // The full truth table of the static overload. The last row decides the mixed case: with both
    // a station and an episode the episode wins, and the button is disabled.
    const struct
    {
        bool station;
        bool episode;
        bool enabled;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, false}, {true, true, false}};
    for (const auto &c : cases)
        EXPECT_EQ(StudioClusterModel::recordEnabled(c.station, c.episode), c.enabled);
}

TEST_F(StudioCluster, HelpTextsInBothLanguages)
{
    EXPECT_EQ(model.recordHelp(), usualHelp);
    EXPECT_EQ(model.revealHelp(), "Vis siste opptak i filbehandleren");
    EXPECT_EQ(model.eqHelp(), "7-bånds EQ & vintage-filter");
    EXPECT_EQ(model.ambienceHelp(), "Ambience-mikser (regn, vinyl, peis, kafé, pub)");
    EXPECT_EQ(model.visualizerHelp(), "Vis/skjul sanntids visualizer (Spektrum / VU / Oscilloskop)");
    model.setEnglish(true);
    EXPECT_EQ(model.recordHelp(), usualHelpEnglish);
    EXPECT_EQ(model.revealHelp(), "Reveal last recording in the file manager");
    EXPECT_EQ(model.eqHelp(), "7-Band EQ & vintage filter");
    EXPECT_EQ(model.ambienceHelp(), "Ambience Mixer (rain, vinyl, fireplace, café, pub)");
    EXPECT_EQ(model.visualizerHelp(), "Toggle live visualizer (Spectrum / VU / Oscilloscope)");
    EXPECT_EQ(model.recordText(), "REC");

    onAir(QStringLiteral("/live.mp3"));
    store.toggleRecording();
    ASSERT_TRUE(waitFor([&] { return store.recorder()->bytesRecorded() >= 4096; }));
    // The expected size comes from the recorder itself, as the byte count at this moment is not
    // fixed. Nothing runs the event loop between the two reads, so both see the same count.
    EXPECT_EQ(model.recordHelp(), "Stop recording (" + store.recorder()->formattedSize() + ")");
    model.setEnglish(false);
    EXPECT_TRUE(model.recordHelp().startsWith("Stopp opptak (")) << model.recordHelp().toStdString();
    EXPECT_TRUE(model.recordHelp().endsWith(" KB)"));

    const QString home = QDir::homePath();
    EXPECT_EQ(StudioClusterModel::homeAbbreviated(home), "~");
    EXPECT_EQ(StudioClusterModel::homeAbbreviated(home + "/Musikk/Opptak"), "~/Musikk/Opptak");
    // The home path must match as a whole folder, not just as leading characters. With a home of
    // /tmp/h this path is /tmp/her/Music, which begins with the same letters but lies outside it
    // and stays as it is.
    EXPECT_EQ(StudioClusterModel::homeAbbreviated(home + "er/Music"), home + "er/Music");
    EXPECT_EQ(StudioClusterModel::homeAbbreviated("/srv/music"), "/srv/music");
}

// While a playlist is looked up the recording already runs, with nothing written yet; a press ends it.
TEST_F(StudioCluster, ASlowPlaylistRecordsFromThePress)
{
    onAir(QStringLiteral("/slow.pls"));
    store.toggleRecording();
    EXPECT_TRUE(model.recording());
    EXPECT_EQ(model.recordText(), "00:00");
    EXPECT_EQ(model.recordHelp(), "Stopp opptak (0 KB)");
    EXPECT_FALSE(model.revealShown());
    store.toggleRecording();
    EXPECT_FALSE(model.recording());
    EXPECT_EQ(model.recordText(), "REC");
    EXPECT_EQ(model.recordHelp(), usualHelp);
    EXPECT_FALSE(model.revealShown()) << "nothing was kept";
    // The lookup ends by itself and records nothing.
    EXPECT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
    // The request has been seen by now, so an absence of connections means that the lookup is
    // over, not that it has yet to begin.
    EXPECT_TRUE(server.waitForNoConnections());
    // Gives a late answer 50 ms to act, since a recording started by it would otherwise go
    // unnoticed by the two checks below.
    testsupport::spin(50);
    EXPECT_FALSE(model.recording());
    EXPECT_TRUE(QDir(xdg.musicDir() + "/Quillbrassa Recordings").entryList(QDir::Files).isEmpty());
}

// A recording that cannot start or breaks off says so in the record button's help, until the next start.
TEST_F(StudioCluster, RecordingErrorsShowInTheHelpUntilTheNextStart)
{
    QFile blocker(xdg.musicDir());
    // Opening a file does not create its parent folders, so the home folder has to exist before
    // the blocker can be written into it.
    ASSERT_TRUE(QDir().mkpath(xdg.home()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the Music folder would be";
    blocker.close();
    onAir(QStringLiteral("/live.mp3"));
    store.toggleRecording();
    EXPECT_FALSE(model.recording());
    // The failure is known as soon as toggleRecording returns, so no wait is needed. The error
    // takes the first line and the usual help follows on the next.
    EXPECT_EQ(model.recordHelp(), "Kunne ikke opprette opptaksmappen.\n" + usualHelp);
    model.setEnglish(true);
    // Only the usual help follows the language; the recorder's error stays in Norwegian.
    EXPECT_EQ(model.recordHelp(), "Kunne ikke opprette opptaksmappen.\n" + usualHelpEnglish);
    model.setEnglish(false);

    ASSERT_TRUE(blocker.remove());
    // With the blocker gone the folder can be made, so this start gets as far as the server. The
    // refusal arrives later, which is why the end of the recording is awaited.
    onAir(QStringLiteral("/gone.mp3"));
    store.toggleRecording();
    ASSERT_TRUE(waitFor([&] { return !model.recording(); }));
    EXPECT_EQ(model.recordHelp(), "Kunne ikke ta opp radiostrømmen.\n" + usualHelp);
    EXPECT_FALSE(model.revealShown());

    onAir(QStringLiteral("/live.mp3"));
    store.toggleRecording();
    EXPECT_EQ(model.recordHelp(), "Stopp opptak (0 KB)") << "the next start clears the error";
    // At least one byte must have arrived before the stop, or there would be no file to keep and
    // no reveal button to show.
    ASSERT_TRUE(waitFor([&] { return store.recorder()->bytesRecorded() > 0; }));
    store.toggleRecording();
    EXPECT_EQ(model.recordHelp(), usualHelp) << "a kept file's name is no error";
    EXPECT_TRUE(model.revealShown());
}

TEST_F(StudioCluster, LitButtons)
{
    // The EQ lights when it is enabled and either the preset is not flat or there is some drive. A
    // custom preset lights it even without drive, and a drive of 9 does nothing while the EQ is
    // off.
    const struct
    {
        bool enabled;
        EQPreset preset;
        float drive;
        bool lit;
    } eq[] = {{true, EQPreset::flat, 0, false}, {true, EQPreset::flat, 0.5f, true},
        {false, EQPreset::bassBoost, 0, false}, {true, EQPreset::custom, 0, true}, {false, EQPreset::flat, 9, false}};
    for (const auto &c : eq)
        EXPECT_EQ(StudioClusterModel::eqLit(c.enabled, c.preset, c.drive), c.lit) << rawValue(c.preset).toStdString();
    EXPECT_FALSE(model.eqLit());
    store.studio()->applyPreset(EQPreset::lateNight);
    EXPECT_TRUE(model.eqLit());
    store.studio()->setEqEnabled(false);
    EXPECT_FALSE(model.eqLit());

    AmbienceMixer &ambience = *store.ambience();
    ambience.setMasterVolume(0); // counts and lights all the same, without sound
    ambience.setIsMuted(true);
    // Two channels above the threshold, so the count reads "2" once the mixer is unmuted. While it
    // is muted the count is an empty string rather than "0".
    ambience.setRain(0.4);
    ambience.setCafe(0.3);
    EXPECT_FALSE(model.ambienceLit()) << "muted";
    EXPECT_EQ(model.ambienceCount(), QString());
    ambience.setIsMuted(false);
    EXPECT_TRUE(model.ambienceLit());
    EXPECT_EQ(model.ambienceCount(), "2");
    ambience.setRain(0);
    ambience.setCafe(0.01);
    EXPECT_FALSE(model.ambienceLit()) << "exactly 0.01 does not count";

    EXPECT_FALSE(model.visualizerLit());
    model.setShowVisualizer(true);
    EXPECT_TRUE(model.visualizerLit());
}

} // namespace
