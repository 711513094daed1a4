/*
 * Drives the frame around the browser's lists: the strip of tab chips, the buttons beside it, the
 * search field and the content of each tab. The tests switch tabs either by a tap, which also
 * triggers loads and pop-ups, or by setting the activeTab property when only the shown content
 * matters. Results are read from item properties, screenshots, signal counts and the requests a
 * local server has recorded. Items are looked up again after a tab change, because a tab's content
 * is destroyed when it is left.
 */
#include "BrowserView.h"

#include "shell/theme/BrassaTheme.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using browsertest::anyPixelNear;
using browsertest::BrowserView;
using browsertest::withAlpha;
using Request = testsupport::TestHttpServer::Request;
using Response = testsupport::TestHttpServer::Response;
using testsupport::waitFor;
using viewtest::click;
using viewtest::grab;
using viewtest::isShown;
using viewtest::keyClick;
using viewtest::near;
using viewtest::over;
using viewtest::pixel;
using viewtest::sceneRect;
using viewtest::spin;

// The colours expected in the screenshots are taken from this palette.
const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);

// World options that differ from the defaults only in the stored language preference.
viewtest::WorldOptions inLanguage(const char *language)
{
    viewtest::WorldOptions options;
    options.preferences = {{QStringLiteral("appLanguage"), QString::fromLatin1(language)}};
    return options;
}

// Answers every directory load with two stations.
void answerEveryLoad(BrowserView &view, int delayMs = 0)
{
    // The delay is captured by value, since the handler is called after this function has
    // returned.
    view.directory.setHandler([delayMs](const Request &) {
        Response answer = testsupport::directoryAnswer({
            {QStringLiteral("Dir One"), QStringLiteral("http://127.0.0.1:1/one.ogg")},
            {QStringLiteral("Dir Two"), QStringLiteral("http://127.0.0.1:1/two.ogg")},
        });
        answer.headDelayMs = delayMs;
        return answer;
    });
}

TEST(BrowserFrame, TenChipsInTabOrderWithTheirTitlesInBothLanguages)
{
    for (const char *language : {"no", "en"}) {
        SCOPED_TRACE(language);
        BrowserView view(inLanguage(language), QSize(1600, 820));
        // Holds the right edge of the chip before. It starts at -1 so that a first chip at
        // position 0 still passes.
        qreal left = -1;
        for (const BrowserTab tab : allCases<BrowserTab>()) {
            QQuickItem *chip = view.chip(tab);
            ASSERT_NE(chip, nullptr) << int(tab);
            const QString title
                = browserTab::title(tab, QByteArray(language) == "en" ? AppLanguage::en : AppLanguage::no);
            EXPECT_EQ(chip->property("text").toString(), title);
            EXPECT_EQ(chip->property("symbol").toString(), browserTab::chipIcon(tab).symbol);
            EXPECT_TRUE(isShown(chip)) << "all ten fit a wide window";
            // Comparing with the previous right edge checks the order and also that neighbouring
            // chips do not overlap.
            EXPECT_GT(sceneRect(chip).left(), left) << title.toStdString();
            left = sceneRect(chip).right();
            const std::optional<viewtest::AccessibleNode> node = viewtest::accessibleNodeFor(view.window(), chip);
            ASSERT_TRUE(node.has_value()) << title.toStdString();
            EXPECT_EQ(node->name, title);
            EXPECT_EQ(node->role, QAccessible::Button);
        }
    }
}

