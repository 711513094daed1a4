/*
 * Drives a whole main view inside a ViewWorld and checks what a user would see: region geometry,
 * glow pixels, the visualizer's fade, the banner, the problem alert, shortcuts and pop-ups. The
 * tests set a property on the view or a value in the store, poll with waitFor until the scene has
 * settled, and then read rectangles, properties or grabbed pixels. Store and view must agree in
 * both directions: a click or key has to clear the store's value, and a change in the store has to
 * show or hide the matching item. Animated states need the wait before geometry is read, or the
 * numbers belong to a frame on the way.
 */
#include "support/DirectoryFixture.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/views/ViewWorld.h"

#include "browsers/BrowserTab.h"
#include "shell/theme/BrassaTheme.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace viewtest;

namespace {

// The region's rectangle in the main view's coordinates.
QRectF regionRect(ViewWorld &world, const QString &name)
{
    // A name with no item gives an empty rectangle at 0,0, so the geometry check that follows
    // fails on its numbers rather than on a null pointer.
    QQuickItem *region = world.item(name);
    return region ? region->mapRectToItem(world.mainView(), QRectF(QPointF(0, 0), region->size())) : QRectF();
}

TEST(MainViewLayout, RegionsStackInOrderWithTheirGapsInsideTheWindow)
{
    struct Case
    {
        QSize size;
        bool visualizer;
        bool banner;
    };
    // Three sizes times two visualizer states times two banner states give twelve cases.
    QList<Case> cases;
    for (const QSize size : {QSize(780, 680), QSize(920, 820), QSize(1600, 1200)}) {
        for (const bool visualizer : {true, false}) {
            for (const bool banner : {false, true})
                cases.append({size, visualizer, banner});
        }
    }
    // One world serves every case, so each layout is reached from the one before it and must not
    // depend on that history.
    ViewWorld world;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1×%2 visualizer %3 banner %4")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.visualizer)
                         .arg(c.banner)
                         .toStdString());
        world.mainView()->setProperty("showVisualizer", c.visualizer);
        world.store().setRouletteBanner(
            c.banner ? std::optional<QString>(QStringLiteral("🎲 Tilfeldig stopp: Loopback A")) : std::nullopt);
        world.resize(c.size);
        // The fade runs on the bar's parent, so the bar can count as shown while it is still
        // moving; the geometry is settled once that opacity is 1. When hidden, the bar is gone
        // from the scene altogether, hence the null check.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem *bar = world.item(QStringLiteral("liveVisualizerBar"));
            return c.visualizer ? isShown(bar) && bar->parentItem()->opacity() == 1 : bar == nullptr;
        }));
        const QQuickItem *view = world.mainView();
        const QRectF header = regionRect(world, QStringLiteral("headerRegion"));
        const QRectF tuner = regionRect(world, QStringLiteral("tunerRegion"));
        const QRectF transport = regionRect(world, QStringLiteral("transportRegion"));
        const QRectF browser = regionRect(world, QStringLiteral("browserRegion"));

        EXPECT_EQ(header.topLeft(), QPointF(24, 14));
        // The 48 is the side padding of 24 on both sides.
        EXPECT_EQ(header.width(), view->width() - 48);
        EXPECT_GT(header.height(), 25);
        EXPECT_EQ(tuner.top(), header.bottom() + 16);
        // Holds the bottom of the lowest region placed so far, so the optional regions slot in
        // without separate sums. With neither, the transport starts 16 below the tuner; with the
        // visualizer alone it starts 16 + 78 + 16 = 110 below it.
        qreal above = tuner.bottom();
        if (c.visualizer) {
            const QRectF bar = regionRect(world, QStringLiteral("liveVisualizerBar"));
            EXPECT_EQ(bar.top(), above + 16);
            EXPECT_EQ(bar.height(), 78);
            EXPECT_EQ(bar.left(), 24);
            above = bar.bottom();
        }
        if (c.banner) {
            const QRectF banner = regionRect(world, QStringLiteral("rouletteBanner"));
            EXPECT_EQ(banner.top(), above + 16);
            EXPECT_GT(banner.height(), 20);
            above = banner.bottom();
        } else {
            EXPECT_FALSE(isShown(world.item(QStringLiteral("rouletteBanner"))));
        }
        EXPECT_EQ(transport.top(), above + 16);
        EXPECT_EQ(browser.top(), transport.bottom() + 16);
        // The browser takes what height is left, down to 18 above the view's lower edge, so its
        // height follows from the regions above it.
        EXPECT_DOUBLE_EQ(browser.bottom(), view->height() - 18);
        for (const QRectF &region : {header, tuner, transport, browser}) {
            EXPECT_EQ(region.left(), 24);
            EXPECT_EQ(region.right(), view->width() - 24);
        }
        // The tuner takes at most half of what the two share, and never more than its aspect height.
        const qreal shared = tuner.height() + browser.height();
        // Which limit decides depends on the window. At 780 wide the aspect height is 732 /
        // 2.0625, about 354.9, but at 780 × 680 with the visualizer shown half the shared height
        // is only about 190, so the half wins. The 0.01 allows for rounding.
        EXPECT_LE(tuner.height(), shared / 2 + 0.01);
        EXPECT_LE(tuner.height(), (view->width() - 48) / 2.0625 + 0.01);
        EXPECT_GE(browser.height(), tuner.height());
        // The tightest size without a banner pins the actual split; the inequalities above would
        // also hold for a tuner squeezed to almost nothing.
        if (c.size == QSize(780, 680) && c.visualizer && !c.banner) {
            EXPECT_NEAR(tuner.height(), 190, 10);
            EXPECT_NEAR(browser.height(), 190, 10);
        }
    }
}

