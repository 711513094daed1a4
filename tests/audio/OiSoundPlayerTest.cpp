/*
 * Checks that the pop-up sound player sends the right samples, handles its stream properly and
 * copes with sounds it cannot play. Most tests write small WAV files into a temporary resource
 * folder, play them into a capturing output that runs faster than real time, and compare what was
 * captured with the decoded file sample by sample. The resource search roots are shared by the
 * whole process, so they must be set before a sound is played. One test checks the shipped sound
 * files themselves, and the last plays one on a real sound server if there is one.
 */
#include "audio/OiSoundPlayer.h"
#include "audio/AudioFileDecoder.h"
#include "platform/ResourceBundle.h"
#include "support/CapturingAudioOutput.h"
#include "support/NullSink.h"
#include "support/Wait.h"

#include "AudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using testsupport::CaptureRecord;
using testsupport::CapturingAudioOutput;
using testsupport::waitFor;

namespace {

// Sounds of the test's own in a resource folder that the player searches, and a player over a capturing output.
struct SoundRig
{
    QTemporaryDir dir;
    // Shared with the outputs that the factory makes, so it can still be read after a stream has
    // closed, and it adds up over all the streams of one player.
    std::shared_ptr<CaptureRecord> record = std::make_shared<CaptureRecord>();
    std::unique_ptr<OiSoundPlayer> player;

    // A speed of 8 plays 0.4 seconds of sound in about 0.05. With reachable set to false the
    // output behaves as if there were no sound server.
    explicit SoundRig(double speed = 8.0, bool reachable = true)
    {
        QDir(dir.path()).mkpath(QStringLiteral("sounds"));
        resourceBundle::setSearchRoots({dir.path()});
        player = std::make_unique<OiSoundPlayer>(CapturingAudioOutput::factory(record, speed, reachable));
    }
    // The roots are global, so they are cleared here, before the folder they point to is deleted
    // along with the members.
    ~SoundRig() { resourceBundle::setSearchRoots({}); }

    QString path(const QString &name) const { return dir.filePath(QStringLiteral("sounds/") + name + ".wav"); }

    // A 16-bit stereo WAV of a tone with a different pitch on each channel.
    bool tone(const QString &name, double seconds, int left, int right)
    {
        // The two channels differ in pitch and in level, so swapped or mixed channels would fail
        // the comparison. The rate is the 48000 at which the player's output runs.
        const QString source = QStringLiteral("aevalsrc=0.6*sin(2*PI*%1*t)|0.5*sin(2*PI*%2*t):s=48000:d=%3")
                                   .arg(left)
                                   .arg(right)
                                   .arg(seconds);
        return fixtures::tone(dir, QStringLiteral("sounds/") + name + ".wav", source, {"-c:a", "pcm_s16le"}).size() > 0;
    }
    // Text without a WAV header, which cannot be decoded. Opening for writing empties an existing
    // file, so this also spoils a sound that was there before.
    bool garbage(const QString &name)
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
    }

    // The sound as decoded, at the player's gain.
    std::vector<float> expected(const QString &name) const
    {
        // Uses the same decoder as the code around the player, so a comparison with this tests
        // gain, order and completeness and not the decoding. If decoding fails the result is
        // empty.
        const auto pcm = decodeAudioFile(path(name), 48000);
        std::vector<float> out;
        if (pcm) {
            for (std::int16_t s : pcm->samples)
                out.push_back(0.9f * float(s) / 32768.0f);
        }
        return out;
    }

    // The number is the total of streams closed since the rig was made, so a second play has to
    // wait for 2. Waiting for 1 again would be fulfilled at once.
    bool playedOut(int streams = 1)
    {
        return waitFor([&] { return record->closed() == streams; }, 10000);
    }
};