// Each chip in each of its looks: the active one filled with the accent, the accented Oi! and Dub! on a faint
// accent with an accent stroke, the others on the panel with the edge.
TEST(BrowserFrameLooks, TheActiveChipAndTheAccentedChipsStandOut)
{
    // The window is wide enough to show all ten chips, so one screenshot per active tab covers
    // them.
    BrowserView view(viewtest::WorldOptions {}, QSize(1600, 820));
    for (const BrowserTab active : {BrowserTab::Saved, BrowserTab::Oi, BrowserTab::History}) {
        SCOPED_TRACE(rawValue(active).toStdString());
        view.tap(active);
        // Gives the window time to draw the new look before it is captured.
        spin(50);
        const QImage shot = grab(view.window());
        for (const BrowserTab tab : allCases<BrowserTab>()) {
            SCOPED_TRACE(rawValue(tab).toStdString());
            QQuickItem *chip = view.chip(tab);
            const bool accented = browserTab::accented(tab);
            // A screenshot holds finished, opaque colours, so the translucent accent must be
            // blended with the background before the two can be compared.
            const QColor faint = over(withAlpha(walnut.accent, 0.14), walnut.canvasBackground);
            QColor fill = walnut.panel;
            QColor stroke = over(walnut.edge, walnut.canvasBackground);
            QColor ink = walnut.secondaryInk;
            // Being active outranks being accented: Oi! has the full accent while it is active and
            // the faint one otherwise.
            if (tab == active) {
                fill = walnut.accent;
                stroke = walnut.accent;
                ink = walnut.accentButtonInk;
            } else if (accented) {
                fill = faint;
                stroke = over(withAlpha(walnut.accent, 0.55), walnut.canvasBackground);
                ink = walnut.secondaryAccent;
            }
            // Three pixels in from the left edge lies within the fill, and half a pixel in lies on
            // the stroke. Both points are at mid-height, away from the corners.
            EXPECT_TRUE(near(pixel(shot, chip, {3, chip->height() / 2}), fill, 3))
                << pixel(shot, chip, {3, chip->height() / 2}).name().toStdString();
            EXPECT_TRUE(near(pixel(shot, chip, {0.5, chip->height() / 2}), stroke, 3))
                << pixel(shot, chip, {0.5, chip->height() / 2}).name().toStdString();
            // The inset keeps the stroke out of the search. One matching pixel is enough, as the
            // edges of letters are smoothed into other shades.
            EXPECT_TRUE(anyPixelNear(shot, sceneRect(chip).adjusted(8, 4, -8, -4), ink, 8)) << "the title's ink";
            // The condition reads as (active or accented) ? Bold : Medium, because || binds more
            // tightly than ?:.
            EXPECT_EQ(chip->property("textWeight").toInt(), tab == active || accented ? QFont::Bold : QFont::Medium);
            // Six pixels of padding above and below one line of text, with 1.5 allowed for
            // rounding.
            EXPECT_NEAR(chip->height(), 6 + 6 + QFontMetricsF(chip->property("font").value<QFont>()).height(), 1.5);
        }
    }
}

TEST(BrowserFrame, OiAndDubCallBackOnEveryTapAndLocalAndPopularLoadOnEveryTap)
{
    BrowserView view;
    answerEveryLoad(view);
    // SIGNAL() names are looked up in the item's meta-object at run time.
    QSignalSpy oi(view.browser(), SIGNAL(oiTap()));
    QSignalSpy dub(view.browser(), SIGNAL(dubTap()));
    // Counts the requests recorded so far whose path starts with the given text.
    const auto loads = [&](const char *path) {
        int n = 0;
        for (const Request &request : view.directory.requests())
            n += request.path.startsWith(QLatin1String(path)) ? 1 : 0;
        return n;
    };
    // The numbers are running totals, not counts per tap. The second tap on Oi! takes oiTaps from
    // 1 to 2, although that tab is already active, and later rows repeat the 2 because they add
    // nothing.
    const struct
    {
        BrowserTab tab;
        int oiTaps;
        int dubTaps;
        int searches; // requests to /json/stations/search so far
        int popular;
    } taps[] = {
        {BrowserTab::Oi, 1, 0, 0, 0},
        {BrowserTab::Oi, 2, 0, 0, 0},
        {BrowserTab::Dub, 2, 1, 0, 0},
        {BrowserTab::Dub, 2, 2, 0, 0},
        {BrowserTab::Local, 2, 2, 1, 0},
        {BrowserTab::Local, 2, 2, 2, 0},
        {BrowserTab::Popular, 2, 2, 2, 1},
        {BrowserTab::Popular, 2, 2, 2, 2},
        {BrowserTab::Explore, 2, 2, 2, 2},
        {BrowserTab::Saved, 2, 2, 2, 2},
        {BrowserTab::Concierge, 2, 2, 2, 2},
        {BrowserTab::Discovery, 2, 2, 2, 2},
        {BrowserTab::Podcasts, 2, 2, 2, 2},
        {BrowserTab::History, 2, 2, 2, 2},
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(rawValue(tap.tab).toStdString());
        // Leaves the pop-up open, since whether it is showing is checked just below.
        view.tap(tap.tab, BrowserView::PopUp::keep);
        EXPECT_EQ(view.activeTab(), tap.tab);
        EXPECT_EQ(oi.count(), tap.oiTaps);
        EXPECT_EQ(dub.count(), tap.dubTaps);
        EXPECT_EQ(view.mainView()->property("showingOiPopup").toBool(), tap.tab == BrowserTab::Oi);
        EXPECT_EQ(view.mainView()->property("showingDubPopup").toBool(), tap.tab == BrowserTab::Dub);
        // Leaves time for a request to arrive, so that one sent where none is expected is counted
        // too.
        spin(100);
        EXPECT_EQ(loads("/json/stations/search"), tap.searches);
        EXPECT_EQ(loads("/json/stations/topclick"), tap.popular);
    }
    // The Oi! and Dub! rows ahead of Local expect no directory search, so the first recorded
    // request is taken as that of the first Local tap.
    const Request local = view.directory.requests().first();
    EXPECT_EQ(local.queryValue(QStringLiteral("countrycode")), QStringLiteral("NO"));
}

