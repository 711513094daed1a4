/*
 * Presses keys in an active window and checks where the list's current row and focus ring go, and
 * what the store does as a result. The four tests share one course: build a BrowserView on a
 * numbered library, activate the window, Tab into the list, then send keys and compare. In the
 * station list a row's index matches its station's number, so the expected name follows from the
 * index.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using testsupport::waitFor;
using viewtest::keyClick;
using viewtest::sceneRect;
using State = RadioPlaybackState;

// Two-digit padding turns 2 into "Station 02", so sorting by name keeps the numeric order for up
// to 100 stations.
QList<RadioStation> numbered(int count)
{
    QList<RadioStation> library;
    for (int i = 0; i < count; ++i)
        library.append(browsertest::station(QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0'))));
    return library;
}

int currentIndex(BrowserView &view)
{
    return view.list()->property("currentIndex").toInt();
}

TEST(BrowserKeyboard, DownThreeTimesThenReturnPlaysThatRow)
{
    BrowserView view(browsertest::withStations(numbered(8)));
    ASSERT_TRUE(viewtest::activate(view.window()));
    EXPECT_TRUE(view.ringedRows().isEmpty()) << "no ring without the focus";
    ASSERT_TRUE(view.tabIntoList());
    EXPECT_EQ(currentIndex(view), 0);
    EXPECT_EQ(view.ringedRows(), QList<int> {0});
    for (int i = 0; i < 3; ++i)
        keyClick(view.window(), Qt::Key_Down);
    EXPECT_EQ(currentIndex(view), 3);
    EXPECT_EQ(view.ringedRows(), QList<int> {3});
    // Counted after the moves and just before Return, so the difference of one belongs to Return
    // alone.
    const qsizetype players = view.playback.made.size();
    keyClick(view.window(), Qt::Key_Return);
    ASSERT_TRUE(view.store().current().has_value());
    EXPECT_EQ(view.store().current()->name, QStringLiteral("Station 03"));
    EXPECT_EQ(view.playback.made.size(), players + 1);
    EXPECT_TRUE(view.list()->hasActiveFocus()) << "the focus stays in the list";
}

// Space is the window's play/pause: on a focused row it toggles the current station, not the row's.
TEST(BrowserKeyboard, SpaceOnAFocusedRowTogglesPlayback)
{
    BrowserView view(browsertest::withStations(numbered(5)));
    ASSERT_TRUE(viewtest::activate(view.window()));
    ASSERT_TRUE(view.tabIntoList());
    keyClick(view.window(), Qt::Key_Down);
    keyClick(view.window(), Qt::Key_Down);
    const QString current = view.store().current()->name;
    // Two Downs put the ring on row 2. Were "Station 02" also the current station, playing the row
    // and toggling the current station would look the same.
    ASSERT_NE(current, QStringLiteral("Station 02"));
    keyClick(view.window(), Qt::Key_Space);
    ASSERT_TRUE(view.store().state().isActive());
    EXPECT_EQ(view.store().current()->name, current);
    // The second Space can only show a pause once the store has heard that the stream is playing.
    view.reportPlaying();
    keyClick(view.window(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return view.store().state().kind == State::Kind::paused; }));
    EXPECT_EQ(currentIndex(view), 2);
}

// Page keys, Home and End move the ring and keep it in sight; the list is one Tab stop, its row buttons none.
TEST(BrowserKeyboard, PageHomeAndEndMoveTheRingAndTheListIsOneTabStop)
{
    BrowserView view(browsertest::withStations(numbered(30)));
    ASSERT_TRUE(viewtest::activate(view.window()));
    ASSERT_TRUE(view.tabIntoList());
    const int page = view.list()->property("pageRows").toInt();
    // With a page of one row, Page Down would be no different from Down. The last move also needs
    // 2 * page to stay within index 29.
    ASSERT_GE(page, 2);
    const auto inSight = [&] {
        const QList<int> rows = view.ringedRows();
        if (rows.size() != 1)
            return false;
        QQuickItem *row = view.list()->property("currentItem").value<QQuickItem *>();
        const QRectF list = sceneRect(view.list());
        return sceneRect(row).top() >= list.top() - 0.5 && sceneRect(row).bottom() <= list.bottom() + 0.5;
    };
    // The moves build on one another: with a page of 10 the indexes run 29, 29, 19, 0, 0, 10, 20.
    // Down at the end and Up at the start must not wrap.
    const struct
    {
        Qt::Key key;
        int index;
    } moves[] = {
        {Qt::Key_End, 29},
        {Qt::Key_Down, 29},
        {Qt::Key_PageUp, 29 - page},
        {Qt::Key_Home, 0},
        {Qt::Key_Up, 0},
        {Qt::Key_PageDown, page},
        {Qt::Key_PageDown, 2 * page},
    };
    for (const auto &move : moves) {
        keyClick(view.window(), move.key);
        EXPECT_EQ(currentIndex(view), move.index) << move.key;
        EXPECT_TRUE(inSight()) << move.key;
    }
    keyClick(view.window(), Qt::Key_Tab);
    QQuickItem *next = view.window()->activeFocusItem();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(view.list()->isAncestorOf(next)) << next->objectName().toStdString();
    keyClick(view.window(), Qt::Key_Backtab);
    EXPECT_TRUE(view.list()->hasActiveFocus()) << "Shift+Tab comes back to the list, not to a row's button";
}

TEST(BrowserKeyboard, ReturnReplaysAHistoryRow)
{
    BrowserView view(browsertest::withStations(numbered(3)));
    // Played in the order 00, 01, 02 and listed newest first, so End lands on "Station 00" at
    // index 2.
    for (const RadioStation &s : view.store().sortedStations())
        view.store().play(s);
    ASSERT_TRUE(viewtest::activate(view.window()));
    view.tap(BrowserTab::History);
    view.settle();
    ASSERT_EQ(view.rowCount(), 3);
    ASSERT_TRUE(view.tabIntoList());
    keyClick(view.window(), Qt::Key_End);
    keyClick(view.window(), Qt::Key_Return);
    EXPECT_EQ(view.store().current()->name, QStringLiteral("Station 00")) << "the oldest entry, last in the list";
}

} // namespace