// Largest difference between `heard` frames [from, to) and `sound` from its frame `offset` on.
double worstDifference(const std::vector<float> &heard, std::size_t from, std::size_t to,
    const std::vector<float> &sound, std::size_t offset = 0)
{
    double worst = 0;
    // Samples are interleaved, so frame n starts at 2 * n. With from 19200 and offset 0,
    // heard[38400] is compared with sound[0]. Nothing checks the bounds, so callers compare the
    // sizes first.
    for (std::size_t i = 2 * from; i < 2 * to; ++i)
        worst = std::max(worst, double(std::abs(heard[i] - sound[i - 2 * from + 2 * offset])));
    return worst;
}

// At 48000 frames a second the siren's 72000 frames are 1.5 seconds and the shout's 28800 are 0.6.
TEST(PopUpSounds, DecodeWithTheirLengthsAndPeaks)
{
    const struct
    {
        const char *name;
        std::size_t frames;
    } cases[] = {{"dub-siren", 72000}, {"oi-shout", 28800}};
    for (const auto &c : cases) {
        const auto pcm = decodeAudioFile(QStringLiteral(QB_BINARY_DIR "/resources/sounds/") + c.name + ".wav", 48000);
        ASSERT_TRUE(pcm) << c.name;
        EXPECT_EQ(pcm->frames(), c.frames) << c.name;
        double peak = 0, power = 0;
        // Kept for each channel so that the quieter one can be required to have more than half the
        // power of the louder, which is within about 3 dB.
        std::array<double, 2> channelPower {};
        for (std::size_t i = 0; i < pcm->samples.size(); ++i) {
            const double v = pcm->samples[i] / 32768.0;
            peak = std::max(peak, std::abs(v));
            power += v * v;
            channelPower[i % 2] += v * v;
        }
        // The peak is an amplitude and takes a factor of 20, while the mean below is already
        // squared and takes 10. The allowed range of -2 to -1 dB is a peak between about 0.79 and
        // 0.89 of full scale.
        const double peakDb = 20 * std::log10(peak);
        const double rmsDb = 10 * std::log10(power / double(pcm->samples.size()));
        EXPECT_LE(peakDb, -1.0) << c.name;
        EXPECT_GE(peakDb, -2.0) << c.name; // brought up to its peak, not left quiet
        EXPECT_GT(rmsDb, -20.0) << c.name; // loud throughout: the siren sits near -12 dB, the shout near -16
        // Both channels sound, and not as one copy.
        EXPECT_GT(std::min(channelPower[0], channelPower[1]), 0.5 * std::max(channelPower[0], channelPower[1]));
        // Equal power would also be found in one signal copied to both sides, so at least one
        // frame must hold two different samples. The search stops at the first.
        bool differ = false;
        for (std::size_t i = 0; i + 1 < pcm->samples.size() && !differ; i += 2)
            differ = pcm->samples[i] != pcm->samples[i + 1];
        EXPECT_TRUE(differ) << c.name;
    }
}

TEST(OiSoundPlayer, PlaysTheDecodedSoundAtNineTenthsAndClosesItsStreamOncePlayedOut)
{
    SoundRig rig;
    ASSERT_TRUE(rig.tone(QStringLiteral("chirp"), 0.4, 660, 990));
    const std::vector<float> sound = rig.expected(QStringLiteral("chirp"));
    // 0.4 seconds at 48000 make 19200 frames of two samples. Checking this also rules out an empty
    // expectation.
    ASSERT_EQ(sound.size(), std::size_t(2 * 19200));

    rig.player->play(QStringLiteral("chirp"));
    EXPECT_TRUE(rig.player->isStreamOpen());
    ASSERT_TRUE(rig.playedOut());
    EXPECT_FALSE(rig.player->isStreamOpen());
    EXPECT_EQ(rig.record->sampleRate(), 48000);
    EXPECT_EQ(rig.record->channels(), 2);
    std::vector<float> heard = rig.record->samples();
    ASSERT_EQ(heard.size(), sound.size());
    // One step of a 16-bit sample is about 0.00003 at this gain, so the limit lets through float
    // rounding but not a sample that is off by one.
    EXPECT_LT(worstDifference(heard, 0, heard.size() / 2, sound), 1e-6);

    // The next play opens a stream again, from the sound decoded the first time: the file is no longer readable.
    ASSERT_TRUE(rig.garbage(QStringLiteral("chirp")));
    rig.player->play(QStringLiteral("chirp"));
    ASSERT_TRUE(rig.playedOut(2));
    EXPECT_EQ(rig.record->opened(), 2);
    heard = rig.record->samples();
    ASSERT_EQ(heard.size(), 2 * sound.size());
    // The record holds both plays one after the other, so the second half is compared with the
    // sound from its beginning.
    EXPECT_LT(worstDifference(heard, sound.size() / 2, heard.size() / 2, sound), 1e-6);
}

