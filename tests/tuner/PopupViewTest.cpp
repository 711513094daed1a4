/*
 * Runs the two pop-ups in real windows and checks their timing, clicks, accessibility, sound and
 * pixels. A test sets a boolean on the main view, a loader then creates the pop-up, and the
 * pop-up's dismissal clears the boolean and empties the loader again. Tests therefore wait for the
 * loader's item before touching it, and must not use the pop-up's parts once the boolean is false.
 * Resource search roots are shared by the process, so they are set before the view world is built.
 * Most timing is in real milliseconds, with bounds that leave room for a slow machine.
 */
#include "TunerHarness.h"
#include "support/NullSink.h"
#include "support/QtPrinters.h"
#include "support/views/ViewWorld.h"

#include "audio/OiSoundPlayer.h"
#include "platform/ResourceBundle.h"
#include "tuner/PopupBadge.h"
#include "tuner/PopupPose.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace viewtest;

namespace {

// Ties one pop-up's names to its look, so the same test body serves both: as the parameter of the
// suite below, and as the loop variable of the pixel tests.
struct Kind
{
    const char *name;
    // The QML type name, pasted into the source text that the pixel test loads.
    const char *view;
    const char *flag; // MainView's
    const char *loader;
    PopupLook look;
};

const Kind oi {"oi", "OiPopupView", "showingOiPopup", "oiPopupLoader", PopupLook::oi()};
const Kind dub {"dub", "DubPopupView", "showingDubPopup", "dubPopupLoader", PopupLook::dub()};

// Gives test names ending in /oi and /dub instead of an index. The test framework accepts only
// letters, digits and underscores here, and the names must differ.
std::string kindName(const ::testing::TestParamInfo<Kind> &info)
{
    return info.param.name;
}

// Waits for a moment on the clock rather than for a duration, so time already spent loading or
// waiting does not push later steps back. Returns at once when the moment has passed.
void runUntil(const QElapsedTimer &clock, qint64 ms)
{
    while (clock.elapsed() < ms)
        spin(5);
}

// Turns about the origin with y pointing down, so positive angles look clockwise: (42, −12) by 90°
// becomes (12, 42). It is worked out apart from badgeTransform, which gives the tests a second
// opinion on the badge's place.
QPointF rotated(QPointF p, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a)};
}

// The showing pop-up of a kind, and what a test reads and clicks on it.
struct Shown
{
    // Goes null when the loader deletes the pop-up. The methods below dereference it unchecked, so
    // callers assert it first and stop using them after dismissal.
    QPointer<QQuickItem> popup;

    // Looks the part up by object name among all descendants; null if there is none.
    QQuickItem *part(const char *name) const { return popup->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    double progress() const { return popup->property("progress").toDouble(); }
    bool dismissing() const { return popup->property("dismissing").toBool(); }
    // Where the badge's star is drawn: its frame's centre moved by `at`, through the badge's transform.
    QPointF badgePoint(QPointF at = {}) const
    {
        // The cast is needed because frame() belongs to PopupBadge. The offset is in the badge's
        // own coordinates, so it is scaled and turned along with the badge.
        auto *badge = qobject_cast<PopupBadge *>(part("popupBadge"));
        return badge->mapToScene(badge->frame().center() + at);
    }
    // A point 0.9 of the way out on the burst's tip at 170° (y down): left of the picture, clear of the badge.
    QPointF burstTip() const
    {
        QQuickItem *burst = part("popupBurst");
        const double a = 170 * std::numbers::pi / 180;
        // In the burst's own coordinates this is about (230 − 203.9, 230 + 35.9) = (26.1, 265.9);
        // mapToScene then adds the burst's current scale and angle.
        return burst->mapToScene(QPointF(230, 230) + 0.9 * 230 * QPointF(std::cos(a), std::sin(a)));
    }
};

// The app with the build's bundle: its pictures, sounds and fonts.
struct BuiltBundle
{
    // The roots are process-wide, so the destructor empties them again for the tests that follow.
    BuiltBundle() { resourceBundle::setSearchRoots({QStringLiteral(QB_BINARY_DIR "/resources")}); }
    ~BuiltBundle() { resourceBundle::setSearchRoots({}); }
};

class PopupsInWindow : public ::testing::TestWithParam<Kind>
{
protected:
    // As a fixture member it is built before the test body and destroyed after it, so the roots
    // are in place for the whole life of the body's ViewWorld.
    BuiltBundle bundle;

