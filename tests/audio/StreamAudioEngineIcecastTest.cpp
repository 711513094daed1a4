/*
 * Runs StreamAudioEngine against a real Icecast server with a generated source and judges it by
 * its events and by the sound it produces. The first test plays into a null sink, records the
 * sink's monitor and looks for the source tone; the second captures the output in memory and cuts
 * the source off. Both wait for the playing event before they disturb the stream, so that what
 * follows happens in mid-playback.
 */
#include "AudioFixtures.h"
#include "support/CapturingAudioOutput.h"
#include "support/IcecastFixture.h"
#include "support/NullSink.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using fixtures::EngineEvents;
using testsupport::IcecastServer;
using testsupport::NullSink;
using testsupport::waitFor;

namespace {

const QList<float> flat(7, 0.0f);

// A live Icecast mount through the decoder into the desktop's sound server, heard at the sink's monitor.
TEST(StreamEngineWithIcecast, PlaysTheSourceToneIntoTheSoundServerAndReportsItsTitles)
{
    // Skipped rather than failed, since a machine without a sound server says nothing about the
    // engine.
    if (!NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    IcecastServer::Source source(QStringLiteral("/tone.mp3"), IcecastServer::Codec::Mp3, "First - Title");
    source.toneHz = 660;
    ASSERT_TRUE(icecast.startSource(source)) << icecast.errorString().toStdString();

    NullSink sink(QStringLiteral("qb_decoder_icecast"));
    ASSERT_TRUE(sink.isValid());
    sink.startRecording();
    StreamAudioEngine engine;
    EngineEvents events;
    events.attach(engine);
    engine.start(icecast.url(QStringLiteral("/tone.mp3")), 0.8f, true, flat, 0);
    ASSERT_TRUE(waitFor([&] { return events.playing == 1; }, 20000));
    ASSERT_TRUE(waitFor([&] { return events.titles.contains(QStringLiteral("First - Title")); }, 10000));

    // Changed while the stream plays, so the new title has to arrive over the connection that is
    // already open.
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/tone.mp3"), "Second - Song"));
    EXPECT_TRUE(waitFor([&] { return events.titles.contains(QStringLiteral("Second - Song")); }, 15000));
    testsupport::spin(3000); // the null sink stalls about a second when a stream starts
    const std::vector<float> heard = sink.stopRecording();
    engine.stop();

    const std::size_t frames = heard.size() / 2;
    // More than one second at 48 kHz, which leaves several half-second windows to choose from.
    ASSERT_GT(frames, std::size_t(48000));
    // The clearest half second: a machine under load may starve the output now and then.
    std::size_t best = 0;
    double bestAmplitude = 0;
    // Windows of 0.5 s that move on by 0.1 s. Adding to from, rather than subtracting from the
    // unsigned frames, keeps the test valid for short recordings.
    for (std::size_t from = 0; from + 24000 <= frames; from += 4800) {
        const double amplitude = fixtures::toneAmplitude(heard, 0, from, from + 24000, 660, 48000);
        if (amplitude > bestAmplitude) {
            bestAmplitude = amplitude;
            best = from;
        }
    }
    EXPECT_GT(bestAmplitude, 0.05);
    // The amplitude only shows that some 660 Hz is present; counting zero crossings in the same
    // window also shows that the tone plays at the right speed.
    EXPECT_NEAR(fixtures::zeroCrossingFrequency(heard, best, best + 24000, 48000), 660.0, 3.0);
    EXPECT_EQ(events.fallbacks + events.failed, 0);
}

TEST(StreamEngineWithIcecast, ASourceKilledAfterSoundBeganEndsInFailure)
{
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    ASSERT_TRUE(icecast.startSource({QStringLiteral("/live.mp3"), IcecastServer::Codec::Mp3, "Live"}));
    // Shared with the output that the factory makes. With this output the test needs no sound
    // server and is not skipped.
    auto record = std::make_shared<testsupport::CaptureRecord>();
    StreamAudioEngine engine(testsupport::CapturingAudioOutput::factory(record, 1.0));
    EngineEvents events;
    events.attach(engine);
    engine.start(icecast.url(QStringLiteral("/live.mp3")), 0.5f, true, flat, 0);
    ASSERT_TRUE(waitFor([&] { return events.playing == 1; }, 20000));
    ASSERT_TRUE(icecast.killSource(QStringLiteral("/live.mp3")));
    EXPECT_TRUE(waitFor([&] { return events.failed == 1; }, 30000));
    // Once sound has begun, losing the source has to be reported as a failure and not as a
    // fallback.
    EXPECT_EQ(events.fallbacks, 0);
}

} // namespace