// The tab's content: one list per station tab, one directory list for Local, Popular and Search, the history,
// and the concierge, saved-song and podcast views; a tab left and shown again is built afresh.
TEST(BrowserFrame, EachTabShowsItsContentBuiltAfresh)
{
    BrowserView view;
    const struct
    {
        BrowserTab tab;
        const char *content; // objectName
    } tabs[] = {
        {BrowserTab::Saved, "savedList"},
        {BrowserTab::Oi, "oiList"},
        {BrowserTab::Dub, "dubList"},
        {BrowserTab::Concierge, "conciergeList"},
        {BrowserTab::Discovery, "discoveryList"},
        {BrowserTab::Local, "directoryList"},
        {BrowserTab::Popular, "directoryList"},
        {BrowserTab::Explore, "directoryList"},
        {BrowserTab::Podcasts, "podcastsList"},
        {BrowserTab::History, "historyList"},
    };
    QPointer<QQuickItem> left;
    for (const auto &t : tabs) {
        SCOPED_TRACE(rawValue(t.tab).toStdString());
        // Set directly, so that whatever else a tap on the chip does stays out of this test.
        view.mainView()->setProperty("activeTab", int(t.tab));
        QQuickItem *content = view.list();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->objectName(), QString::fromLatin1(t.content));
        EXPECT_EQ(isShown(view.item(QStringLiteral("searchControls"))), t.tab == BrowserTab::Explore);
        left = content;
    }
    // A QPointer becomes null when its object is deleted, so it can tell a destroyed list from one
    // that is merely hidden.
    QPointer<QQuickItem> saved = [&] {
        view.mainView()->setProperty("activeTab", int(BrowserTab::Saved));
        return QPointer<QQuickItem>(view.list());
    }();
    view.mainView()->setProperty("activeTab", int(BrowserTab::Oi));
    view.mainView()->setProperty("activeTab", int(BrowserTab::Saved));
    // Deletion may be put off until the event loop runs, hence the wait.
    EXPECT_TRUE(waitFor([&] { return saved.isNull(); })) << "the saved list that was left is gone";
    EXPECT_NE(view.list(), nullptr);
}

