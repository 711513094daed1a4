/*
 * Tests the tuner inside the app's main window, where it takes its station, state, theme and
 * motion setting from the rest of the app. Each test builds a ViewWorld, finds the items by name,
 * changes the store, a preference or the window, and reads the tuner's properties, its frame or
 * the window's pixels. Much of the timing rests on clockRunning(): a stopped clock means that no
 * motion is left, so geometry and pixels can be read. The tests at the end draw with the bundled
 * fonts and probe colours at points worked out from the tuner's own rectangles.
 */
#include "TunerHarness.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/views/ViewWorld.h"

#include "platform/ResourceBundle.h"
#include "shell/controls/SoftShadow.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/TunerView.h"

#include <QDir>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Gives null if the item is missing or of another type, so callers check it before use.
TunerView *tunerOf(ViewWorld &world)
{
    return qobject_cast<TunerView *>(world.item(QStringLiteral("tunerView")));
}

// The name is also part of the stream URL, so two stations with different names differ in both.
RadioStation stationNamed(const QString &name)
{
    RadioStation station;
    station.name = name;
    station.streamURL = QStringLiteral("http://127.0.0.1:9/") + name;
    return station;
}

// Gives false if the clock still runs after three seconds. A state that keeps it running, such as
// connecting, has to end first.
bool settled(TunerView *tuner)
{
    return waitFor([&] { return !tuner->clockRunning(); }, 3000);
}

// The view's region rectangle in the main view.
QRectF inMainView(ViewWorld &world, const QQuickItem *item)
{
    return item->mapRectToItem(world.mainView(), QRectF(QPointF(0, 0), item->size()));
}

TEST(TunerInWindow, FillsItsRegionWhichGrowsWithTheBandAndItsShadowFollowsTheCase)
{
    struct Row
    {
        QSize window;
        bool aspectHeight; // tall enough for the tuner's full height, else it gets half the shared height
    };
    ViewWorld world;
    TunerView *tuner = tunerOf(world);
    ASSERT_NE(tuner, nullptr);
    QQuickItem *region = world.item(QStringLiteral("tunerRegion"));
    auto *shadow = qobject_cast<SoftShadow *>(world.item(QStringLiteral("tunerShadow")));
    ASSERT_TRUE(region && shadow);
    for (const Row row : {Row {{780, 1200}, true}, Row {{920, 820}, false}, Row {{1600, 1200}, false}}) {
        for (const char *theme : {"walnut", "punk"}) {
            SCOPED_TRACE(::testing::Message() << row.window.width() << "x" << row.window.height() << " " << theme);
            // Theme and size change together and the check waits for both to come to rest, so each
            // row also starts from the layout the row before it left behind.
            world.app().preferences().setThemeRaw(QString::fromLatin1(theme));
            world.resize(row.window);
            ASSERT_TRUE(settled(tuner));
            // Only the punk theme of these two has a band above the case; walnut expects none.
            const double band = QByteArray(theme) == "punk" ? 56 : 0;
            EXPECT_EQ(tuner->topPadding(), band);
            EXPECT_EQ(tuner->position(), QPointF(0, 0));
            EXPECT_EQ(tuner->size(), region->size());
            // 2.0625 is 660 / 320, the shape of the design space. A region 660 wide would need
            // 320, and 376 with the punk band, as the band is added after the division.
            const double aspect = region->width() / 2.0625 + band;
            const QRectF canvas = tuner->canvasRect();
            if (row.aspectHeight) {
                EXPECT_DOUBLE_EQ(region->height(), aspect);
                EXPECT_DOUBLE_EQ(canvas.width(), region->width());
            } else {
                // With too little height, the height decides the scale: the canvas fills what the
                // band leaves and is centred across the region, with space left at the sides.
                EXPECT_LT(region->height(), aspect);
                EXPECT_DOUBLE_EQ(canvas.height(), region->height() - band);
                EXPECT_NEAR(canvas.center().x(), region->width() / 2, 0.5);
            }
            EXPECT_NEAR(canvas.top(), band, 0.5);
            // The shadow lies under the case, with its corners.
            EXPECT_EQ(shadow->parentItem(), region);
            EXPECT_TRUE(shadow->isVisible());
            EXPECT_EQ(QRectF(shadow->position(), shadow->size()), tuner->caseRect());
            EXPECT_DOUBLE_EQ(shadow->radius(), tuner->caseRadius());
            EXPECT_NEAR(tuner->caseRadius(), tuner->face()->caseShape().radius * canvas.width() / 660, 1e-9);
            // The comparison above would also hold for a radius of 0 on both sides, so this asks
            // for corners that are really round.
            EXPECT_GT(tuner->caseRadius(), 5);
        }
    }
}