// The tuner's aspect height counts its theme's band for the top mascot.
TEST(MainViewLayout, TheTunerStopsAtItsAspectHeightPlusTheMascotBand)
{
    // With a width of 780 the expected heights are about 354.9 for walnut and 354.9 + 56 = 410.9
    // for punk.
    for (const auto &[theme, band] : {std::pair {"walnut", 0}, std::pair {"punk", 56}}) {
        SCOPED_TRACE(theme);
        WorldOptions options;
        options.preferences = {{QStringLiteral("brassaTheme"), QString::fromLatin1(theme)}};
        ViewWorld world({}, options);
        world.resize({1600, 1200});
        world.mainView()->setProperty("showVisualizer", false);
        // The bar must be gone before measuring, or its 78 and its gap would still be taken from
        // the space the tuner and browser share.
        ASSERT_TRUE(waitFor([&] { return world.item(QStringLiteral("liveVisualizerBar")) == nullptr; }));
        // Narrow and tall: half of the shared height is more than the aspect height here, so the
        // aspect limit is the one that decides. The browser ending up taller than the tuner
        // confirms it.
        world.resize({780, 1200});
        const QRectF tuner = regionRect(world, QStringLiteral("tunerRegion"));
        const QRectF browser = regionRect(world, QStringLiteral("browserRegion"));
        EXPECT_NEAR(tuner.height(), 732 / 2.0625 + band, 0.01);
        EXPECT_GT(browser.height(), tuner.height());
    }
}

QColor canvasOf(BrassaTheme theme)
{
    return brassaTheme::palette(theme).canvasBackground;
}