// Local stations load slowly; the Status button checks the library's health.
TEST(BrowserFrame, StatusShowsOnTheSavedTabAndSpinsWhileDisabledUntilTheCheckEnds)
{
    // Declared before the view, so the server is still there while the view is being destroyed.
    testsupport::TestHttpServer slowStreams;
    slowStreams.setHandler([](const Request &) {
        Response answer = Response::ok("");
        // Three seconds without an answer keep the health check running while the busy button is
        // examined.
        answer.headDelayMs = 3000;
        return answer;
    });
    BrowserView view([&](BrowserView &, viewtest::WorldOptions &options) {
        options.stations = QList<RadioStation> {
            statefiles::station(QStringLiteral("Slow"), slowStreams.url(QStringLiteral("/slow")).toString()),
        };
    });
    QQuickItem *status = view.item(QStringLiteral("statusButton"));
    ASSERT_TRUE(isShown(status));
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Status"));
    EXPECT_EQ(status->property("helpText").toString(),
        QStringLiteral("Sjekk oppetid og tilkoblingshastighet for lagrede kanaler"));
    EXPECT_EQ(status->property("symbol").toString(), QStringLiteral("heart.text.square"));
    EXPECT_FALSE(status->property("busy").toBool());

    click(status);
    // Checked straight after the click, so the check must have begun by the time click() returns.
    ASSERT_TRUE(view.store().checkingHealth());
    EXPECT_TRUE(status->property("busy").toBool());
    EXPECT_FALSE(status->property("enabled").toBool());
    QQuickItem *spinner = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> found = viewtest::findItems(view.window(),
            [&](QQuickItem *item) { return item->property("turning").toBool() && status->isAncestorOf(item); });
        // Set again on each poll, and null until an item that is turning appears inside the
        // button.
        spinner = found.isEmpty() ? nullptr : found.first();
        return spinner != nullptr;
    })) << "a turning spinner stands in for the symbol";
    EXPECT_EQ(spinner->width(), 12);
    // Created after the first click, so it counts only what the second click sets off.
    QSignalSpy checks(&view.store(), &RadioStore::checkingHealthChanged);
    click(status);
    spin(100);
    EXPECT_TRUE(view.store().checkingHealth());
    EXPECT_EQ(checks.count(), 0) << "the disabled button starts nothing";

    // The limit of 20 seconds leaves ample room for the three seconds the server takes.
    ASSERT_TRUE(waitFor([&] { return !view.store().checkingHealth(); }, 20000));
    EXPECT_TRUE(status->property("enabled").toBool());
    EXPECT_FALSE(status->property("busy").toBool());
    // The button belongs to the Saved tab alone, also once the check has ended.
    for (const BrowserTab tab : allCases<BrowserTab>()) {
        view.mainView()->setProperty("activeTab", int(tab));
        EXPECT_EQ(isShown(status), tab == BrowserTab::Saved) << rawValue(tab).toStdString();
    }
}

TEST(BrowserFrame, ClearSwapsWithAddOnTheHistoryTabAndEmptiesTheHistory)
{
    BrowserView view;
    // Gives the history one entry. Clear needs this as well as the History tab: when the history
    // is emptied further down, Add takes its place although the tab has not changed.
    view.store().play(view.store().sortedStations().first());
    ASSERT_EQ(view.store().history().size(), 1);
    view.settle();
    QQuickItem *clear = view.item(QStringLiteral("clearHistoryButton"));
    QQuickItem *add = view.item(QStringLiteral("addStationButton"));
    for (const BrowserTab tab : allCases<BrowserTab>()) {
        view.mainView()->setProperty("activeTab", int(tab));
        EXPECT_EQ(isShown(clear), tab == BrowserTab::History) << rawValue(tab).toStdString();
        EXPECT_EQ(isShown(add), tab != BrowserTab::History) << rawValue(tab).toStdString();
    }
    view.tap(BrowserTab::History);
    EXPECT_EQ(clear->property("text").toString(), QStringLiteral("Tøm"));
    EXPECT_EQ(clear->property("symbol").toString(), QStringLiteral("trash"));
    click(clear);
    EXPECT_TRUE(view.store().history().isEmpty());
    // The buttons may take a moment to swap, whereas the store's history is empty as soon as the
    // click returns.
    EXPECT_TRUE(waitFor([&] { return isShown(add) && !isShown(clear); }));
    EXPECT_EQ(view.store().history().size(), 0);
    EXPECT_EQ(view.list()->property("count").toInt(), 0);

    // Add works on the History tab too, once it is shown there.
    click(add);
    EXPECT_TRUE(view.mainView()->property("showingAddSheet").toBool());
}

QQuickItem *searchInput(BrowserView &view)
{
    return view.item(QStringLiteral("searchInput"));
}