TEST(TunerInWindow, BandGrowsWithTheSpringAndTheLayersMoveWithoutRepainting)
{
    ViewWorld world;
    world.resize({780, 1200});
    TunerView *tuner = tunerOf(world);
    QQuickItem *region = world.item(QStringLiteral("tunerRegion"));
    // Settled first, so the samples below belong to the theme change and not to the window's first
    // layout.
    ASSERT_TRUE(tuner && region && settled(tuner));
    struct Sample
    {
        double padding, height;
    };
    QList<Sample> samples;
    // The region's height is read at the very moment the tuner reports a new layout, so a region
    // that followed one step late would show up as a mismatch.
    QObject::connect(tuner, &TunerView::layoutChanged, tuner, [&] {
        samples.append({tuner->topPadding(), region->height()});
    });

    world.app().preferences().setThemeRaw(QStringLiteral("punk"));
    EXPECT_TRUE(tuner->clockRunning());
    ASSERT_TRUE(settled(tuner));
    EXPECT_EQ(tuner->topPadding(), 56);
    // Counts samples clearly between the two rests of 0 and 56. A band that jumped would have
    // none, and an overshoot beyond 56 is not counted.
    const auto between = std::count_if(
        samples.begin(), samples.end(), [](const Sample &s) { return s.padding > 1 && s.padding < 55; });
    EXPECT_GE(between, 3) << "the band jumped";
    // This must hold at every step, not just at the end: the region makes room for exactly as much
    // band as the tuner has.
    for (const Sample &s : samples)
        EXPECT_DOUBLE_EQ(s.height, region->width() / 2.0625 + s.padding) << s.padding;
    // The face changed once; the band's growth only moved its layers.
    const QList<TunerLayerItem *> layers = tunertest::layersOf(*tuner);
    ASSERT_FALSE(layers.isEmpty());
    for (TunerLayerItem *layer : layers)
        EXPECT_EQ(layer->paintCount(), 1) << int(layer->slot());
}

TEST(TunerInWindow, StartsOnTheCurrentStationAndFollowsTheStore)
{
    ViewWorld world;
    TunerView *tuner = tunerOf(world);
    ASSERT_NE(tuner, nullptr);
    // The store starts with the first station of the library current; the needle starts there, no glide.
    const std::optional<RadioStation> first = world.store().current();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(tuner->needleFrequency(), first->dialFrequency());
    EXPECT_FALSE(tuner->clockRunning());
    EXPECT_EQ(tuner->frame().console.title, first->name);

    RadioStore &store = world.store();
    const RadioStation abc = stationNamed(QStringLiteral("abc"));
    RadioStoreTestAccess::onAir(store, abc, QStringLiteral("Ramones"), QStringLiteral("Judy Is a Punk"));
    RadioStoreTestAccess::setState(store, RadioPlaybackState::playing());
    // The properties follow the store within the call, so they are read without waiting; needle
    // and console text may come later and are waited for.
    EXPECT_TRUE(tuner->hasStation());
    EXPECT_EQ(tuner->station(), abc);
    EXPECT_EQ(tuner->playbackState(), RadioPlaybackState::playing());
    // The needle glides to the new station's dial.
    EXPECT_TRUE(tuner->clockRunning());
    EXPECT_TRUE(waitFor([&] { return std::abs(tuner->needleFrequency() - abc.dialFrequency()) < 1e-9; }, 2000));
    ASSERT_TRUE(settled(tuner));
    EXPECT_EQ(tuner->frame().console.status, QStringLiteral("DIREKTESENDING"));
    // The detail joins artist and title with a dash, the third and fourth values given to onAir().
    EXPECT_EQ(tuner->frame().console.detail, QStringLiteral("Ramones \u2014 Judy Is a Punk"));

    // A present but empty title is still a title.
    RadioStoreTestAccess::onAir(store, abc, std::nullopt, QString());
    // The artist was given as nullopt and the title as an empty string, so only the title counts
    // as present. Neither has text to show, and the detail line becomes empty.
    EXPECT_TRUE(tuner->hasLiveSongTitle());
    EXPECT_FALSE(tuner->hasLiveArtist());
    EXPECT_TRUE(waitFor([&] { return tuner->frame().console.detail.isEmpty(); }));

    RadioStoreTestAccess::setRouletteScanning(store, true);
    EXPECT_TRUE(tuner->rouletteScanning());
    // Scanning keeps the clock running by itself, although the needle had come to rest before.
    EXPECT_TRUE(tuner->clockRunning());
    RadioStoreTestAccess::setRouletteScanning(store, false);
    EXPECT_TRUE(settled(tuner));

    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Radioresepsjonen");
    episode.title = QStringLiteral("Episode 1");
    RadioStoreTestAccess::setEpisode(store, episode);
    EXPECT_TRUE(tuner->hasPodcastEpisode());
    // The episode takes the station's place: the tuner no longer reports `abc`, which was on air
    // until now.
    EXPECT_FALSE(tuner->hasStation());
    EXPECT_EQ(tuner->podcastEpisode().showTitle, episode.showTitle);
    EXPECT_TRUE(waitFor([&] { return tuner->frame().console.title == episode.showTitle; }));
}