TEST(MainViewGlow, GlowDrawsTheAmbientColourAtTheTopCentreAndPlainCanvasPast520)
{
    // At 1600 wide the centre is at 800, which leaves room on both sides for points farther out
    // than the glow's 520.
    ViewWorld world;
    world.resize({1600, 1200});
    const QQuickItem *view = world.mainView();
    const qreal cx = view->width() / 2;
    // Walnut first, then kawaii: the glow follows a theme change once the colours have blended.
    for (const BrassaTheme theme : {BrassaTheme::walnut, BrassaTheme::kawaii}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        world.app().preferences().setThemeRaw(rawValue(theme));
        const BrassaPalette &palette = brassaTheme::palette(theme);
        // The brightest point should show the glow colour blended onto the canvas, not the raw
        // palette entry.
        const QColor top = over(palette.ambientGlow, palette.canvasBackground);
        QImage shot;
        // The colours blend over time after a theme change, so the window is grabbed again until
        // the top pixel fits. The last grab stays in `shot`, and the checks below read that same
        // settled frame.
        EXPECT_TRUE(waitFor(
            [&] {
                shot = grab(world.window());
                return near(pixel(shot, view, {cx, 2}), top, 3);
            },
            2000))
            << renderer().toStdString() << " " << pixel(shot, view, {cx, 2}).name().toStdString();
        // Half-way out the glow is fainter, but still there.
        const QColor middle = pixel(shot, view, {cx, 260});
        // 260 is half of the 520 radius. The colour must differ from both ends, which rules out a
        // flat disc as well as a glow that stops too early.
        EXPECT_FALSE(near(middle, canvasOf(theme), 1));
        EXPECT_FALSE(near(middle, top, 3));
        // Past its radius, where nothing else draws: the side paddings beside the tuner, and the top edge.
        for (const QPointF past : {QPointF(view->width() - 12, 450), QPointF(cx + 530, 4), QPointF(12, 400)})
            EXPECT_TRUE(near(pixel(shot, view, past), canvasOf(theme), 1)) << past.x() << "," << past.y();
    }
}

// Compares three moments: the places before hiding, those of a frame near the middle of the fade,
// and those after the bar is gone. The middle frame is what tells an animated move from a jump.
TEST(MainViewVisualizer, HidingFadesAndRaisesItThenTheTransportMovesUpByItsHeightAndGap)
{
    // At 780 × 1200 the tuner stands at its aspect height, so the space the visualizer leaves goes to the regions
    // below it; at 920 × 820 the tuner takes half of it back.
    for (const QSize size : {QSize(780, 1200), QSize(920, 820)}) {
        // The height alone tells the two sizes apart, here in the trace and below where the
        // expected tuner growth is chosen.
        SCOPED_TRACE(size.height());
        ViewWorld world;
        world.resize(size);
        ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("liveVisualizerBar"))); }));
        const qreal shownTop = regionRect(world, QStringLiteral("liveVisualizerBar")).top();
        const qreal transportTop = regionRect(world, QStringLiteral("transportRegion")).top();
        const qreal tunerHeight = regionRect(world, QStringLiteral("tunerRegion")).height();
        // The loader stays when the bar it holds is unloaded, so its opacity can be polled through
        // a full hide and show with this one pointer.
        QQuickItem *loader = world.item(QStringLiteral("visualizerLoader"));

        // The places halfway, read in the window's frames after the animations have moved: those of the frame
        // nearest the fade's middle, between a quarter and three quarters. The fade takes 0.18 s, so a stall of the
        // loaded machine may skip its middle: then it is hidden once more.
        std::optional<std::pair<qreal, qreal>> midway;
        for (int attempt = 0; attempt < 3 && !midway; ++attempt) {
            // Starting at 0.25 rejects frames outside the middle half. With opacities 0.8, 0.6 and
            // 0.45 the distances are 0.3, 0.1 and 0.05: the first is skipped, the second is stored
            // and the third replaces it.
            qreal nearest = 0.25;
            const QMetaObject::Connection frames = QObject::connect(world.window(), &QQuickWindow::afterAnimating, [&] {
                const qreal off = std::abs(loader->opacity() - 0.5);
                if (off < nearest) {
                    nearest = off;
                    midway = {regionRect(world, QStringLiteral("liveVisualizerBar")).top(),
                        regionRect(world, QStringLiteral("transportRegion")).top()};
                }
            });
            world.mainView()->setProperty("showVisualizer", false);
            const bool gone = waitFor([&] { return world.item(QStringLiteral("liveVisualizerBar")) == nullptr; }, 2000);
            // The lambda refers to `nearest`, which ends with this attempt, so the connection has
            // to go before the assertion can return or the loop can go round.
            QObject::disconnect(frames);
            ASSERT_TRUE(gone);
            // A new attempt must start from a fully shown bar, otherwise the next fade would begin
            // part-way and the places would not compare with those taken at the start.
            if (!midway) {
                world.mainView()->setProperty("showVisualizer", true);
                ASSERT_TRUE(waitFor([&] { return loader->opacity() == 1; }, 2000));
            }
        }
        ASSERT_TRUE(midway.has_value()) << "no frame in the fade's middle";
        const auto [midTop, midTransport] = *midway;
        // Halfway through, the bar has risen as well as faded, and the transport is already on its
        // way up.
        EXPECT_LT(midTop, shownTop - 10);
        EXPECT_LT(midTransport, transportTop - 5);

        const qreal tunerGrowth = regionRect(world, QStringLiteral("tunerRegion")).height() - tunerHeight;
        // Hiding frees 78 + 16 = 94. At 780 × 1200 the tuner is already at its aspect height and
        // grows by 0, so the transport rises by 94; at 920 × 820 the tuner takes 47 and the
        // transport rises by the other 47.
        EXPECT_NEAR(tunerGrowth, size.height() == 1200 ? 0 : (78 + 16) / 2.0, 0.01);
        EXPECT_NEAR(
            regionRect(world, QStringLiteral("transportRegion")).top(), transportTop - (78 + 16) + tunerGrowth, 0.01);
        // The transport's place in the middle frame must lie short of its final one, so it cannot
        // have jumped there when the fade began.
        EXPECT_GT(midTransport, transportTop - (78 + 16) + tunerGrowth);

        // Showing the bar again must restore the exact places, with no tolerance, so a hide and
        // show leaves no drift behind.
        world.mainView()->setProperty("showVisualizer", true);
        ASSERT_TRUE(waitFor([&] { return loader->opacity() == 1; }, 2000));
        EXPECT_EQ(regionRect(world, QStringLiteral("liveVisualizerBar")).top(), shownTop);
        EXPECT_EQ(regionRect(world, QStringLiteral("transportRegion")).top(), transportTop);
    }
}