// Ctrl+F reaches the search field from any tab, also after chip taps built the field anew or left it.
TEST(BrowserFrame, AfterAChipTapCtrlFStillFocusesTheSearchField)
{
    BrowserView view;
    answerEveryLoad(view);
    ASSERT_TRUE(viewtest::activate(view.window()));
    // Looks the field up on each poll instead of keeping a pointer, because switching tabs can
    // destroy the field and build another. The null test covers the time before the new one
    // exists.
    const auto find = [&] {
        keyClick(view.window(), Qt::Key_F, Qt::ControlModifier);
        return waitFor([&] { return searchInput(view) && searchInput(view)->hasActiveFocus(); });
    };
    view.tap(BrowserTab::Local);
    EXPECT_TRUE(find()) << "from Local";
    EXPECT_TRUE(view.mainView()->property("searchFocused").toBool());
    click(view.item(QStringLiteral("quickFilter_Jazz")));
    // Checked without waiting: the click must not move the focus away even briefly.
    EXPECT_TRUE(searchInput(view)->hasActiveFocus()) << "a shortcut chip leaves the focus in the field";
    view.tap(BrowserTab::Explore);
    EXPECT_TRUE(find()) << "after a tap of the Search chip itself";
    view.tap(BrowserTab::Saved);
    EXPECT_FALSE(view.mainView()->property("searchFocused").toBool()) << "the field went with its tab";
    EXPECT_TRUE(find()) << "from Saved";
    // Moves the focus away while the field stays on screen, the one case here in which Ctrl+F
    // needs neither a tab change nor a new field.
    keyClick(view.window(), Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return !searchInput(view)->hasActiveFocus(); }));
    EXPECT_FALSE(view.mainView()->property("searchFocused").toBool());
    EXPECT_TRUE(find()) << "while the field is shown but not focused";
}

// Sends a wheel event to the window at a position in the scene. The angle is in eighths of a
// degree, so 120 is one notch of an ordinary mouse wheel.
void wheelAt(QQuickWindow *window, QPointF at, QPoint angle)
{
    static quint64 timestamp = 1000;
    QWheelEvent event(
        at, window->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The time stamp grows with each call, so successive events do not appear to happen at the
    // same moment.
    event.setTimestamp(timestamp += 100);
    // sendEvent returns after the event has been handled, which lets callers read the scroll
    // position at once.
    QGuiApplication::sendEvent(window, &event);
}

// In a narrow window the chips overflow: the vertical wheel moves them sideways, and a chip reached with Tab is
// scrolled into view.
TEST(BrowserFrame, TheTabStripScrollsSidewaysByWheelAndToTheFocusedChip)
{
    BrowserView view(viewtest::WorldOptions {}, QSize(780, 680));
    ASSERT_TRUE(viewtest::activate(view.window()));
    QQuickItem *strip = view.item(QStringLiteral("tabStrip"));
    // The rest of the test means something only if the chips really are wider than the strip.
    ASSERT_GT(strip->property("contentWidth").toReal(), strip->width());
    EXPECT_EQ(strip->property("contentX").toReal(), 0);
    const QPointF middle = viewtest::scenePoint(strip);
    // One notch down moves the strip forward. The two notches back that follow would overshoot the
    // start, so ending at exactly 0 shows that the strip stops there.
    wheelAt(view.window(), middle, QPoint(0, -120));
    EXPECT_GT(strip->property("contentX").toReal(), 20);
    wheelAt(view.window(), middle, QPoint(0, 240));
    EXPECT_EQ(strip->property("contentX").toReal(), 0) << "and back, stopping at the start";

    // Taken once, because the strip itself stays in place while the chips move inside it.
    const QRectF shown = sceneRect(strip);
    bool reachedHistory = false;
    // The limit of 40 presses makes the test fail, rather than run forever, if the focus does not
    // get to History.
    for (int i = 0; i < 40 && !reachedHistory; ++i) {
        keyClick(view.window(), Qt::Key_Tab);
        QQuickItem *focused = view.window()->activeFocusItem();
        // Tab also stops at items outside the strip; those are passed over.
        if (focused && focused->objectName().startsWith(u"tabChip_")) {
            const QRectF chip = sceneRect(focused);
            // Half a pixel is allowed for rounding at either edge.
            EXPECT_GE(chip.left(), shown.left() - 0.5) << focused->objectName().toStdString();
            EXPECT_LE(chip.right(), shown.right() + 0.5) << focused->objectName().toStdString();
            reachedHistory = focused == view.chip(BrowserTab::History);
        }
    }
    EXPECT_TRUE(reachedHistory);
    // The wheel had brought the strip back to 0, so an offset now comes from moving the focus.
    EXPECT_GT(strip->property("contentX").toReal(), 0);
    keyClick(view.window(), Qt::Key_Return);
    EXPECT_EQ(view.activeTab(), BrowserTab::History) << "Return taps the focused chip";
}

} // namespace
