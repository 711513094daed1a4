/*
 * Tests the model behind the visualizer bar: the labels and selected state of its three mode rows,
 * and the notice shown while something plays without analysis. The static notice rule is checked
 * first on its own. Then one model tied to a controller goes through playing, results, selection,
 * language and reset in a single sequence, where each step builds on the state the previous one
 * left.
 */
#include "shell/studio/VisualizerBarModel.h"
#include "ListModelColumn.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using shelltest::column;

TEST(VisualizerBar, TheNoticeShowsWhilePlayingWithoutAnalysis)
{
    const QString norwegian = QStringLiteral("Direktestrøm (EQ / FFT utilgjengelig på dette formatet)");
    const QString english = QStringLiteral("Direct stream (EQ / FFT unavailable on this format)");
    EXPECT_EQ(VisualizerBarModel::notice(false, false, AppLanguage::no), QString());
    EXPECT_EQ(VisualizerBarModel::notice(false, true, AppLanguage::no), QString());
    EXPECT_EQ(VisualizerBarModel::notice(true, false, AppLanguage::no), norwegian);
    EXPECT_EQ(VisualizerBarModel::notice(true, false, AppLanguage::en), english);
    EXPECT_EQ(VisualizerBarModel::notice(true, true, AppLanguage::en), QString());
}

// Analysis results arrive about 30 times a second; the bar's texts change only when what they show changes.
TEST(VisualizerBar, ModeButtonsAndNoticeChangeOnlyWithWhatTheyShow)
{
    // Declaration order matters for teardown: the controller outlives the model that is given its
    // address, and this object outlives both.
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    VisualizerBarModel model;
    QSignalSpy notice(&model, &VisualizerBarModel::noticeChanged);
    model.setStudio(&studio);
    EXPECT_EQ(column(model, VisualizerBarModel::LabelRole), QStringList({"Spektrum", "VU-meter", "Oscilloskop"}));
    EXPECT_EQ(column(model, VisualizerBarModel::SelectedRole), QStringList({"true", "false", "false"}));
    EXPECT_EQ(model.notice(), QString());

    model.setIsPlaying(true);
    EXPECT_FALSE(model.notice().isEmpty()) << "the decoder's first result has not arrived";
    // Created after playback starts and never cleared, so it must still be empty after the ten
    // results, and the two signals counted later come from the selection alone.
    QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
    notice.clear();
    for (int i = 0; i < 10; ++i)
        studio.updateVisualizer(QList<float>(24, 0.5f), 0.5f, 0.5f, QList<float>(64, 0.1f));
    EXPECT_EQ(model.notice(), QString());
    // The first result empties the text; the nine after it leave it empty and must not signal.
    EXPECT_EQ(notice.size(), 1);
    EXPECT_TRUE(rows.isEmpty());

    model.select(2);
    EXPECT_EQ(studio.visualizerMode(), VisualizerMode::oscilloscope);
    EXPECT_EQ(column(model, VisualizerBarModel::SelectedRole), QStringList({"false", "false", "true"}));
    EXPECT_EQ(rows.size(), 2) << "the row left and the row chosen";

    model.setEnglish(true);
    EXPECT_EQ(column(model, VisualizerBarModel::LabelRole), QStringList({"Spectrum", "VU-meter", "Oscilloscope"}));
    // The model is still playing here, so ending the analysis brings the notice back, now in
    // English.
    studio.resetVisualizer();
    EXPECT_EQ(model.notice(), QStringLiteral("Direct stream (EQ / FFT unavailable on this format)"));
    model.setIsPlaying(false);
    EXPECT_EQ(model.notice(), QString());
}

} // namespace
