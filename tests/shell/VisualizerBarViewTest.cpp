#include "support/MediaFiles.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/TestHttpServer.h"
#include "support/views/ViewWorld.h"

#include "shell/theme/BrassaTheme.h"

#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

using testsupport::TestHttpServer;
using State = RadioPlaybackState;
using TimeControl = SystemStreamPlayer::TimeControl;

const QString norwegianNotice = QStringLiteral("Direktestrøm (EQ / FFT utilgjengelig på dette formatet)");
const QString englishNotice = QStringLiteral("Direct stream (EQ / FFT unavailable on this format)");

// The app over fake system players and a capturing decoder output, with an endless loopback MP3 of a tone for
// the decoder and an Ogg address that goes to the system player.
struct VisualizerWorld
{
    explicit VisualizerWorld(WorldOptions options = {})
        : world(playback.environment(), std::move(options))
    {
        server.route(QStringLiteral("/live.mp3"),
            TestHttpServer::Response::icyStream(testsupport::mp3Tone(2.0), 16000, [](qint64) { return ""; }));
    }

    QQuickItem *item(const char *name) { return world.item(QString::fromLatin1(name)); }
    RadioStore &store() { return world.store(); }
    AudioStudioController &studio() { return *world.store().studio(); }

    void playDecoderStream()
    {
        store().play(statefiles::station(QStringLiteral("Tone"), server.url(QStringLiteral("/live.mp3")).toString()));
    }

    bool noticeShown() { return isShown(item("visualizerNotice")); }

    testsupport::PlaybackWorld playback;
    ViewWorld world;
    TestHttpServer server;
};

// The canvas' background where nothing is drawn, and a bar's colour over it.
QColor areaColour(const BrassaPalette &palette)
{
    return over(QColor(0, 0, 0, 82), palette.panel);
}

QColor barColour(QColor colour, const BrassaPalette &palette)
{
    colour.setAlphaF(0.92f);
    return over(colour, areaColour(palette));
}

// The tallest bar's top, in canvas rows from the bottom edge of the usable height.
qreal tallestBar(const QImage &shot, QQuickItem *canvas, const BrassaPalette &palette)
{
    qreal tallest = 0;
    for (qreal x = 8.5; x < canvas->width() - 8; x += 3) {
        for (qreal y = 6.5; y < canvas->height() - 6; y += 1) {
            if (near(pixel(shot, canvas, {x, y}), barColour(palette.accent, palette), 8)
                || near(pixel(shot, canvas, {x, y}), barColour(palette.secondaryAccent, palette), 8)) {
                tallest = std::max(tallest, canvas->height() - 6 - y);
                break;
            }
        }
    }
    return tallest;
}

// The state table by the real roads: the decoder shows the notice until its first result and then live bars, a
// pause returns to the idle picture, a restart shows live bars again, and the system player shows the notice for
// as long as it plays.
TEST(VisualizerBarWindow, TheStateTableByRealPlays)
{
    VisualizerWorld v;
    v.world.resize({920, 820});
    QQuickItem *canvas = v.item("visualizerCanvas");
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    EXPECT_FALSE(v.noticeShown()) << "nothing plays";

    QQuickItem *notice = v.item("visualizerNotice");
    QList<bool> noticeSeen;
    QObject watching; // goes before the list it fills
    QObject::connect(notice, &QQuickItem::visibleChanged, &watching, [&] { noticeSeen.append(notice->isVisible()); });
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first play" : "after a pause");
        noticeSeen.clear();
        if (start == 0)
            v.playDecoderStream();
        else
            v.store().togglePlay();
        ASSERT_TRUE(waitFor([&] { return v.store().state() == State::playing(); }, 10000));
        ASSERT_TRUE(waitFor([&] { return v.studio().isRealFFTActive(); }, 5000));
        EXPECT_EQ(noticeSeen, QList<bool>({true, false})) << "the notice until the first result";
        EXPECT_FALSE(v.noticeShown());
        EXPECT_TRUE(waitFor([&] { return tallestBar(grab(v.world.window()), canvas, walnut) > 8; }, 3000))
            << "live bars over the idle 2";

        v.store().togglePlay();
        ASSERT_EQ(v.store().state(), State::paused());
        EXPECT_FALSE(v.noticeShown());
        EXPECT_FALSE(v.studio().isRealFFTActive());
        EXPECT_TRUE(waitFor([&] { return tallestBar(grab(v.world.window()), canvas, walnut) <= 2; }, 2000))
            << "the idle picture";
    }

    v.store().play(statefiles::station(QStringLiteral("Ogg"), QStringLiteral("http://127.0.0.1:9/live.ogg")));
    testsupport::FakeSystemStreamPlayer *player = v.playback.latest();
    ASSERT_NE(player, nullptr);
    player->reportTimeControl(TimeControl::Playing);
    ASSERT_EQ(v.store().state(), State::playing());
    EXPECT_TRUE(v.noticeShown());
    EXPECT_EQ(notice->property("text").toString(), norwegianNotice);
    spin(500);
    EXPECT_TRUE(v.noticeShown()) << "for the whole play";
    EXPECT_LE(tallestBar(grab(v.world.window()), canvas, walnut), 2);
}