TEST(TunerInWindow, NeedleStartsAtTheEmptyDialWithNoStation)
{
    WorldOptions options;
    // An empty library leaves the store without a current station, which is checked before the
    // needle's place is.
    options.stations = QList<RadioStation>();
    ViewWorld world({}, options);
    TunerView *tuner = tunerOf(world);
    ASSERT_NE(tuner, nullptr);
    EXPECT_FALSE(world.store().current());
    EXPECT_FALSE(tuner->hasStation());
    EXPECT_DOUBLE_EQ(tuner->needleFrequency(), 96.5);
    EXPECT_FALSE(tuner->clockRunning());
}

TEST(TunerInWindow, ClockStopsWhileTheWindowIsHidden)
{
    ViewWorld world;
    TunerView *tuner = tunerOf(world);
    ASSERT_NE(tuner, nullptr);
    RadioStoreTestAccess::setState(world.store(), RadioPlaybackState::connecting());
    EXPECT_TRUE(tuner->clockRunning());
    // Closing the window only hides it: a tuner connecting in the tray costs nothing.
    world.window()->close();
    EXPECT_TRUE(waitFor([&] { return !tuner->clockRunning(); }, 2000));
    EXPECT_FALSE(world.window()->isVisible());
    // The clock has stopped once; the extra wait catches one that starts again while the window is
    // still hidden.
    spin(200);
    EXPECT_FALSE(tuner->clockRunning());
    world.window()->show();
    // The store is still connecting, so showing the window is enough to start the clock again.
    EXPECT_TRUE(waitFor([&] { return tuner->clockRunning(); }, 2000));
    RadioStoreTestAccess::setState(world.store(), RadioPlaybackState::playing());
    // Playing alone needs no clock, and the change stops it within the call, so there is nothing
    // to wait for.
    EXPECT_FALSE(tuner->clockRunning());
}

TEST(TunerInWindow, ReduceMotionSettingStopsTheMotion)
{
    ViewWorld world;
    TunerView *tuner = tunerOf(world);
    ASSERT_TRUE(tuner && world.reduceMotion());
    RadioStoreTestAccess::setState(world.store(), RadioPlaybackState::connecting());
    EXPECT_TRUE(tuner->clockRunning());

    world.reduceMotion()->set(true);
    EXPECT_TRUE(tuner->reduceMotion());
    // The state is still connecting, which ran the clock a moment ago; the setting alone stops it,
    // and at once.
    EXPECT_FALSE(tuner->clockRunning());
    // The needle jumps to a new station.
    const RadioStation abc = stationNamed(QStringLiteral("abc"));
    RadioStoreTestAccess::onAir(world.store(), abc, std::nullopt, std::nullopt);
    EXPECT_FALSE(tuner->clockRunning());
    // Compared exactly, because a jump puts the needle on the value itself; the glide tested
    // earlier is allowed a small remainder.
    EXPECT_TRUE(waitFor([&] { return tuner->needleFrequency() == abc.dialFrequency(); }));

    world.reduceMotion()->set(false);
    // Nothing else has changed since the clock was stopped, so the connecting state takes up its
    // motion again.
    EXPECT_TRUE(tuner->clockRunning());
}

