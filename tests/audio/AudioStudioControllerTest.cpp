/*
 * Drives the audio studio controller through its public calls and checks three outcomes together:
 * the values it reports, the JSON record it leaves in the preferences, and how often the equaliser
 * hook runs. Settings go from a setter to the stored record and come back when the next controller
 * is constructed, so tests that need a record write it before they build one. Analysis values take
 * another path: they are smoothed in memory and leave the record and the hook alone. A test that
 * builds a controller first makes a TempXdg, which has to outlive it.
 */
#include "audio/AudioStudioController.h"
#include "platform/Preferences.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::TempXdg;

// Lets an expected list stand inside an EXPECT macro. A bare braced list would be split into macro
// arguments at its commas, while the parentheses of this call keep it whole.
QList<float> gains(std::initializer_list<float> values)
{
    return QList<float>(values);
}

// Reads the preferences anew on each call, so it shows what has been saved so far and not what a
// controller holds. An absent key gives an invalid variant and so an empty array.
QByteArray storedRecord()
{
    return preferences::value(AudioStudioController::eqKey).toByteArray();
}

// A controller whose EQ hook calls are counted.
struct Counted
{
    // The hook keeps the address of this object, so a Counted must stay where it was built. It is
    // installed after the controller's constructor has run, so calls made during restoring would
    // not be counted.
    Counted()
    {
        studio.setOnEQChanged([this] { ++hookCalls; });
    }
    AudioStudioController studio;
    // Tests set this back to zero after their own preparation, because setEqEnabled already runs
    // the hook.
    int hookCalls = 0;
};

TEST(AudioStudio, StartsFlatAndOnWithNothingStored)
{
    TempXdg xdg;
    AudioStudioController studio;
    EXPECT_TRUE(studio.eqEnabled());
    EXPECT_EQ(studio.activePreset(), EQPreset::flat);
    EXPECT_EQ(studio.bandGains(), QList<float>(7, 0.0f));
    EXPECT_EQ(studio.driveMix(), 0.0f);
    EXPECT_EQ(studio.spectrum().size(), 24);
    EXPECT_EQ(studio.waveform().size(), 64);
    EXPECT_EQ(studio.visualizerMode(), VisualizerMode::spectrum);
    EXPECT_TRUE(storedRecord().isEmpty()) << "nothing is written until something changes";
}

// A record is taken whole or not at all. The rejected cases each break one thing: six gains, a
// preset name in the wrong case, no driveMix, a gain given as a string, a gain too large for a
// float, and text that is not JSON. All but the last also hold enabled as false, so a partial
// restore would show up as a switched-off equaliser.
TEST(AudioStudio, RestoresOnlyACompleteRecordOfSevenGains)
{
    const struct
    {
        const char *record;
        bool restored;
    } cases[] = {
        {R"({"enabled":false,"preset":"lateNight","gains":[15,1,2,3,4,5,-15],"driveMix":40})", true},
        {R"({"enabled":false,"preset":"lateNight","gains":[1,2,3,4,5,6],"driveMix":4})", false},
        {R"({"enabled":false,"preset":"LateNight","gains":[1,2,3,4,5,6,7],"driveMix":4})", false},
        {R"({"enabled":false,"preset":"lateNight","gains":[1,2,3,4,5,6,7]})", false},
        {R"({"enabled":false,"preset":"lateNight","gains":[1,2,3,"4",5,6,7],"driveMix":4})", false},
        {R"({"enabled":false,"preset":"lateNight","gains":[1,2,3,1e300,5,6,7],"driveMix":4})", false},
        {"not json", false},
    };
    for (const auto &c : cases) {
        // Made anew for each case, so a record written by the case before cannot be restored here.
        // The record must be stored before the controller is constructed, since that is when it is
        // read.
        TempXdg xdg;
        preferences::setValue(AudioStudioController::eqKey, QByteArray(c.record));
        AudioStudioController studio;
        if (c.restored) {
            EXPECT_FALSE(studio.eqEnabled());
            EXPECT_EQ(studio.activePreset(), EQPreset::lateNight);
            EXPECT_EQ(studio.bandGains(), gains({15, 1, 2, 3, 4, 5, -15})) << "restored gains are not clamped";
            EXPECT_EQ(studio.driveMix(), 40.0f);
        } else {
            EXPECT_TRUE(studio.eqEnabled()) << c.record;
            EXPECT_EQ(studio.activePreset(), EQPreset::flat) << c.record;
            EXPECT_EQ(studio.bandGains(), QList<float>(7, 0.0f)) << c.record;
            EXPECT_EQ(storedRecord(), QByteArray(c.record)) << "a bad record stays until the next change";
        }
    }
}

