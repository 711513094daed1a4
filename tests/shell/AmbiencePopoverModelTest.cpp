/*
 * Tests the list model behind the ambience controls against a real mixer whose output is captured
 * instead of played. Changes go in from both sides, through the model's own methods and straight
 * into the mixer, and are read back through the model's roles, its mute text and the mixer's
 * getters. A test hands its mixer to the model with setMixer before it reads a row, and the texts
 * are Norwegian until setEnglish(true).
 */
#include "shell/studio/AmbiencePopoverModel.h"
#include "ListModelColumn.h"
#include "support/CapturingAudioOutput.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using shelltest::column;

// A mixer with a capturing output and no loop files: every control works and nothing sounds.
struct Rig
{
    // Declared before the mixer because members are built in order of declaration and the mixer's
    // factory takes this pointer.
    std::shared_ptr<testsupport::CaptureRecord> record = std::make_shared<testsupport::CaptureRecord>();
    AmbienceMixer mixer {testsupport::CapturingAudioOutput::factory(record), [](AmbienceChannel) { return QString(); }};
};

TEST(AmbiencePopover, PercentagesTruncateAndOnlyLevelsAboveOneHundredthLight)
{
    // 0.29 tells truncation from rounding: 0.29 * 100 is 28.999999999999996 as a double, so the
    // text is 28%. 0.01 and 0.011 both read 1%, but only the second is above the limit and lights.
    // A small negative level reads 0% without a sign.
    const struct
    {
        double level;
        const char *percent;
        bool lit;
    } cases[] = {{0, "0%", false}, {0.01, "1%", false}, {0.011, "1%", true}, {0.29, "28%", true}, {0.55, "55%", true},
        {0.999, "99%", true}, {1, "100%", true}, {-0.004, "0%", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(AmbiencePopoverModel::percentText(c.level), QString::fromLatin1(c.percent)) << c.level;
        EXPECT_EQ(AmbiencePopoverModel::lit(c.level), c.lit) << c.level;
    }
}

TEST(AmbiencePopover, ChannelRowsFollowTheMixerInTheLanguage)
{
    Rig rig;
    AmbiencePopoverModel model;
    model.setMixer(&rig.mixer);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(column(model, AmbiencePopoverModel::LabelRole),
        QStringList({"Regn mot ruta", "Vinyl-knitring", "Peiskos", "Kafé-summing", "London-pub / bar"}));
    EXPECT_EQ(column(model, AmbiencePopoverModel::SymbolRole),
        QStringList({"cloud.rain.fill", "record.circle", "flame.fill", "cup.and.saucer.fill", "building.2.fill"}));
    EXPECT_EQ(column(model, AmbiencePopoverModel::PercentTextRole), QStringList(5, "0%"));
    EXPECT_EQ(column(model, AmbiencePopoverModel::LitRole), QStringList(5, "false"));
    model.setEnglish(true);
    EXPECT_EQ(column(model, AmbiencePopoverModel::LabelRole),
        QStringList({"Rain on Window", "Vinyl Crackle", "Fireplace", "Café Murmur", "London Pub & Bar"}));

    // Each move of a slider reaches the mixer at once, and only its own row changes.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setLevel(2, 0.29);
    EXPECT_EQ(rig.mixer.fireplace(), 0.29);
    // An assertion rather than an expectation, since first() on the next line needs a recorded
    // signal.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.data(model.index(2, 0), AmbiencePopoverModel::PercentTextRole).toString(), "28%");
    EXPECT_TRUE(model.data(model.index(2, 0), AmbiencePopoverModel::LitRole).toBool());

    // Applied to the mixer and not through the model, so the rows must follow a change they did
    // not start. The fireplace falls from 29 hundredths back to 0%.
    rig.mixer.applyPreset(QStringLiteral("rain_vinyl"));
    EXPECT_EQ(column(model, AmbiencePopoverModel::PercentTextRole), QStringList({"55%", "45%", "0%", "0%", "0%"}));
}

TEST(AmbiencePopover, MuteButtonAndPresetButtons)
{
    Rig rig;
    AmbiencePopoverModel model;
    model.setMixer(&rig.mixer);
    rig.mixer.setRain(0.4);
    EXPECT_EQ(model.muteText(), "Demp");
    EXPECT_FALSE(model.muteAccented());
    model.toggleMute();
    EXPECT_TRUE(rig.mixer.isMuted());
    EXPECT_EQ(model.muteText(), "På");
    EXPECT_TRUE(model.muteAccented());
    EXPECT_EQ(model.data(model.index(0, 0), AmbiencePopoverModel::PercentTextRole).toString(), "40%")
        << "a muted mixer still shows its levels";
    // Still muted here, so this is the English for "På", not for "Demp".
    model.setEnglish(true);
    EXPECT_EQ(model.muteText(), "Unmute");

    const QVariantList buttons = model.presetButtons();
    ASSERT_EQ(buttons.size(), 4);
    QStringList titles;
    QStringList keys;
    for (const QVariant &button : buttons) {
        titles << button.toMap().value(QStringLiteral("title")).toString();
        keys << button.toMap().value(QStringLiteral("key")).toString();
    }
    EXPECT_EQ(titles, QStringList({"Rain & Vinyl", "Cozy Fire", "London Pub", "Off"}));
    // The keys stay the same in both languages; they are what applyPreset takes, so only the
    // titles may be translated.
    EXPECT_EQ(keys, QStringList({"rain_vinyl", "cozy_fire", "london_pub", "off"}));
    model.setEnglish(false);
    EXPECT_EQ(model.presetButtons().value(1).toMap().value(QStringLiteral("title")).toString(), "Peiskos");
    EXPECT_EQ(model.presetButtons().value(3).toMap().value(QStringLiteral("title")).toString(), "Av");

    // The "off" preset clears the channels and also lifts the mute set above, but leaves the
    // master volume alone.
    model.applyPreset(QStringLiteral("off"));
    EXPECT_FALSE(rig.mixer.isMuted());
    EXPECT_EQ(model.muteText(), "Demp");
    EXPECT_EQ(column(model, AmbiencePopoverModel::PercentTextRole), QStringList(5, "0%"));
    EXPECT_EQ(rig.mixer.masterVolume(), 0.65);
}

} // namespace