TEST(TunerInWindow, ScreenReadersFindTheTunerAndItsStation)
{
    ViewWorld world;
    TunerView *tuner = tunerOf(world);
    ASSERT_NE(tuner, nullptr);
    // Looks the node up anew on each call, so every check reads the description as it is then and
    // not an earlier copy.
    const auto node = [&] { return accessibleNodeFor(world.window(), tuner); };
    ASSERT_TRUE(node());
    EXPECT_EQ(node()->role, QAccessible::Graphic);
    EXPECT_EQ(node()->name, QStringLiteral("Quillbrassa tuner"));
    EXPECT_EQ(node()->description, world.store().current()->name);
    // Only the centre is compared, so rounding the node's rectangle to whole pixels cannot fail
    // the check.
    EXPECT_TRUE(sceneRect(world.item(QStringLiteral("tunerRegion"))).contains(QRectF(node()->rect).center()));

    RadioStoreTestAccess::onAir(
        world.store(), stationNamed(QStringLiteral("Radio Gr\u00FCnerl\u00F8kka")), std::nullopt, std::nullopt);
    EXPECT_EQ(node()->description, QStringLiteral("Radio Gr\u00FCnerl\u00F8kka"));
    // An episode names no station.
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Radioresepsjonen");
    RadioStoreTestAccess::setEpisode(world.store(), episode);
    // The station set just before must be gone from the description, although it was never taken
    // off by name.
    EXPECT_EQ(node()->description, QStringLiteral("Klar"));
}

// Drawn in the window, under every renderer.
class TunerWindowPixels : public tunertest::DrawnTest
{
};

TEST_F(TunerWindowPixels, NeedleAndShadowDrawWhereTheCaseIs)
{
    ViewWorld world;
    world.resize({920, 820});
    TunerView *tuner = tunerOf(world);
    QQuickItem *region = world.item(QStringLiteral("tunerRegion"));
    ASSERT_TRUE(tuner && region && settled(tuner));
    const QRectF canvas = tuner->canvasRect();
    const double s = canvas.width() / 660;
    // Takes a design point to the tuner's own coordinates: scaled by s, then moved by the canvas
    // corner. On a canvas 990 wide s is 1.5, so a design distance of 6 becomes 9.
    const auto design = [&](QPointF p) { return canvas.topLeft() + p * s; };
    const double needle = faceAnatomy::dialX(68, 524, tuner->needleFrequency());

    const QRectF caseRect = tuner->caseRect();
    const QPointF belowCase(caseRect.center().x(), caseRect.bottom() + 6);
    QImage shot = grab(world.window());
    const QColor red = pixel(shot, tuner, design({needle, 128}));
    EXPECT_GT(red.red(), 150) << red.name().toStdString();
    EXPECT_LT(red.green(), 90) << red.name().toStdString();
    // Six design units to the side the colour must be clearly different, so the red belongs to a
    // narrow needle and not to a red dial.
    EXPECT_FALSE(near(pixel(shot, tuner, design({needle + 6, 128})), red, 40));
    const QColor shaded = pixel(shot, tuner, belowCase);

    // The same point is read with and without the shadow, so the check does not depend on the
    // colour of the window behind it.
    region->setProperty("hasCase", false);
    // The shadow must be hidden before the second grab, or both readings would show it.
    ASSERT_TRUE(waitFor([&] { return !isShown(world.item(QStringLiteral("tunerShadow"))); }));
    shot = grab(world.window());
    const QColor bare = pixel(shot, tuner, belowCase);
    // Black at 0.45 spread by the blur and moved down by 10: well over half of it lies 6 below the case.
    EXPECT_LT(shaded.lightness(), bare.lightness() * 0.85)
        << shaded.name().toStdString() << " " << bare.name().toStdString();
    // Black at opacity a leaves 1 − a of the lightness. Just over half of 0.45 leaves at most
    // 0.775, under the 0.85 above, and the full 0.45 leaves 0.55. A value below 0.4 would mean
    // something darker than the shadow.
    EXPECT_GT(shaded.lightness(), bare.lightness() * 0.4);
}

// Solid pictures in place of the mascots, so their pixels are known.
struct SolidMascots
{
    QTemporaryDir dir;
    SolidMascots()
    {
        QDir(dir.path()).mkpath(QStringLiteral("pictures"));
        for (const auto &[name, colour] :
            {std::pair {"punk-top", QColor(255, 0, 255)}, {"punk-side", QColor(0, 255, 255)}}) {
            QImage picture(100, 200, QImage::Format_ARGB32_Premultiplied);
            picture.fill(colour);
            picture.save(dir.filePath(QStringLiteral("pictures/%1.png").arg(QString::fromLatin1(name))));
        }
        // The folder of solid pictures comes first and so wins over the real mascots; the second
        // root supplies the other resources.
        resourceBundle::setSearchRoots({dir.path(), QStringLiteral(QB_BINARY_DIR "/resources")});
    }
    ~SolidMascots() { resourceBundle::setSearchRoots({}); }
};