// The mode buttons set the controller's mode, which the selected button shows; the labels and the notice follow
// the language.
TEST(VisualizerBarWindow, ModeButtonsAndTheLanguage)
{
    VisualizerWorld v;
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    const auto fills = [&] {
        QList<bool> lit;
        for (const char *name : {"visualizerMode_0", "visualizerMode_1", "visualizerMode_2"})
            lit.append(near(v.item(name)->property("fill").value<QColor>(), walnut.accent, 0));
        return lit;
    };
    EXPECT_EQ(fills(), QList<bool>({true, false, false}));
    for (const auto &[button, mode, lit] :
        {std::tuple {"visualizerMode_1", VisualizerMode::vuMeters, QList<bool>({false, true, false})},
            std::tuple {"visualizerMode_2", VisualizerMode::oscilloscope, QList<bool>({false, false, true})},
            std::tuple {"visualizerMode_0", VisualizerMode::spectrum, QList<bool>({true, false, false})}}) {
        SCOPED_TRACE(button);
        click(v.item(button));
        EXPECT_EQ(v.studio().visualizerMode(), mode);
        EXPECT_TRUE(waitFor([&] { return fills() == lit; }, 1000)) << "after a 0.15 s blend";
    }

    RadioStoreTestAccess::setState(v.store(), State::playing());
    const QStringList norwegian = {"Spektrum", "VU-meter", "Oscilloskop"};
    const QStringList english = {"Spectrum", "VU-meter", "Oscilloscope"};
    for (const bool inEnglish : {true, false}) {
        v.world.app().preferences().setLanguageRaw(inEnglish ? QStringLiteral("en") : QStringLiteral("no"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(v.item(("visualizerMode_" + std::to_string(i)).c_str())->property("text").toString(),
                (inEnglish ? english : norwegian)[i]);
        }
        EXPECT_EQ(v.item("visualizerNotice")->property("text").toString(), inEnglish ? englishNotice : norwegianNotice);
    }
}

// Each mode's picture on screen, under both renderers: idle bars on the baseline, live bars in the accent colour
// and hot ones above 0.78 in the secondary accent, the meters' faces and the flat trace.
TEST(VisualizerBarDraws, EachModesPictureInTheWindow)
{
    VisualizerWorld v;
    v.world.resize({920, 820});
    QQuickItem *canvas = v.item("visualizerCanvas");
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    const qreal w = (canvas->width() - 85) / 24;
    const qreal step = w + 3;
    QImage shot = grab(v.world.window());
    EXPECT_TRUE(near(pixel(shot, canvas, {8 + w / 2, 55}), barColour(walnut.accent, walnut), 4))
        << "an idle bar on the baseline, " << renderer().toStdString();
    EXPECT_TRUE(near(pixel(shot, canvas, {8 + w / 2, 52}), areaColour(walnut), 3)) << "and nothing above it";

    RadioStoreTestAccess::setState(v.store(), State::playing());
    QList<float> spectrum(24, 0.5f);
    spectrum[3] = 1.0f;
    for (int i = 0; i < 12; ++i)
        v.studio().updateVisualizer(spectrum, 0.5f, 0.5f, QList<float>(64, 0.0f));
    ASSERT_TRUE(v.studio().isRealFFTActive());
    shot = grab(v.world.window());
    EXPECT_TRUE(near(pixel(shot, canvas, {8 + w / 2, 40}), barColour(walnut.accent, walnut), 4));
    EXPECT_TRUE(near(pixel(shot, canvas, {8 + w / 2, 20}), areaColour(walnut), 3)) << "half the usable height";
    EXPECT_TRUE(near(pixel(shot, canvas, {8 + 3 * step + w / 2, 10}), barColour(walnut.secondaryAccent, walnut), 4))
        << "a hot bar";

    click(v.item("visualizerMode_1"));
    shot = grab(v.world.window());
    QColor face = QColor::fromRgbF(0.96f, 0.91f, 0.77f, 0.1f);
    EXPECT_TRUE(near(pixel(shot, canvas, {12, 10}), over(face, areaColour(walnut)), 3)) << "the left meter's face";
    EXPECT_TRUE(near(pixel(shot, canvas, {canvas->width() / 2 + 10, 10}), over(face, areaColour(walnut)), 3));
    EXPECT_TRUE(near(pixel(shot, canvas, {canvas->width() / 2, 10}), areaColour(walnut), 3)) << "between them";

    click(v.item("visualizerMode_2"));
    RadioStoreTestAccess::setState(v.store(), State::paused());
    shot = grab(v.world.window());
    EXPECT_TRUE(near(pixel(shot, canvas, {canvas->width() / 2, 31}), walnut.accent, 24)) << "the flat trace";
    EXPECT_TRUE(near(pixel(shot, canvas, {canvas->width() / 2, 20}), areaColour(walnut), 3));
}

// Hidden, the bar is gone: a decoder stream playing causes no frame (the meter stands still with reduced motion).
TEST(VisualizerBarWindow, NoFrameForTwoSecondsWhileHiddenWithADecoderStreamPlaying)
{
    WorldOptions options;
    options.reducedMotion = true;
    VisualizerWorld v(options);
    v.playDecoderStream();
    ASSERT_TRUE(waitFor([&] { return v.studio().isRealFFTActive(); }, 10000));
    v.world.mainView()->setProperty("showVisualizer", false);
    ASSERT_TRUE(waitFor([&] { return v.item("liveVisualizerBar") == nullptr; }, 2000));
    spin(200);
    QSignalSpy frames(v.world.window(), &QQuickWindow::frameSwapped);
    spin(2000);
    EXPECT_EQ(frames.size(), 0);
    EXPECT_EQ(v.store().state(), State::playing());
}

// The bar asks the decoder for its analysis while it is on screen: hidden, or in a hidden window, it holds no
// demand and no results arrive; shown again, the analysis is live at once.
TEST(VisualizerBarWindow, TheBarHoldsTheAnalysisDemandOnlyWhileOnScreen)
{
    VisualizerWorld v;
    AudioStudioController &studio = v.studio();
    EXPECT_TRUE(waitFor([&] { return studio.analysisDemand() == 1; }, 2000));
    v.playDecoderStream();
    ASSERT_TRUE(waitFor([&] { return studio.isRealFFTActive(); }, 10000));

    QSignalSpy results(&studio, &AudioStudioController::spectrumChanged);
    const auto quietFor = [&](int ms) {
        spin(300);
        results.clear();
        spin(ms);
        return results.isEmpty() && !studio.isRealFFTActive();
    };
    v.world.mainView()->setProperty("showVisualizer", false);
    ASSERT_TRUE(waitFor([&] { return v.item("liveVisualizerBar") == nullptr; }, 2000));
    EXPECT_EQ(studio.analysisDemand(), 0);
    EXPECT_TRUE(quietFor(1000)) << "no analysis while hidden";

    v.world.mainView()->setProperty("showVisualizer", true);
    ASSERT_TRUE(waitFor([&] { return studio.analysisDemand() == 1; }, 2000));
    EXPECT_TRUE(waitFor([&] { return studio.isRealFFTActive(); }, 1000));

    v.world.window()->hide();
    ASSERT_TRUE(waitFor([&] { return studio.analysisDemand() == 0; }, 2000)) << "the window is closed";
    EXPECT_TRUE(quietFor(500));
    v.world.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.world.window()));
    EXPECT_TRUE(waitFor([&] { return studio.analysisDemand() == 1; }, 2000));
    EXPECT_TRUE(waitFor([&] { return studio.isRealFFTActive(); }, 1000));
}

} // namespace