// The four setters run in an order that matters: applyPreset replaces the gains, the drive and the
// switch, so the single changes have to come after it to survive.
TEST(AudioStudio, EveryChangeIsSavedAndComesBack)
{
    TempXdg xdg;
    {
        // The inner scope ends this controller before the record is read, so what comes back below
        // can only have come from storage.
        AudioStudioController studio;
        studio.applyPreset(EQPreset::tubeWarmth);
        studio.setBand(6, 0.1f);
        studio.setDriveMix(12.3f);
        studio.setEqEnabled(false);
    }
    const QJsonObject record = QJsonDocument::fromJson(storedRecord()).object();
    // QJsonObject returns its keys sorted, so the list is alphabetical whatever order they were
    // written in.
    EXPECT_EQ(record.keys(), (QStringList {"driveMix", "enabled", "gains", "preset"}));
    // The preset was tubeWarmth until setBand changed one gain, which turned the selection into
    // custom.
    EXPECT_EQ(record.value(QLatin1String("preset")).toString(), QStringLiteral("custom"));

    AudioStudioController restored;
    EXPECT_FALSE(restored.eqEnabled());
    EXPECT_EQ(restored.activePreset(), EQPreset::custom);
    // The first six gains are those of tubeWarmth and the last is the band set by hand. The
    // comparison is exact, so 0.1f and 12.3f must survive the way through JSON without losing a
    // bit.
    EXPECT_EQ(restored.bandGains(), gains({3.5f, 2.5f, 1.5f, 0.5f, -0.5f, -1.5f, 0.1f}));
    EXPECT_EQ(restored.driveMix(), 12.3f);
}

TEST(AudioStudio, PresetsSetGainsDriveAndSwitch)
{
    TempXdg xdg;
    Counted counted;
    AudioStudioController &studio = counted.studio;
    // Switched off first, so the check after applyPreset proves that a preset turns the equaliser
    // on again.
    studio.setEqEnabled(false);
    counted.hookCalls = 0;

    studio.applyPreset(EQPreset::vintageAM);
    EXPECT_TRUE(studio.eqEnabled());
    EXPECT_EQ(studio.activePreset(), EQPreset::vintageAM);
    EXPECT_EQ(studio.bandGains(), gains({-12, -10, -2, 6.5f, 5, -9, -12}));
    EXPECT_EQ(studio.driveMix(), 18.0f);
    // Counts calls and not distinct changes: applying one preset runs the hook several times, so
    // whatever listens must cope with being called between the steps.
    EXPECT_EQ(counted.hookCalls, 4);

    counted.hookCalls = 0;
    // Custom has no gains or drive of its own. It keeps those of the preset before it, which is
    // why the same seven gains and 18 are expected again, with fewer hook calls.
    studio.applyPreset(EQPreset::custom);
    EXPECT_EQ(studio.activePreset(), EQPreset::custom);
    EXPECT_EQ(studio.bandGains(), gains({-12, -10, -2, 6.5f, 5, -9, -12}));
    EXPECT_EQ(studio.driveMix(), 18.0f);
    EXPECT_EQ(counted.hookCalls, 2);

    for (EQPreset preset : allCases<EQPreset>()) {
        studio.applyPreset(preset);
        // These are the limits that setBand clamps to. A NaN gain would fail as well, since both
        // comparisons with it are false.
        for (float gain : studio.bandGains())
            EXPECT_TRUE(gain >= -12 && gain <= 12) << rawValue(preset).toStdString();
    }
}