    QQuickItem *loaderOf(ViewWorld &world) { return world.item(QString::fromLatin1(GetParam().loader)); }
    bool flag(ViewWorld &world) { return world.mainView()->property(GetParam().flag).toBool(); }
    // Only sets the boolean; use waitShown to get hold of the pop-up.
    void show(ViewWorld &world) { world.mainView()->setProperty(GetParam().flag, true); }
    // The main view's change signal of the flag, for a QSignalSpy.
    QByteArray flagChanged() const { return QByteArray("2") + GetParam().flag + "Changed()"; }
    // Shows the pop-up and starts a clock at that moment.
    QElapsedTimer showTimed(ViewWorld &world)
    {
        QElapsedTimer clock;
        // Started before the flag is set, so the reading is never less than the pop-up's own age.
        // Lower time bounds stay valid however long loading takes.
        clock.start();
        show(world);
        return clock;
    }

    Shown waitShown(ViewWorld &world)
    {
        Shown shown;
        // The result is dropped on purpose: on a timeout the popup stays null, and the callers
        // assert on that.
        waitFor([&] {
            shown.popup = loaderOf(world)->property("item").value<QQuickItem *>();
            return shown.popup != nullptr;
        });
        return shown;
    }
};

TEST_P(PopupsInWindow, ShowsWithItsSoundThenGoesAfterItsTimeWithOneDismissal)
{
    ViewWorld world;
    QQuickItem *view = world.mainView();
    // Created before the pop-up is shown, so that the change to true is counted as well. The
    // leading "2" in the signature is what the SIGNAL macro adds; the macro itself cannot be used
    // with a name known only at run time.
    QSignalSpy changes(view, flagChanged().constData());
    const QElapsedTimer clock = showTimed(world);
    const Shown shown = waitShown(world);
    ASSERT_NE(shown.popup, nullptr);
    // The spy keeps its count after the pop-up is deleted, which lets it be read at the end.
    QSignalSpy dismissals(shown.popup, SIGNAL(dismiss()));
    // It covers the main view, under the menu bar.
    EXPECT_EQ(sceneRect(shown.popup), sceneRect(view));
    EXPECT_EQ(shown.popup->parentItem()->z(), 50);
    EXPECT_TRUE(isShown(shown.part("popupBurst")));
    EXPECT_TRUE(isShown(shown.part("popupPicture")));
    EXPECT_TRUE(isShown(shown.part("popupBadge")));
    if (testsupport::NullSink::serverAvailable()) {
        EXPECT_TRUE(OiSoundPlayer::shared().isStreamOpen());
    }
    // The entrance springs to rest, and then nothing draws.
    EXPECT_TRUE(waitFor([&] { return shown.progress() == 1; }, 1200));
    // Rules out a pop-up that jumps straight to its rest.
    EXPECT_GT(clock.elapsed(), 300);
    spin(100); // the frame that shows the rest
    {
        tunertest::OwnFrames frames(*world.window());
        spin(400);
        EXPECT_EQ(frames.count(), 0);
    }

    // Still short of the shorter display time of 1.55 s, so neither pop-up may have begun to fade.
    runUntil(clock, 1500);
    EXPECT_TRUE(flag(world));
    EXPECT_FALSE(shown.dismissing());
    // Display time plus the 0.18 s fade: 1730 ms for oi, 1830 ms for dub. The flag drops at the
    // end of the fade, not at its start.
    const qint64 expected = std::lround((GetParam().look.dismissAfter + 0.18) * 1000);
    ASSERT_TRUE(waitFor([&] { return !flag(world); }, 2000));
    EXPECT_GE(clock.elapsed(), expected - 20);
    EXPECT_LT(clock.elapsed(), expected + 600);
    EXPECT_EQ(loaderOf(world)->property("item").value<QQuickItem *>(), nullptr);
    EXPECT_EQ(dismissals.count(), 1);
    // Gives a late second dismissal time to show itself; the two changes are the one to true and
    // the one back.
    spin(400);
    EXPECT_EQ(changes.count(), 2);

    // Asked again, a fresh pop-up shows.
    show(world);
    const Shown again = waitShown(world);
    ASSERT_NE(again.popup, nullptr);
    EXPECT_TRUE(isShown(again.part("popupBadge")));
    // Below 1 means that the entrance is running anew rather than a finished pop-up being shown
    // again.
    EXPECT_LT(again.progress(), 1);
    EXPECT_TRUE(flag(world));
}

TEST_P(PopupsInWindow, BackdropPictureAndBadgeClicksFadeAtOnceAndTheBurstTakesItsClick)
{
    ViewWorld world;
    QQuickItem *view = world.mainView();
    struct Target
    {
        const char *what;
        std::function<QPointF(const Shown &)> at;
        bool dismisses;
    };
    // All targets share one world, so each round has to end with the flag false before the next
    // one sets it.
    const QList<Target> targets = {
        {"burst tip", [](const Shown &s) { return s.burstTip(); }, false},
        {"backdrop corner",
            [&](const Shown &) {
                // Just inside the bottom left corner of the main view.
                return view->mapToScene({4, view->height() - 4});
            },
            true},
        {"picture",
            [](const Shown &s) {
                QQuickItem *picture = s.part("popupPicture");
                // The badge sits at the picture's top right, so a point in the middle and 70% of
                // the way down belongs to the picture.
                return picture->mapToScene(QPointF(picture->width() / 2, picture->height() * 0.7));
            },
            true},
        {"badge",
            [](const Shown &s) {
                // For oi this is 60 to the right of the badge's centre, which the 9° turn at rest
                // makes about (59.3, 9.4) on screen.
                return s.badgePoint({0.8 * s.popup->property("look").value<PopupLook>().badgeFrame.width() / 2, 0});
            },
            true},
    };
    for (const Target &target : targets) {
        SCOPED_TRACE(target.what);
        show(world);
        const Shown shown = waitShown(world);
        ASSERT_NE(shown.popup, nullptr);
        QSignalSpy dismissals(shown.popup, SIGNAL(dismiss()));
        // The parts grow and turn during the entrance, so the click point is computed once they
        // stand still.
        ASSERT_TRUE(waitFor([&] { return shown.progress() == 1; }, 1200));
        QElapsedTimer clock;
        // Timed from the click, so the bounds below measure the fade alone.
        clock.start();
        clickAt(world.window(), target.at(shown));
        if (!target.dismisses) {
            // Longer than the 0.18 s fade, so a dismissal started by this click would have shown
            // by now.
            spin(300);
            EXPECT_FALSE(shown.dismissing());
            EXPECT_EQ(shown.progress(), 1);
            EXPECT_TRUE(flag(world));
            // Let it go by itself before the next target.
            ASSERT_TRUE(waitFor([&] { return !flag(world); }, 2500));
            continue;
        }
        EXPECT_TRUE(shown.dismissing());
        EXPECT_TRUE(waitFor([&] { return shown.progress() < 1; }, 300));
        // A second click during the fade changes nothing.
        clickAt(world.window(), view->mapToScene({4, 4}));
        ASSERT_TRUE(waitFor([&] { return !flag(world); }, 1000));
        // The fade's 0.18 s, well before the pop-up's own time would have come (over a second later).
        EXPECT_GE(clock.elapsed(), 170);
        EXPECT_LT(clock.elapsed(), 800);
        EXPECT_EQ(dismissals.count(), 1);
    }
}

// Presses the badge through the accessibility interface, with no pointer event, and expects the
// same dismissal as a click gives.
TEST_P(PopupsInWindow, ScreenReadersFindTheBadgeAndPressItToDismiss)
{
    ViewWorld world;
    show(world);
    const Shown shown = waitShown(world);
    ASSERT_NE(shown.popup, nullptr);
    const std::optional<AccessibleNode> badge = accessibleNodeFor(world.window(), shown.part("popupBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->role, QAccessible::Button);
    EXPECT_EQ(badge->name, GetParam().look.word);
    ASSERT_TRUE(badge->actions.contains(QAccessibleActionInterface::pressAction()));
    badge->interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Checked without waiting: the press must start the dismissal before doAction returns.
    EXPECT_TRUE(shown.dismissing());
    EXPECT_TRUE(waitFor([&] { return !flag(world); }, 1000));
}

// Timeline in ms: shown at 0, clicked at 300, gone by about 480, shown again at 1000, checked at
// 2300. A leftover timer of the first pop-up would end its fade at 1730 (oi) or 1830 (dub), before
// the check, while the second one is due at 2730 or 2830, after it. Changing one of these times
// means checking that this order still holds.
TEST_P(PopupsInWindow, NewerPopupOutlivesTheOldTimer)
{
    ViewWorld world;
    QQuickItem *view = world.mainView();
    QSignalSpy changes(view, flagChanged().constData());
    const QElapsedTimer clock = showTimed(world);
    ASSERT_NE(waitShown(world).popup, nullptr);
    // The springs take more than 0.4 s to settle, so this click comes in the middle of the
    // entrance.
    runUntil(clock, 300);
    click(view, QPointF(4, 4));
    ASSERT_TRUE(waitFor([&] { return !flag(world); }, 1000));
    EXPECT_LT(clock.elapsed(), 900);
    runUntil(clock, 1000);
    show(world);
    ASSERT_NE(waitShown(world).popup, nullptr);
    // The first pop-up's own timer would have run out at its time and dismissed 0.18 s later.
    runUntil(clock, 1000 + 1300);
    EXPECT_TRUE(flag(world));
    EXPECT_NE(loaderOf(world)->property("item").value<QQuickItem *>(), nullptr);
    // The second one goes after its own time.
    ASSERT_TRUE(waitFor([&] { return !flag(world); }, 2500));
    EXPECT_GT(clock.elapsed(), 1000 + std::lround(GetParam().look.dismissAfter * 1000));
    runUntil(clock, clock.elapsed() + 600);
    // Two for each pop-up, on and off. The extra 600 ms would let a stray change be counted.
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(flag(world));
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupsInWindow, ::testing::Values(oi, dub), kindName);

TEST(PopupSound, OiIsHeardOnANullSink)
{
    if (!testsupport::NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    // Must come before the world, as the shout is read from the bundle.
    const BuiltBundle bundle;
    testsupport::NullSink sink(QStringLiteral("qb_popup_view"));
    ASSERT_TRUE(sink.isValid());
    ViewWorld world;
    // Recording starts ahead of the pop-up so that the beginning of the sound is not lost.
    sink.startRecording();
    spin(300);
    world.mainView()->setProperty("showingOiPopup", true);
    ASSERT_TRUE(waitFor([&] { return OiSoundPlayer::shared().isStreamOpen(); }, 2000));
    // The player has to close its stream by itself once the sound has ended; nothing here asks it
    // to.
    EXPECT_TRUE(waitFor([&] { return !OiSoundPlayer::shared().isStreamOpen(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return sink.streams().isEmpty(); }));
    spin(500);
    const std::vector<float> heard = sink.stopRecording();
    float peak = 0;
    std::size_t sounding = 0;
    for (float v : heard) {
        peak = std::max(peak, std::abs(v));
        // Counts the samples louder than 0.02, so the silence recorded before and after the shout
        // adds nothing.
        sounding += std::abs(v) > 0.02f;
    }
    EXPECT_GT(peak, 0.5f);
    // Most of the shout's 0.6 s, both channels.
    EXPECT_GT(sounding, std::size_t(0.3 * 48000));
}

// Drawn, under every renderer.
class PopupPixels : public tunertest::DrawnTest
{
};

// Loads each pop-up directly as a view, without the main view's flag and loader, and drives its
// entrance with a pinned clock.
TEST_F(PopupPixels, AtRestTheBackdropDimsAndTheBadgeStandsTurnedAtTheTopRightOfThePicture)
{
    tunertest::PinnedClock clock(7.9e8);
    ViewWorld world;
    for (const Kind &kind : {oi, dub}) {
        SCOPED_TRACE(kind.name);
        // The previous round left the clock 30 s ahead, so it is set back before the next pop-up
        // takes its starting time.
        clock.set(7.9e8);
        QQuickItem *popup = world.loadView(QByteArray("import Quillbrassa.Tuner\n") + kind.view + " {}\n", {920, 820});
        ASSERT_NE(popup, nullptr);
        world.viewWindow()->setColor(Qt::white);
        // The clock stands still, so the entrance cannot have advanced yet.
        EXPECT_EQ(popup->property("progress").toDouble(), 0);
        // Long past its settling time on the pinned clock: the pose holds at rest, whatever the timers do.
        clock.set(7.9e8 + 30);
        ASSERT_TRUE(waitFor([&] { return popup->property("progress").toDouble() == 1; }));
        QQuickItem *group = popup->findChild<QQuickItem *>(QStringLiteral("popupGroup"));
        auto *badge = popup->findChild<PopupBadge *>(QStringLiteral("popupBadge"));
        ASSERT_TRUE(group && badge);
        auto *picture = popup->findChild<QQuickItem *>(QStringLiteral("popupPicture"));
        ASSERT_TRUE(isShown(picture));
        EXPECT_EQ(group->width(), picture->property("pictureSize").toSizeF().width());
        EXPECT_EQ(group->height(), 360);
        EXPECT_NEAR(sceneRect(group).center().x(), 460, 0.5);
        EXPECT_NEAR(sceneRect(group).center().y(), 410, 0.5);

        // The badge's frame in the group: its top right corner on the group's.
        const QSizeF frame = kind.look.badgeFrame;
        // The place before the shift and turn, in the group's coordinates; the group's scene
        // position is added only after the transform.
        const QRectF unmoved(group->width() - frame.width(), 0, frame.width(), frame.height());
        const QTransform place = popupMotion::badgeTransform(unmoved, 1, kind.look.badgeAngleRest);
        const QPointF origin = sceneRect(group).topLeft();
        const QImage shot = grab(world.viewWindow());
        // A point on either side of the centre, so that a wrong angle moves one up and the other
        // down.
        for (const QPointF along : {QPointF(0.8 * frame.width() / 2, 0), QPointF(-0.8 * frame.width() / 2, 0)}) {
            const QPointF at = origin + place.map(unmoved.center() + along);
            EXPECT_TRUE(near(pixelAt(shot, at), kind.look.badgeFill, 3))
                << pixelAt(shot, at).name().toStdString() << " at " << at.x() << "," << at.y();
        }
        // Black at 0.68 over the window.
        EXPECT_TRUE(near(pixelAt(shot, {3, 3}), QColor(82, 82, 82), 2)) << pixelAt(shot, {3, 3}).name().toStdString();
        // The corner opposite to the one above shows that the backdrop spans the whole view. White
        // under black at 0.68 leaves 255·0.32 = 81.6, rounded to 82.
        EXPECT_TRUE(near(pixelAt(shot, {917, 817}), QColor(82, 82, 82), 2));
    }
}

// With no picture to size it, the group shrinks to the badge's frame, and the badge keeps its
// shift and turn from there.
TEST_F(PopupPixels, WithoutPicturesTheBadgeStandsAtTheCentreMovedAndTurned)
{
    // Everything of the bundle but its pictures.
    QTemporaryDir root;
    for (const char *kind : {"fonts", "sounds"})
        QFile::link(QStringLiteral(QB_BINARY_DIR "/resources/") + kind, root.filePath(QString::fromLatin1(kind)));
    // Set before the world is created, so that the pop-ups never see the pictures.
    resourceBundle::setSearchRoots({root.path()});
    ViewWorld world;
    for (const Kind &kind : {oi, dub}) {
        SCOPED_TRACE(kind.name);
        QQuickItem *view = world.mainView();
        view->setProperty(kind.flag, true);
        QQuickItem *popup = nullptr;
        ASSERT_TRUE(waitFor([&] {
            popup = world.item(QString::fromLatin1(kind.loader))->property("item").value<QQuickItem *>();
            return popup != nullptr;
        }));
        ASSERT_TRUE(waitFor([&] { return popup->property("progress").toDouble() == 1; }, 1200));
        auto *badge = popup->findChild<PopupBadge *>(QStringLiteral("popupBadge"));
        ASSERT_NE(badge, nullptr);
        // The picture item still exists without an image; it just must not be visible.
        EXPECT_FALSE(isShown(popup->findChild<QQuickItem *>(QStringLiteral("popupPicture"))));
        // The group is the badge's frame alone, centred (on whole pixels) in the main view.
        QQuickItem *group = popup->findChild<QQuickItem *>(QStringLiteral("popupGroup"));
        EXPECT_EQ(group->size(), kind.look.badgeFrame);
        const QPointF centre = sceneRect(group).center();
        EXPECT_NEAR(centre.x(), sceneRect(view).center().x(), 0.5);
        EXPECT_NEAR(centre.y(), sceneRect(view).center().y(), 0.5);
        // For oi, (42, −12) turned by 9° is about (43.36, −5.28) from the group's centre.
        const QPointF expected = centre + rotated(popupMotion::badgeShift, kind.look.badgeAngleRest);
        const QPointF drawn = badge->mapToScene(badge->frame().center());
        EXPECT_NEAR(drawn.x(), expected.x(), 0.01);
        EXPECT_NEAR(drawn.y(), expected.y(), 0.01);
        const QImage shot = grab(world.window());
        const QPointF side(0.8 * kind.look.badgeFrame.width() / 2, 0);
        // The side offset is added before turning, because it runs along the badge's own axis. For
        // oi, (102, −12) turned by 9° is about (102.6, 4.1).
        const QPointF fill = centre + rotated(popupMotion::badgeShift + side, kind.look.badgeAngleRest);
        EXPECT_TRUE(near(pixelAt(shot, fill), kind.look.badgeFill, 3)) << pixelAt(shot, fill).name().toStdString();
        // Takes the pop-up down by the flag, without a click or its timer, so that it does not lie
        // over the next kind's.
        view->setProperty(kind.flag, false);
    }
    resourceBundle::setSearchRoots({});
}

} // namespace