TEST(MainViewBanner, MarkupShowsLiterallyAndLoadsNothingAndTheCloseButtonClearsIt)
{
    testsupport::TestHttpServer pictures;
    // The picture really exists on the local server, so a label that read the markup as rich text
    // would have something to fetch and the request would be counted.
    pictures.route(QStringLiteral("/x.png"), testsupport::TestHttpServer::Response::ok("png", "image/png"));
    ViewWorld world;
    const QString text
        = QStringLiteral("<b>Bold</b> <img src=\"%1\"> FM").arg(pictures.url(QStringLiteral("/x.png")).toString());
    world.store().setRouletteBanner(text);
    QQuickItem *label = world.item(QStringLiteral("rouletteBannerText"));
    ASSERT_TRUE(waitFor([&] { return isShown(label); }));
    EXPECT_EQ(label->property("text").toString(), text);
    // Rendered plain, the markup takes the width of its characters, not of a bold word and a picture.
    EXPECT_GT(label->property("contentWidth").toReal(), 200);
    // The grab makes the window draw the label, and the wait leaves time for a picture request to
    // arrive before the count is read.
    grab(world.window());
    spin(300);
    EXPECT_EQ(pictures.requestCount(), 0);

    click(world.item(QStringLiteral("rouletteBannerClose")));
    // The click must clear the store at once; the banner may take some frames to follow, so its
    // hiding is waited for.
    EXPECT_FALSE(world.store().rouletteBanner().has_value());
    EXPECT_TRUE(waitFor([&] { return !isShown(world.item(QStringLiteral("rouletteBanner"))); }));
}

bool alertShown(ViewWorld &world)
{
    // An alert that does not exist counts as not shown, so this can be polled before it has been
    // created.
    QObject *alert = world.object(QStringLiteral("problemAlert"));
    return alert && alert->property("opened").toBool();
}