TEST(OiSoundPlayer, ASecondPlayReplacesTheFirstFromItsStartWithAShortFade)
{
    // Twice real time and no faster, so that the long sound is still running when the second play
    // comes.
    SoundRig rig(2.0);
    ASSERT_TRUE(rig.tone(QStringLiteral("siren"), 4.0, 440, 550)); // two seconds of real time to replace it in
    ASSERT_TRUE(rig.tone(QStringLiteral("shout"), 0.5, 660, 770));
    const std::vector<float> first = rig.expected(QStringLiteral("siren"));
    const std::vector<float> second = rig.expected(QStringLiteral("shout"));

    rig.player->play(QStringLiteral("siren"));
    // More than 0.2 seconds of the first sound must have been heard, so the cut falls inside it
    // and not at its start.
    ASSERT_TRUE(waitFor([&] { return rig.record->frames() > 9600; }));
    rig.player->play(QStringLiteral("shout"));
    ASSERT_TRUE(rig.playedOut());
    // The replacement goes into the stream that is already open, without closing it and opening
    // another.
    EXPECT_EQ(rig.record->opened(), 1);

    // Everything heard ends with the whole second sound, so the cut lies its length before the end.
    const std::vector<float> heard = rig.record->samples();
    const std::size_t total = heard.size() / 2, cut = total - second.size() / 2;
    ASSERT_GT(cut, std::size_t(9600));
    // If the first sound had run out before the second play, the comparison up to the cut would
    // read past its end.
    ASSERT_LT(cut, first.size() / 2);
    EXPECT_LT(worstDifference(heard, 0, cut, first), 1e-6);
    const std::size_t fadeEnd = cut + OiSoundPlayer::fadeFrames;
    // Right after the fade the second sound has already reached its frame fadeFrames. It therefore
    // starts at the cut, under the fading first one, and does not wait for the fade to end.
    EXPECT_LT(worstDifference(heard, fadeEnd, total, second, OiSoundPlayer::fadeFrames), 1e-6);

    // Over the fade, what is heard beyond the second sound is the first sound from the cut on, going down.
    double early = 0, late = 0;
    // Subtracting the second sound leaves the remainder of the first. In each sample that may be
    // no larger than the original and must have the same sign, with small allowances for rounding.
    for (std::size_t k = cut; k < fadeEnd; ++k) {
        for (std::size_t c = 0; c < 2; ++c) {
            const double rest = heard[2 * k + c] - second[2 * (k - cut) + c];
            const double was = first[2 * k + c];
            EXPECT_LE(std::abs(rest), std::abs(was) + 1e-6) << k;
            EXPECT_GE(rest * was, -1e-9) << k;
            (k < cut + OiSoundPlayer::fadeFrames / 2 ? early : late) += rest * rest;
        }
    }
    // At a steady level, a straight-line fade has about seven times as much energy in its first
    // half as in its second. The looser factor of 2 leaves the shape open, and the check on late
    // rules out a hard cut halfway.
    EXPECT_GT(early, 2 * late);
    EXPECT_GT(late, 0.0);
}

