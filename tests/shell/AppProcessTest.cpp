/*
 * Runs the real executable in a desktop session of its own and judges it from outside: by its X11
 * windows, its tray item and menu on the private bus, and its exit status. A test skips when the
 * session is not ready, then launches the app and waits for its window before it does anything
 * else. Where a tray watcher is needed it is running before the launch. Things that should happen
 * are polled up to a limit; things that should not happen get a fixed time in which they could.
 */
#include "AppSession.h"

#include "engine/StationOrder.h"
#include "shell/app/ShellPreferences.h"
#include "support/QtPrinters.h"
#include "support/StatusNotifierWatcher.h"
#include "support/Wait.h"
#include "support/X11Display.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace shelltest;
using testsupport::DBusMenuEntry;
using testsupport::waitFor;

namespace {

// Start-up under the sanitizers takes seconds; these bound waits for things that do happen.
constexpr int startMs = 30000;
constexpr int reactMs = 10000;

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would run on. The do-while makes it one statement that
// takes a semicolon.
#define REQUIRE_SESSION(session)                                                                                       \
    do {                                                                                                               \
        QString why;                                                                                                   \
        if (!(session).isReady(&why))                                                                                  \
            GTEST_SKIP() << why.toStdString();                                                                         \
    } while (false)

// The id is assigned inside the condition so that it outlives the wait. 0 means that the last look
// found no window of this process with the title.
quint32 waitForWindow(testsupport::X11Display &x11, const QProcess &app)
{
    quint32 window = 0;
    waitFor(
        [&] {
            return (window = x11.findWindow(app.processId(), QStringLiteral("Quillbrassa"))) != 0
                && x11.isViewable(window);
        },
        startMs);
    return window;
}

QStringList labels(const QList<DBusMenuEntry> &entries)
{
    QStringList texts;
    for (const DBusMenuEntry &entry : entries)
        texts << entry.label;
    return texts;
}

// The first entry with the label wins, which matters for "-", as separators share it. Without a
// match the result is -1.
int idOf(const QList<DBusMenuEntry> &entries, const QString &label)
{
    for (const DBusMenuEntry &entry : entries) {
        if (entry.label == label)
            return entry.id;
    }
    return -1;
}

TEST(App, WindowAppearsWithItsTitleAndSize)
{
    AppSession session;
    REQUIRE_SESSION(session);
    testsupport::X11Display x11(AppSession::display());
    ASSERT_TRUE(x11.isConnected());
    auto app = session.launch();
    const quint32 window = waitForWindow(x11, *app);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(x11.size(window), QSize(920, 820));
    AppSession::stop(*app);
}

TEST(App, ClosingHidesTheWindowAndASecondLaunchShowsItAndExits)
{
    AppSession session;
    REQUIRE_SESSION(session);
    testsupport::X11Display x11(AppSession::display());
    auto first = session.launch();
    const quint32 window = waitForWindow(x11, *first);
    ASSERT_NE(window, 0u);

    x11.requestClose(window);
    ASSERT_TRUE(waitFor([&] { return !x11.isViewable(window); }, reactMs));
    // A process that quits on close also loses its window, so the hidden window alone proves
    // nothing. The half second gives such an exit time to show in the state.
    testsupport::spin(500);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Started in the same session, so it meets the first process on the same bus and must hand
    // over to it and leave with code 0.
    auto second = session.launch();
    ASSERT_TRUE(second->waitForFinished(startMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return x11.isViewable(window); }, reactMs));
    // The same window id shows that the first process brought back its own window and did not make
    // a new one.
    EXPECT_EQ(x11.findWindow(first->processId(), QStringLiteral("Quillbrassa")), window);
    AppSession::stop(*first);
}

TEST(App, MenuBarPlayerMenuShowsTheStationAndItsQuitEndsTheProcess)
{
    AppSession session;
    REQUIRE_SESSION(session);
    testsupport::StatusNotifierWatcher watcher(session.busAddress());
    ASSERT_TRUE(watcher.isRunning());
    testsupport::X11Display x11(AppSession::display());
    auto app = session.launch();
    const quint32 window = waitForWindow(x11, *app);
    ASSERT_NE(window, 0u);
    // The tray item is registered separately from the window, so a visible window does not mean
    // that the item is there yet.
    ASSERT_TRUE(waitFor([&] { return !watcher.items().isEmpty(); }, reactMs));
    const QString item = watcher.items().first();

    // A fresh library is the presets; the first in the listener's order is current, nothing plays yet.
    const QString firstStation = stationOrder::first(RadioStation::presets(), QLocale(QStringLiteral("nb_NO")))->name;
    // Filled inside the condition so that the fetched entries stay available; their ids are used
    // for the clicks further down. The expected station is sorted for nb_NO, the language launch()
    // sets by default.
    QList<DBusMenuEntry> entries;
    ASSERT_TRUE(waitFor(
        [&] { return !(entries = testsupport::statusNotifierMenu(watcher.connection(), item)).isEmpty(); }, reactMs));
    EXPECT_EQ(labels(entries),
        (QStringList {firstStation, "-", "Spill av", "Forrige kanal", "Neste kanal", "-", "Vis Quillbrassa",
            "Avslutt Quillbrassa"}));
    // The station name is a heading, not something to click.
    EXPECT_FALSE(entries.first().enabled);

    // A left click opens the same menu, as a pop-up of the app's own.
    ASSERT_EQ(x11.viewableWindowCount(app->processId()), 1);
    // One viewable window was counted just before, so a count of two means that this click opened
    // the pop-up.
    ASSERT_TRUE(testsupport::activateStatusNotifierItem(watcher.connection(), item));
    EXPECT_TRUE(waitFor([&] { return x11.viewableWindowCount(app->processId()) == 2; }, reactMs));

    // The window must be hidden first, or the "Vis Quillbrassa" entry would have nothing to prove.
    x11.requestClose(window);
    ASSERT_TRUE(waitFor([&] { return !x11.isViewable(window); }, reactMs));
    ASSERT_TRUE(testsupport::clickStatusNotifierMenuEntry(
        watcher.connection(), item, idOf(entries, QStringLiteral("Vis Quillbrassa"))));
    EXPECT_TRUE(waitFor([&] { return x11.isViewable(window); }, reactMs));

    ASSERT_TRUE(testsupport::clickStatusNotifierMenuEntry(
        watcher.connection(), item, idOf(entries, QStringLiteral("Avslutt Quillbrassa"))));
    // The process is not ended with AppSession::stop here: the menu entry alone has to end it, and
    // normally.
    ASSERT_TRUE(app->waitForFinished(reactMs));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
}

TEST(App, MenuBarPlayerStaysAwayWhileSwitchedOff)
{
    AppSession session;
    REQUIRE_SESSION(session);
    // Written before the launch, so the app finds the setting when it starts.
    session.setPreference(ShellPreferences::menuBarPlayerKey, false);
    testsupport::StatusNotifierWatcher watcher(session.busAddress());
    ASSERT_TRUE(watcher.isRunning());
    testsupport::X11Display x11(AppSession::display());
    auto app = session.launch();
    ASSERT_NE(waitForWindow(x11, *app), 0u);
    // Absence gives no event to wait for. Once the window is up, a late tray item gets another
    // second and a half to appear.
    testsupport::spin(1500);
    EXPECT_TRUE(watcher.items().isEmpty());
    AppSession::stop(*app);
}

} // namespace