TEST(MainViewAlert, OkEscapeAndTheStoreEachEndTheAlert)
{
    // Each way of ending the alert gets a fresh world, so none starts from a state another left
    // behind.
    for (const char *how : {"ok", "escape", "store"}) {
        SCOPED_TRACE(how);
        ViewWorld world;
        // Escape is sent to the window as a key press, which needs the window to be active.
        ASSERT_TRUE(activate(world.window()));
        world.store().setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
        ASSERT_TRUE(waitFor([&] { return alertShown(world); }));
        QQuickItem *message = world.item(QStringLiteral("problemMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->property("text").toString(), QStringLiteral("Ugyldig radiostrøm-adresse."));
        if (QByteArray(how) == "ok") {
            QQuickItem *ok = world.item(QStringLiteral("problemOkButton"));
            ASSERT_TRUE(waitFor([&] { return isShown(ok); }));
            click(ok);
        } else if (QByteArray(how) == "escape")
            keyClick(world.window(), Qt::Key_Escape);
        else
            world.store().setProblem(std::nullopt);
        // Whichever way was used, the store's problem must be empty straight away; the alert's own
        // closing is waited for separately.
        EXPECT_FALSE(world.store().problem().has_value());
        EXPECT_TRUE(waitFor([&] { return !alertShown(world); }));
    }
}

TEST(MainViewAlert, AProblemSetJustAfterOkShowsAgain)
{
    ViewWorld world;
    world.store().setProblem(QStringLiteral("Første"));
    ASSERT_TRUE(waitFor([&] { return alertShown(world); }));
    // Connected after the first problem is set, so the single shot is spent on the change OK
    // makes. The second problem is queued and thus set from the event loop, after the clearing has
    // returned but possibly while the alert is still closing.
    QObject::connect(
        &world.store(), &RadioStore::problemChanged, &world.store(),
        [&] {
            if (!world.store().problem())
                QMetaObject::invokeMethod(
                    &world.store(), [&] { world.store().setProblem(QStringLiteral("Andre")); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    click(world.item(QStringLiteral("problemOkButton")));
    ASSERT_TRUE(waitFor([&] { return world.store().problem() == QStringLiteral("Andre"); }));
    EXPECT_TRUE(waitFor([&] { return alertShown(world); }));
    QQuickItem *message = world.item(QStringLiteral("problemMessage"));
    ASSERT_TRUE(waitFor([&] { return message && message->property("text").toString() == QStringLiteral("Andre"); }));
    // A late close belonging to the first dismissal would take the second alert down with it; the
    // extra 200 ms gives it time to do so.
    spin(200);
    EXPECT_TRUE(alertShown(world));
}

TEST(MainViewAlert, PixelsShowTheAlertOverTheAboutSheetAndItClosesPopovers)
{
    ViewWorld world;
    world.resize({920, 820});
    QQuickItem *view = world.mainView();
    view->setProperty("showingSleepPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_30"))); }));
    view->setProperty("showingAboutSheet", true);
    // Checked without a wait: opening the sheet has to reset the popover's property in the same
    // step.
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("aboutTipButton"))); }));

    world.store().setProblem(QStringLiteral("Kunne ikke lagre radiokanalene."));
    QQuickItem *ok = nullptr;
    // The lambda stores the button as it looks it up, so `ok` holds the item found by the last,
    // successful poll.
    ASSERT_TRUE(waitFor([&] { return isShown(ok = world.item(QStringLiteral("problemOkButton"))); }));
    EXPECT_TRUE(view->property("showingAboutSheet").toBool());
    const QImage shot = grab(world.window());
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    // The alert's OK button, where the about sheet lies too, shows the accent fill.
    EXPECT_TRUE(near(pixel(shot, ok, {4, ok->height() / 2}), walnut.accent, 3));
    // Without this overlap the accent pixel would say nothing about stacking, because the button
    // might lie beside the sheet.
    EXPECT_TRUE(popupRect(world.object(QStringLiteral("aboutSheet"))).contains(sceneRect(ok).center()));

    // With the sleep popover open, the alert closes it too.
    world.store().setProblem(std::nullopt);
    // The sheet is closed first, because opening it also closes the popover and this part must
    // show that the alert does so by itself.
    view->setProperty("showingAboutSheet", false);
    view->setProperty("showingSleepPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_30"))); }));
    world.store().setProblem(QStringLiteral("Ugyldig podcast-lydlenke."));
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());
}

