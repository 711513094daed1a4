/*
 * Drives the equaliser's models with a real studio controller behind them and checks the texts
 * shown, the rows that report a change and the stored preference. Presses, preset buttons and the
 * drive go through the model into the studio, and the band and preset lists then report the
 * outcome. Tests with a studio build TempXdg before the controller, and a record to be restored
 * must be stored before the controller is built, because that is when it is read.
 */
#include "shell/studio/EQPopoverModel.h"
#include "ListModelColumn.h"
#include "platform/Preferences.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using shelltest::column;

// Spreads the first-to-last range of each recorded dataChanged signal into single rows, in the
// order they were sent. A row reported twice appears twice, so comparing with a plain list also
// catches repeated signals.
QList<int> changedRows(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &signal : spy) {
        const auto first = signal.at(0).value<QModelIndex>().row();
        const auto last = signal.at(1).value<QModelIndex>().row();
        for (int row = first; row <= last; ++row)
            rows << row;
    }
    return rows;
}

// Presses on the 112-pixel band slider: whole decibels, halves away from zero, nothing past the ends, never −0.
TEST(EQPopover, APressSetsTheGainOfItsHeight)
{
    // The top is +12 and the bottom -12, so a pixel is worth 24/112 dB. At 49 that gives 12 - 10.5
    // = 1.5, which becomes 2; at 63 it gives 12 - 13.5 = -1.5, which becomes -2. Heights outside 0
    // to 112 count as the nearest end.
    const struct
    {
        double y;
        float gain;
        const char *text;
    } cases[] = {{0, 12, "+12"}, {49, 2, "+2"}, {53, 1, "+1"}, {54, 0, "+0"}, {56, 0, "+0"}, {57, 0, "+0"},
        {63, -2, "-2"}, {111, -12, "-12"}, {112, -12, "-12"}, {-30, 12, "+12"}, {400, -12, "-12"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        const float gain = EQPopoverModel::gainAt(c.y, 112);
        EXPECT_EQ(gain, c.gain);
        // Needs its own check because -0.0 equals 0.0 in the comparison above. A press at 57 is
        // the case in point: about -0.21 dB would round to a negative zero.
        EXPECT_FALSE(std::signbit(gain) && gain == 0) << "a press just below the middle stores +0";
        EXPECT_EQ(EQBandListModel::valueText(gain), QString::fromLatin1(c.text));
    }
}

TEST(EQPopover, BandTextsFrequenciesAndTheirColours)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    EQPopoverModel model;
    model.setStudio(&studio);
    const EQBandListModel &bands = *model.bands();
    ASSERT_EQ(bands.rowCount(), 7);
    EXPECT_EQ(column(bands, EQBandListModel::FrequencyLabelRole),
        QStringList({"60", "150", "400", "1k", "2.4k", "6k", "15k"}));
    EXPECT_EQ(column(bands, EQBandListModel::ValueTextRole), QStringList(7, "+0"));
    EXPECT_EQ(column(bands, EQBandListModel::ValueAccentedRole), QStringList(7, "false"));

    // The text rounds halves differently from a press: 4.5 reads +4, where rounding away from zero
    // would read +5.
    studio.applyPreset(EQPreset::bassBoost);
    EXPECT_EQ(column(bands, EQBandListModel::ValueTextRole), QStringList({"+6", "+4", "+2", "+0", "+0", "+1", "+2"}))
        << "4.5 and 1.5 round to even";
    studio.applyPreset(EQPreset::tubeWarmth);
    const QModelIndex fifth = bands.index(4, 0);
    // The stored -0.5 rounds to zero but keeps its sign in the text. The accent goes by the stored
    // gain, not by the rounded text.
    EXPECT_EQ(bands.data(fifth, EQBandListModel::ValueTextRole).toString(), "-0");
    EXPECT_TRUE(bands.data(fifth, EQBandListModel::ValueAccentedRole).toBool()) << "-0.5 dB is a change";
    EXPECT_EQ(bands.data(fifth, EQBandListModel::GainRole).toDouble(), -0.5);
}