// Valid indexes are 0 to 6, and gains are held to -12 to 12, so 20 is stored as 12 and -30 as -12.
// NaN ends at the upper limit and is not stored as it is. An index outside the range must change
// nothing, select nothing and leave the hook alone.
TEST(AudioStudio, SetBandClampsAndSelectsCustom)
{
    const struct
    {
        int index;
        float gain;
        std::optional<float> stored; // nothing: ignored
    } cases[] = {
        {3, 20, 12},
        {3, -30, -12},
        {0, 4.5f, 4.5f},
        {3, std::nanf(""), 12},
        {7, 1, {}},
        {-1, 1, {}},
    };
    for (const auto &c : cases) {
        TempXdg xdg;
        Counted counted;
        AudioStudioController &studio = counted.studio;
        studio.setEqEnabled(false);
        counted.hookCalls = 0;
        QSignalSpy presetChanges(&studio, &AudioStudioController::activePresetChanged);

        studio.setBand(c.index, c.gain);
        if (!c.stored) {
            EXPECT_EQ(studio.bandGains(), QList<float>(7, 0.0f));
            EXPECT_EQ(counted.hookCalls, 0);
            EXPECT_EQ(presetChanges.count(), 0);
            // The checks below read the gain at this index, which does not exist for 7 or -1.
            continue;
        }
        EXPECT_EQ(studio.bandGains().at(c.index), *c.stored) << c.gain;
        EXPECT_EQ(studio.activePreset(), EQPreset::custom);
        EXPECT_FALSE(studio.eqEnabled()) << "a band change never switches the equaliser on";
        EXPECT_EQ(counted.hookCalls, 2);

        // The same call again finds custom already selected, so the count of preset signals must
        // stay at one.
        studio.setBand(c.index, c.gain);
        EXPECT_EQ(presetChanges.count(), 1) << "custom is selected only once";
    }
}

TEST(AudioStudio, HookFollowsOnlyTheAudioSettings)
{
    TempXdg xdg;
    Counted counted;
    // Selecting a preset this way leaves the hook alone, unlike applyPreset.
    counted.studio.setActivePreset(EQPreset::bassBoost);
    counted.studio.setVisualizerMode(VisualizerMode::oscilloscope);
    counted.studio.updateVisualizer(QList<float>(24, 0.5f), 0.5f, 0.5f, QList<float>(64, 0.1f));
    counted.studio.resetVisualizer();
    EXPECT_EQ(counted.hookCalls, 0);
    // These three calls set what is already there: drive 0, the same gains, the equaliser on. Each
    // still runs the hook, so it follows the setting of a value and not its change.
    counted.studio.setDriveMix(0);
    counted.studio.setBandGains(counted.studio.bandGains());
    counted.studio.setEqEnabled(true);
    EXPECT_EQ(counted.hookCalls, 3);
}

TEST(AudioStudio, AnalysisRisesFastAndFallsSlowly)
{
    TempXdg xdg;
    AudioStudioController studio;
    const QList<float> silence(24, 0.0f);
    const QList<float> wave(64, -0.25f);
    EXPECT_FALSE(studio.isRealFFTActive());

    // From rest, a band moves 0.72 of the way to its new value and a meter 0.75 of the way, so the
    // right meter given 0.5 reaches 0.375. The waveform is taken over without smoothing.
    studio.updateVisualizer(QList<float>(24, 1.0f), 1.0f, 0.5f, wave);
    EXPECT_FLOAT_EQ(studio.spectrum().at(0), 0.72f);
    EXPECT_FLOAT_EQ(studio.vuLeft(), 0.75f);
    EXPECT_FLOAT_EQ(studio.vuRight(), 0.375f);
    EXPECT_EQ(studio.waveform(), wave);
    EXPECT_TRUE(studio.isRealFFTActive());

    // Falling is slower: the band keeps 0.78 of its value, 0.72 * 0.78 = 0.5616, and the meter
    // keeps 0.8, 0.75 * 0.8 = 0.6.
    studio.updateVisualizer(silence, 0.0f, 0.0f, wave);
    EXPECT_FLOAT_EQ(studio.spectrum().at(23), 0.5616f);
    EXPECT_FLOAT_EQ(studio.vuLeft(), 0.6f);

    const float before = studio.spectrum().at(10);
    // A list of ten must be accepted without reading past its end, and bands 10 to 23 must not
    // decay as if they had been given silence.
    studio.updateVisualizer(QList<float>(10, 1.0f), 0.0f, 0.0f, wave);
    EXPECT_GT(studio.spectrum().at(9), before) << "the ten given bands move";
    EXPECT_FLOAT_EQ(studio.spectrum().at(10), before) << "bands beyond the given ones keep their value";

    // A saved setting is made first, so the comparison after the reset has a real record and a
    // gain other than zero to protect.
    studio.setBand(2, 3);
    const QByteArray record = storedRecord();
    studio.resetVisualizer();
    EXPECT_EQ(studio.spectrum(), silence);
    EXPECT_EQ(studio.waveform(), QList<float>(64, 0.0f));
    EXPECT_EQ(studio.vuLeft(), 0.0f);
    EXPECT_FALSE(studio.isRealFFTActive());
    EXPECT_EQ(studio.bandGains().at(2), 3.0f);
    EXPECT_EQ(storedRecord(), record);
}