// A text field placed in the main window, holding the keyboard focus.
std::unique_ptr<QQuickItem> focusedTextField(ViewWorld &world)
{
    QQmlComponent component(&world.app().engine());
    component.setData("import QtQuick.Controls.Basic\nTextField { width: 200 }", QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
    if (!field)
        return field;
    // This sets only the visual parent; the returned pointer still owns the field. Callers declare
    // it after the world, so it is destroyed before the window it sits in.
    field->setParentItem(world.window()->contentItem());
    field->forceActiveFocus();
    // The result is not checked here, so callers assert hasActiveFocus themselves.
    waitFor([&] { return field->hasActiveFocus(); });
    return field;
}

QObject *menuAction(ViewWorld &world, const char *name)
{
    // The menu bar is read from a property of the window and the action is found by object name;
    // null comes back when either is missing.
    QObject *bar = world.window()->property("menuBar").value<QObject *>();
    return bar ? bar->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
}

TEST(MainViewShortcuts, CtrlFAsksForTheSearchFocusEveryTimeFromAnyTabAndWithAPopoverOpen)
{
    ViewWorld world;
    ASSERT_TRUE(activate(world.window()));
    QQuickItem *view = world.mainView();
    // The signal is declared in QML and the view is known here only as a QQuickItem, so the spy
    // needs the signal's text form.
    QSignalSpy requests(view, SIGNAL(searchFocusRequested()));
    view->setProperty("activeTab", int(BrowserTab::History));

    keyClick(world.window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->property("activeTab").toInt(), int(BrowserTab::Explore));
    EXPECT_TRUE(view->property("searchFocused").toBool());
    EXPECT_EQ(requests.count(), 1);
    // `searchFocused` is already true at the second press and would not change again, so the
    // signal's count is what proves that a repeated request gets through.
    keyClick(world.window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(requests.count(), 2);

    view->setProperty("activeTab", int(BrowserTab::Saved));
    view->setProperty("showingSleepPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_30"))); }));
    keyClick(world.window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->property("activeTab").toInt(), int(BrowserTab::Explore));
    EXPECT_EQ(requests.count(), 3);
}

TEST(MainViewShortcuts, CtrlNOpensTheAddSheetAlsoFromAFocusedTextField)
{
    ViewWorld world;
    ASSERT_TRUE(activate(world.window()));
    std::unique_ptr<QQuickItem> field = focusedTextField(world);
    ASSERT_TRUE(field && field->hasActiveFocus());
    keyClick(world.window(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(world.mainView()->property("showingAddSheet").toBool());
    // The shortcut must not leave a character behind in the field that had the focus.
    EXPECT_TRUE(field->property("text").toString().isEmpty());
}

// Buttons and chips take the focus from Tab only: a click leaves it in the text field.
TEST(MainViewShortcuts, AClickOnAButtonLeavesTheFocusWhereItIsAndTabReachesIt)
{
    ViewWorld world;
    ASSERT_TRUE(activate(world.window()));
    std::unique_ptr<QQuickItem> field = focusedTextField(world);
    ASSERT_TRUE(field && field->hasActiveFocus());
    for (const char *name : {"hifiButton", "themeChip_neon", "languageButton"}) {
        click(world.item(QString::fromLatin1(name)));
        EXPECT_TRUE(field->hasActiveFocus()) << name;
    }
    // Destroying the field removes the focus item, so the Tab press below has to find the first
    // stop by itself.
    field.reset();
    QQuickItem *first = nullptr;
    keyClick(world.window(), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return (first = world.window()->activeFocusItem()) != nullptr; }));
    // The button class is private to Qt, so its type is checked by name.
    EXPECT_TRUE(first->inherits("QQuickAbstractButton")) << first->metaObject()->className();
    // Qt sets visualFocus when the focus came from the keyboard, which separates a Tab stop from
    // focus given in some other way.
    EXPECT_TRUE(first->property("visualFocus").toBool());
}