// A pointer move on one band reaches that band's row only; a move within one decibel step changes nothing, so
// neither the sound is set up anew nor the setting written.
TEST(EQPopover, OnlyTheRowsOfChangedBandsChange)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    int soundChanges = 0;
    studio.setOnEQChanged([&] { ++soundChanges; });
    EQPopoverModel model;
    model.setStudio(&studio);
    QSignalSpy changed(model.bands(), &QAbstractItemModel::dataChanged);

    // Height 0 is the top, so the band goes from 0 to +12 and the preset becomes custom.
    model.pressBand(3, 0, 112);
    EXPECT_EQ(changedRows(changed), QList<int>({3}));
    EXPECT_EQ(studio.bandGains().value(3), 12.0f);
    EXPECT_EQ(studio.activePreset(), EQPreset::custom);
    changed.clear();
    soundChanges = 0;
    const QByteArray record = preferences::value(AudioStudioController::eqKey).toByteArray();
    // A marker replaces the stored record so that even a write with the same content would show:
    // it would overwrite the marker, while comparing with the old record would notice nothing.
    preferences::setValue(AudioStudioController::eqKey, QByteArray("unwritten"));
    model.pressBand(3, 0, 112);
    // Two pixels down is 12 - 0.43 = 11.57 dB, which rounds to the +12 already set.
    model.pressBand(3, 2, 112);
    EXPECT_TRUE(changed.isEmpty()) << "the same gain again";
    EXPECT_EQ(soundChanges, 0);
    EXPECT_EQ(preferences::value(AudioStudioController::eqKey).toByteArray(), QByteArray("unwritten"));
    preferences::setValue(AudioStudioController::eqKey, record);

    // The spy is still empty here. Row 3 is reported because it falls from +12 to 0; row 4 is
    // missing because its gain is 0 before and after.
    studio.applyPreset(EQPreset::bassBoost);
    EXPECT_EQ(changedRows(changed), QList<int>({0, 1, 2, 3, 5, 6}));
}

TEST(EQPopover, PresetButtonsShowTheActivePresetInTheLanguage)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    EQPopoverModel model;
    model.setStudio(&studio);
    const EQPresetListModel &presets = *model.presets();
    EXPECT_EQ(column(presets, EQPresetListModel::LabelRole),
        QStringList(
            {"Hi-Fi Flat", "Bass Boost", "Sen kveld", "1960s AM-radio", "Varm rørforsterker", "Punk Marshall"}));
    EXPECT_EQ(column(presets, EQPresetListModel::SelectedRole),
        QStringList({"true", "false", "false", "false", "false", "false"}));
    model.setEnglish(true);
    EXPECT_EQ(column(presets, EQPresetListModel::LabelRole),
        QStringList({"Hi-Fi Flat", "Bass Boost", "Late Night", "1960s AM Radio", "Warm Tube Amp", "Punk Marshall"}));

    // Moving one band by hand leaves the presets, and the custom state that follows has no row to
    // select.
    studio.setBand(0, 3);
    EXPECT_EQ(column(presets, EQPresetListModel::SelectedRole), QStringList(6, "false")) << "custom has no button";
    // The value to apply comes from the row's PresetRole, not from its position, so the test does
    // not depend on the two being equal.
    model.applyPreset(presets.data(presets.index(3, 0), EQPresetListModel::PresetRole).toInt());
    EXPECT_EQ(studio.activePreset(), EQPreset::vintageAM);
    EXPECT_EQ(column(presets, EQPresetListModel::SelectedRole),
        QStringList({"false", "false", "false", "true", "false", "false"}));
}

// Opening the popover writes nothing: a restored drive above the slider's 35 stays as it was.
TEST(EQPopover, DriveTextAndARestoredDriveThatStays)
{
    testsupport::TempXdg xdg;
    const QByteArray record = R"({"enabled":true,"preset":"custom","gains":[0,0,0,0,0,0,0],"driveMix":50})";
    preferences::setValue(AudioStudioController::eqKey, record);
    AudioStudioController studio;
    // Read after the controller is built, so that the comparison below covers only what attaching
    // the model does.
    const QByteArray restored = preferences::value(AudioStudioController::eqKey).toByteArray();
    EQPopoverModel model;
    QSignalSpy drive(&model, &EQPopoverModel::driveTextChanged);
    model.setStudio(&studio);
    EXPECT_EQ(model.driveText(), "50%");
    EXPECT_EQ(studio.driveMix(), 50.0f);
    EXPECT_EQ(preferences::value(AudioStudioController::eqKey).toByteArray(), restored);

    // Attaching the studio may have sent signals of its own; clearing them makes the count below
    // belong to setDrive alone.
    drive.clear();
    model.setDrive(17.9);
    // The model takes a double and the studio keeps a float, hence the comparison with 17.9f. The
    // text drops the fraction: 17.9 reads 17%.
    EXPECT_EQ(studio.driveMix(), 17.9f);
    EXPECT_EQ(model.driveText(), "17%");
    EXPECT_EQ(drive.size(), 1);
    EXPECT_EQ(EQPopoverModel::driveText(35), "35%");
    EXPECT_EQ(EQPopoverModel::driveText(0), "0%");
    // A restored record may hold a drive just below 0: its whole number is 0, which has no sign.
    EXPECT_EQ(EQPopoverModel::driveText(-0.5f), "0%");
    // The fraction is cut towards zero, giving -1 where rounding down would give -2. A whole
    // number other than 0 keeps its sign.
    EXPECT_EQ(EQPopoverModel::driveText(-1.5f), "-1%");
}

} // namespace