// Views raise the demand while they show the analysis and lower it when they go; the last one out puts the values
// back to rest, so the next view does not start from what was shown minutes ago.
TEST(AudioStudio, AnalysisDemandCountsTheViewsThatShowIt)
{
    TempXdg xdg;
    AudioStudioController studio;
    QSignalSpy changed(&studio, &AudioStudioController::analysisDemandChanged);
    EXPECT_EQ(studio.analysisDemand(), 0);
    studio.removeAnalysisDemand();
    EXPECT_EQ(studio.analysisDemand(), 0) << "never below zero";
    EXPECT_EQ(changed.count(), 0);

    studio.addAnalysisDemand();
    studio.addAnalysisDemand();
    EXPECT_EQ(studio.analysisDemand(), 2);
    studio.updateVisualizer(QList<float>(24, 1.0f), 1.0f, 1.0f, QList<float>(64, 0.5f));
    studio.removeAnalysisDemand();
    EXPECT_EQ(studio.analysisDemand(), 1);
    EXPECT_TRUE(studio.isRealFFTActive()) << "one view still shows it";
    studio.removeAnalysisDemand();
    EXPECT_EQ(studio.analysisDemand(), 0);
    EXPECT_FALSE(studio.isRealFFTActive());
    EXPECT_EQ(studio.spectrum(), QList<float>(24, 0.0f));
    EXPECT_EQ(studio.vuLeft(), 0.0f);
    // Two raises and two lowerings that took effect. The first removal, at zero, signalled
    // nothing.
    EXPECT_EQ(changed.count(), 4);
}

TEST(AudioStudio, LabelsByLanguage)
{
    EXPECT_EQ(eqPreset::label(EQPreset::tubeWarmth, AppLanguage::no), QStringLiteral("Varm rørforsterker"));
    EXPECT_EQ(eqPreset::label(EQPreset::tubeWarmth, AppLanguage::en), QStringLiteral("Warm Tube Amp"));
    EXPECT_EQ(eqPreset::label(EQPreset::vintageAM, AppLanguage::no), QStringLiteral("1960s AM-radio"));
    EXPECT_EQ(visualizerMode::label(VisualizerMode::oscilloscope, AppLanguage::no), QStringLiteral("Oscilloskop"));
    EXPECT_EQ(visualizerMode::label(VisualizerMode::vuMeters, AppLanguage::en), QStringLiteral("VU-meter"));
    EXPECT_EQ(fromRawValue<EQPreset>(QStringLiteral("punkMarshall")), EQPreset::punkMarshall);
    // Raw names are matched with their case, the same rule that rejects "LateNight" in a stored
    // record.
    EXPECT_FALSE(fromRawValue<EQPreset>(QStringLiteral("Flat")));
    EXPECT_EQ(allCases<VisualizerMode>().size(), 3);
}

} // namespace