TEST(MainViewShortcuts, NeitherActsUnderASheetOrTheAlert)
{
    for (const char *cover : {"about", "alert"}) {
        SCOPED_TRACE(cover);
        ViewWorld world;
        ASSERT_TRUE(activate(world.window()));
        QQuickItem *view = world.mainView();
        QSignalSpy requests(view, SIGNAL(searchFocusRequested()));
        if (QByteArray(cover) == "about")
            view->setProperty("showingAboutSheet", true);
        else
            world.store().setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
        ASSERT_TRUE(waitFor([&] {
            return isShown(world.item(
                QByteArray(cover) == "about" ? QStringLiteral("aboutTipButton") : QStringLiteral("problemOkButton")));
        }));
        keyClick(world.window(), Qt::Key_F, Qt::ControlModifier);
        keyClick(world.window(), Qt::Key_N, Qt::ControlModifier);
        // The tab must still be the one a new world starts on; the search shortcut would have
        // switched it to Explore.
        EXPECT_EQ(view->property("activeTab").toInt(), int(BrowserTab::Saved));
        EXPECT_EQ(requests.count(), 0);
        EXPECT_FALSE(view->property("showingAddSheet").toBool());
    }
}

TEST(MainViewShortcuts, SpaceTogglesPlaybackWithAPopoverOpen)
{
    ViewWorld world;
    ASSERT_TRUE(activate(world.window()));
    // Watches the menu's own action, so the test shows that Space goes through it and fires it
    // exactly once.
    QSignalSpy playPause(menuAction(world, "playPauseAction"), SIGNAL(triggered(QObject *)));
    world.mainView()->setProperty("showingAlarmPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("alarmSwitch"))); }));
    keyClick(world.window(), Qt::Key_Space);
    EXPECT_EQ(playPause.count(), 1);
    EXPECT_TRUE(world.store().state().isActive());
    // Space must not close the popover or be used up by it.
    EXPECT_TRUE(world.mainView()->property("showingAlarmPopover").toBool());
}

// A pop-up as the Part builds it: it dismisses itself after `delay` or on a click, fades for 0.18 s and then
// calls dismiss; neither timer is ever cancelled, so on its own it would call dismiss twice.
QQmlComponent *standInPopup(ViewWorld &world, const char *colour, int delay)
{
    // The main view is the component's parent and so its owner, which keeps it alive for as long
    // as the view can create pop-ups from it.
    auto *component = new QQmlComponent(&world.app().engine(), world.mainView());
    component->setData(QStringLiteral("import QtQuick\n"
                                      "Rectangle {\n"
                                      "    id: popup\n"
                                      "    signal dismiss()\n"
                                      "    color: \"%1\"\n"
                                      "    function dismissNow() { fade.restart() }\n"
                                      "    Timer { interval: %2; running: true; onTriggered: popup.dismissNow() }\n"
                                      "    Timer { id: fade; interval: 180; onTriggered: popup.dismiss() }\n"
                                      "    MouseArea { anchors.fill: parent; onClicked: popup.dismissNow() }\n"
                                      "}\n")
                           .arg(QString::fromLatin1(colour))
                           .arg(delay)
                           .toUtf8(),
        QUrl());
    EXPECT_TRUE(component->isReady()) << component->errorString().toStdString();
    return component;
}

void runUntil(const QElapsedTimer &clock, qint64 ms)
{
    // Waits for a point on a shared clock, not for a length of time, so delays in earlier steps do
    // not add up. It returns at once if that point has passed.
    while (clock.elapsed() < ms)
        spin(5);
}

TEST(MainViewPopups, NewerPopupOutlivesTheOldTimer)
{
    ViewWorld world;
    QQuickItem *view = world.mainView();
    view->setProperty("oiPopup", QVariant::fromValue(standInPopup(world, "#ff0000", 1550)));
    QQuickItem *loader = world.item(QStringLiteral("oiPopupLoader"));
    QSignalSpy changes(view, SIGNAL(showingOiPopupChanged()));

    QElapsedTimer clock;
    clock.start();
    view->setProperty("showingOiPopup", true);
    ASSERT_TRUE(waitFor([&] { return loader->property("item").value<QQuickItem *>() != nullptr; }));
    runUntil(clock, 300);
    click(view, QPointF(view->width() / 2, view->height() / 2));
    ASSERT_TRUE(waitFor([&] { return !view->property("showingOiPopup").toBool(); }, 1000));
    // Well before the 1.73 s at which the pop-up would have gone by itself, so it was the click
    // that ended it.
    EXPECT_LT(clock.elapsed(), 900);
    runUntil(clock, 1000);
    view->setProperty("showingOiPopup", true);
    // The first pop-up's own timer would have run out at 1.55 s and dismissed at 1.73 s.
    runUntil(clock, 2300);
    EXPECT_TRUE(view->property("showingOiPopup").toBool());
    EXPECT_NE(loader->property("item").value<QQuickItem *>(), nullptr);
    // The second one goes after its own 1.55 + 0.18 s.
    ASSERT_TRUE(waitFor([&] { return !view->property("showingOiPopup").toBool(); }, 2000));
    EXPECT_GT(clock.elapsed(), 2600);
    // More than the fade's 180 ms, so a second dismiss from the last pop-up would arrive within
    // it. Four changes are two shows and two hides; a stray hide and show in between would raise
    // the count.
    runUntil(clock, clock.elapsed() + 600);
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(view->property("showingOiPopup").toBool());
}

TEST(MainViewPopups, PixelsShowDubAboveOiAboveTheBannerAndBelowTheAlert)
{
    ViewWorld world;
    world.resize({920, 820});
    QQuickItem *view = world.mainView();
    view->setProperty("oiPopup", QVariant::fromValue(standInPopup(world, "#ff0000", 60000)));
    view->setProperty("dubPopup", QVariant::fromValue(standInPopup(world, "#0000ff", 60000)));
    world.store().setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: Loopback A"));
    QQuickItem *banner = world.item(QStringLiteral("rouletteBanner"));
    ASSERT_TRUE(waitFor([&] { return isShown(banner); }));
    const QPointF onBanner(20, banner->height() / 2);

    view->setProperty("showingOiPopup", true);
    ASSERT_TRUE(
        waitFor([&] { return world.item(QStringLiteral("oiPopupLoader"))->property("item").value<QObject *>(); }));
    EXPECT_EQ(pixel(grab(world.window()), banner, onBanner), QColor(255, 0, 0));
    view->setProperty("showingDubPopup", true);
    ASSERT_TRUE(
        waitFor([&] { return world.item(QStringLiteral("dubPopupLoader"))->property("item").value<QObject *>(); }));
    EXPECT_EQ(pixel(grab(world.window()), banner, onBanner), QColor(0, 0, 255));

    world.store().setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    QQuickItem *ok = nullptr;
    ASSERT_TRUE(waitFor([&] { return isShown(ok = world.item(QStringLiteral("problemOkButton"))); }));
    const QImage shot = grab(world.window());
    EXPECT_TRUE(near(pixel(shot, ok, {4, ok->height() / 2}), brassaTheme::palette(BrassaTheme::walnut).accent, 3));
    // The point on the banner must still be pure blue, so the pop-up stays visible beside the
    // alert and is not dimmed there.
    EXPECT_EQ(pixel(shot, banner, onBanner), QColor(0, 0, 255));
}

} // namespace