TEST(OiSoundPlayer, AnUnreadableOrMissingSoundLeavesThePlayingOneAlone)
{
    SoundRig rig(4.0);
    ASSERT_TRUE(rig.tone(QStringLiteral("siren"), 1.5, 440, 550));
    ASSERT_TRUE(rig.garbage(QStringLiteral("broken")));
    const std::vector<float> sound = rig.expected(QStringLiteral("siren"));

    rig.player->play(QStringLiteral("siren"));
    // The failing plays must come while the siren is sounding, here after at least 0.1 seconds of
    // it.
    ASSERT_TRUE(waitFor([&] { return rig.record->frames() > 4800; }));
    rig.player->play(QStringLiteral("broken"));
    rig.player->play(QStringLiteral("absent"));
    ASSERT_TRUE(rig.playedOut());
    EXPECT_EQ(rig.record->opened(), 1);
    const std::vector<float> heard = rig.record->samples();
    // Equal length and equal samples show that the failed plays caused no gap, fade or restart.
    ASSERT_EQ(heard.size(), sound.size());
    EXPECT_LT(worstDifference(heard, 0, heard.size() / 2, sound), 1e-6);
}

TEST(OiSoundPlayer, NothingToPlayOrNowhereToPlayItOpensNoStream)
{
    const struct
    {
        const char *what;
        const char *name;
        bool reachable;
    } cases[] = {
        {"no such sound", "absent", true},
        {"a file that does not decode", "broken", true},
        {"no sound server", "chirp", false},
    };
    for (const auto &c : cases) {
        SoundRig rig(8.0, c.reachable);
        // Both files exist in every case, so the outcome depends on the name and the server alone.
        // In the last case chirp could be played if an output were reachable.
        ASSERT_TRUE(rig.tone(QStringLiteral("chirp"), 0.2, 660, 990));
        ASSERT_TRUE(rig.garbage(QStringLiteral("broken")));
        rig.player->play(QString::fromLatin1(c.name));
        // There is no event to wait for when nothing should happen, so a wrongly opened stream
        // gets 200 milliseconds to appear.
        testsupport::spin(200);
        EXPECT_EQ(rig.record->opened(), 0) << c.what;
        EXPECT_EQ(rig.record->started(), 0) << c.what;
        EXPECT_FALSE(rig.player->isStreamOpen()) << c.what;
    }
}

// Needs a running sound server and is skipped without one. It covers what a captured output cannot
// show: the properties under which the stream appears, and that the sound really arrives.
TEST(OiSoundPlayer, IsHeardOnTheSoundServerAsAStreamOfItsOwnThatEndsWithTheSound)
{
    if (!testsupport::NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    testsupport::NullSink sink(QStringLiteral("qb_popup"));
    ASSERT_TRUE(sink.isValid());
    resourceBundle::setSearchRoots({QStringLiteral(QB_BINARY_DIR "/resources")});
    OiSoundPlayer &player = OiSoundPlayer::shared();
    EXPECT_EQ(&player, &OiSoundPlayer::shared());

    // Recording starts first and gets 300 milliseconds to get going, so that the beginning of the
    // short sound is not missed.
    sink.startRecording();
    testsupport::spin(300);
    player.play(QStringLiteral("oi-shout"));
    // Asked for right after play, while the stream must still be there. Exactly one is expected on
    // this sink.
    const QList<QJsonObject> streams = sink.streams();
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject properties = streams[0][QLatin1String("properties")].toObject();
    EXPECT_EQ(properties[QLatin1String("application.name")].toString(), QStringLiteral("Quillbrassa pop-up"));
    EXPECT_EQ(properties[QLatin1String("media.role")].toString(), QStringLiteral("music"));

    // The server may hold a new stream back for a second; the stream stays until the sound has been heard.
    EXPECT_TRUE(waitFor([&] { return !player.isStreamOpen(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return sink.streams().isEmpty(); }));
    // Gives the last of the sound time to reach the recording before it is stopped.
    testsupport::spin(500);
    const std::vector<float> heard = sink.stopRecording();
    float peak = 0;
    for (float v : heard)
        peak = std::max(peak, std::abs(v));
    // The shout peaks at 0.79 or more of full scale, so at the player's gain of 0.9 about 0.71 is
    // expected. The lower limit allows for losses on the way through the server.
    EXPECT_GT(peak, 0.5f);
    // At least 23040 of the 28800 frames, so a sound cut off early fails even if its peak was
    // heard.
    EXPECT_GT(fixtures::soundingFrames(heard, 0.02f), std::size_t(0.8 * 28800));
}

} // namespace