TEST_F(TunerWindowPixels, MascotsStandAboveTheHeaderAndTheTunerLetsClicksThrough)
{
    // Comes before the world, so the pictures are in place when the tuner is built, and goes after
    // it, as locals are destroyed in reverse order.
    SolidMascots pictures;
    WorldOptions options;
    // The theme is set before the start, so the tuner begins with its mascots and does not have to
    // change to them.
    options.preferences = {{QStringLiteral("brassaTheme"), QStringLiteral("punk")}};
    ViewWorld world({}, options);
    world.resize({1600, 1200});
    TunerView *tuner = tunerOf(world);
    QQuickItem *header = world.item(QStringLiteral("headerRegion"));
    QQuickItem *region = world.item(QStringLiteral("tunerRegion"));
    ASSERT_TRUE(tuner && header && region && settled(tuner));

    // An opaque stand-in in the header's stacking place that reaches down over the tuner's region: the tuner
    // draws over it, and it gets the clicks the tuner lets through.
    QQmlComponent component(&world.app().engine());
    component.setData("import QtQuick\n"
                      "MouseArea { property int clicks: 0; onClicked: clicks++\n"
                      "    Rectangle { anchors.fill: parent; color: '#00ff00' } }\n",
        QUrl(QStringLiteral("qrc:/tunertest/Probe.qml")));
    std::unique_ptr<QQuickItem> probe(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    // Only the visual parent: the unique_ptr keeps the probe and deletes it before the world goes.
    probe->setParentItem(header);
    probe->setZ(100);
    // Reaches from the top of the header to the bottom of the tuner's region, so header, gap and
    // tuner all have the probe behind them.
    probe->setSize({header->width(), region->y() + region->height() - header->y()});

    const QList<TunerMascotItem *> tops = tunertest::mascotsOf(*tuner, QStringLiteral("topMascot"));
    const QList<TunerMascotItem *> sides = tunertest::mascotsOf(*tuner, QStringLiteral("sideMascot"));
    ASSERT_EQ(tops.size(), 1);
    ASSERT_EQ(sides.size(), 1);
    const QRectF top = tuner->mapRectToItem(world.mainView(), tops[0]->pictureRect());
    const QRectF side = tuner->mapRectToItem(world.mainView(), sides[0]->pictureRect());
    const QRectF regionRect = inMainView(world, region);
    // The top mascot rises out of the region, up into the gap under the header and over its edge.
    EXPECT_NEAR(top.top(), regionRect.top() - 18, 0.5);
    // Above its region the mascot crosses the gap and overlaps the header, so the order of drawing
    // matters there.
    EXPECT_LT(top.top(), inMainView(world, header).bottom());
    EXPECT_GT(side.right(), inMainView(world, tuner).left() + tuner->canvasRect().right());

    const QImage shot = grab(world.window());
    QQuickItem *view = world.mainView();
    // Eight above the region lies within the 18 the mascot rises, so this point is on the picture
    // but outside the tuner's region.
    const QPointF risen(top.center().x(), regionRect.top() - 8);
    EXPECT_EQ(pixel(shot, view, risen), QColor(255, 0, 255));
    EXPECT_EQ(pixel(shot, view, side.center()), QColor(0, 255, 255));
    // The probe covers this place too; a result near its green would mean that it hides the tuner.
    EXPECT_FALSE(near(pixel(shot, view, inMainView(world, tuner).center()), QColor(0, 255, 0), 60));
    // At the same height as the probe on the mascot, but near the left edge where no mascot
    // stands, the green shows. So the probe does reach here, and the mascot is drawn over it.
    EXPECT_EQ(pixel(shot, view, {regionRect.left() + 4, regionRect.top() - 8}), QColor(0, 255, 0));

    // All three points show the tuner's drawing: the risen mascot, the side mascot and the middle
    // of the case. Each click must still pass through to the probe beneath, so a count under 3
    // means that one of them was caught on the way.
    for (const QPointF at : {risen, side.center(), regionRect.center()})
        click(view, at);
    EXPECT_EQ(probe->property("clicks").toInt(), 3);
}

} // namespace
