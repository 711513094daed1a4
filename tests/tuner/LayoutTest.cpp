/*
 * Shows a tuner view in windows of several shapes and checks where the face, its case and the
 * mascots land, then checks that QML bindings carry a store object's values into the view. Both
 * tests describe the view in options, build a harness from them, show it and read the result back
 * from the view. The expected places are in points of the window, while the case is given in the
 * face's own 660 × 320 design points and scaled with it.
 */
#include "TunerHarness.h"
#include "support/QtPrinters.h"

#include <QQmlContext>
#include <gtest/gtest.h>

using namespace tunertest;

namespace {

// Only the position gets the caller's tolerance, as centring may round it to a device pixel; the
// size must match almost exactly.
void expectRect(const QRectF &actual, const QRectF &expected, double tolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Store-shaped values as a view's bindings read them: optional values as a has-flag and a value.
class FakeStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RadioPlaybackState state MEMBER state NOTIFY changed)
    Q_PROPERTY(bool hasCurrent MEMBER hasCurrent NOTIFY changed)
    Q_PROPERTY(RadioStation current MEMBER current NOTIFY changed)
    Q_PROPERTY(bool hasLiveSongTitle MEMBER hasLiveSongTitle NOTIFY changed)
    Q_PROPERTY(QString liveSongTitle MEMBER liveSongTitle NOTIFY changed)
    Q_PROPERTY(bool rouletteScanning MEMBER rouletteScanning NOTIFY changed)

public:
    // QML reads these fields through the MEMBER properties. Assigning one from C++ emits nothing,
    // so whoever changes them must emit changed() afterwards or the bindings keep their old
    // values.
    RadioPlaybackState state;
    bool hasCurrent = false;
    RadioStation current;
    bool hasLiveSongTitle = false;
    QString liveSongTitle;
    bool rouletteScanning = false;

Q_SIGNALS:
    // Shared by all the properties, so one emission after several assignments refreshes every
    // binding that reads the store.
    void changed();
};

class TunerLayout : public DrawnTest
{
};

TEST_F(TunerLayout, FitsTheFaceBelowTheBandAndExposesTheCase)
{
    struct Row
    {
        const char *theme;
        QSize window;
        QRectF canvas;
        double padding;
        // The face's case and its corners, in design points.
        QRectF caseRect = {1, 1, 658, 318};
        double caseRadius = 18;
    };
    // The face keeps its 2.0625 aspect in what is left below the padding. In the last row 300 − 56
    // leaves 244 in height, so the width is 244 × 2.0625 = 503.25 and the left edge (872 − 503.25)
    // / 2 = 184.375. The neon row has 80 points to spare in height and puts 40 above the face.
    const QList<Row> rows = {
        {"walnut", {660, 320}, {0, 0, 660, 320}, 0},
        {"walnut", {1320, 640}, {0, 0, 1320, 640}, 0},
        // Shorter than its aspect: fitted by height and centred.
        {"walnut", {1000, 320}, {170, 0, 660, 320}, 0},
        {"neon", {660, 400}, {0, 40, 660, 320}, 0, {1, 1, 658, 318}, 16},
        {"punk", {660, 376}, {0, 56, 660, 320}, 56, {1, 1, 658, 318}, 14},
        {"punk", {872, 300}, {184.375, 56, 503.25, 244}, 56, {1, 1, 658, 318}, 14},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.theme << " " << row.window.width() << "x" << row.window.height());
        HarnessOptions options;
        options.size = row.window;
        options.tunerProperties = QStringLiteral("theme: \"%1\"").arg(QString::fromLatin1(row.theme));
        TunerHarness harness(options);
        ASSERT_TRUE(harness.show());
        const TunerView &tuner = harness.tuner();
        EXPECT_EQ(tuner.topPadding(), row.padding);
        // Centred to the nearest device pixel.
        const double pixel = 0.5 / harness.devicePixelRatio();
        expectRect(tuner.canvasRect(), row.canvas, pixel);
        // Scale from design points to the window: 503.25 / 660 = 0.7625 in the last row, which
        // makes its case radius 14 × 0.7625 = 10.675.
        const double s = row.canvas.width() / 660;
        // The case is measured from the view's actual canvas, not the expected one, since rounding
        // may have moved it by more than the 1e-9 allowed below.
        const QRectF canvas = tuner.canvasRect();
        // The face's own case, scaled with the face.
        const TunerFace::Shape shape = tuner.face()->caseShape();
        EXPECT_EQ(shape.rect, row.caseRect);
        EXPECT_EQ(shape.radius, row.caseRadius);
        expectRect(tuner.caseRect(),
            {canvas.x() + shape.rect.x() * s, canvas.y() + shape.rect.y() * s, shape.rect.width() * s,
                shape.rect.height() * s},
            1e-9);
        EXPECT_NEAR(tuner.caseRadius(), shape.radius * s, 1e-9);
        // The distances 48 and 18 are punk's and stay in window points however small the face
        // gets. Themes without mascots give empty lists, so both loops do nothing for them.
        for (TunerMascotItem *top : harness.mascots(QStringLiteral("topMascot")))
            EXPECT_NEAR(top->pictureRect().left(), canvas.left() + 48, 1e-6);
        for (TunerMascotItem *side : harness.mascots(QStringLiteral("sideMascot")))
            EXPECT_NEAR(side->pictureRect().right(), canvas.right() + 18, 1e-6);
    }
}

TEST_F(TunerLayout, QmlBindsStoreShapedValues)
{
    // Declared before the harness, which is given its address, so the store is destroyed after it.
    FakeStore store;
    // Filled in before the view exists, so the bindings' first evaluation already finds the
    // station.
    store.state = RadioPlaybackState::reconnecting(3);
    store.hasCurrent = true;
    store.current.name = QStringLiteral("abc");
    HarnessOptions options;
    options.contextObjects = {{QStringLiteral("store"), &store}};
    options.tunerProperties
        = QStringLiteral("state: store.state; hasStation: store.hasCurrent; station: store.current\n"
                         "hasLiveSongTitle: store.hasLiveSongTitle; liveSongTitle: store.liveSongTitle\n"
                         "rouletteScanning: store.rouletteScanning; animatedFrequency: store.current.dialFrequency");
    TunerHarness harness(options);
    ASSERT_TRUE(harness.show());
    TunerView &tuner = harness.tuner();
    EXPECT_EQ(tuner.playbackState(), RadioPlaybackState::reconnecting(3));
    EXPECT_EQ(tuner.station().name, QStringLiteral("abc"));
    // The initial value: the needle starts on the station, no glide.
    EXPECT_DOUBLE_EQ(tuner.needleFrequency(), store.current.dialFrequency());
    // The number in the status is the one passed to reconnecting().
    EXPECT_EQ(tuner.frame().console.status, QStringLiteral("GJENOPPKOBLER (3)"));

    store.state = RadioPlaybackState::playing();
    store.hasLiveSongTitle = true;
    // The flag says there is a title while the string itself is null; the detail line is still
    // expected in the accent ink.
    store.liveSongTitle = QString();
    // Sent once, after all three assignments, so no binding is refreshed with only part of the
    // change.
    Q_EMIT store.changed();
    harness.settle();
    EXPECT_EQ(tuner.frame().console.status, QStringLiteral("DIREKTESENDING"));
    EXPECT_EQ(tuner.frame().console.detailInk, ConsoleInk::accent);
}

} // namespace

#include "LayoutTest.moc"
