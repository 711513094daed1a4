/*
 * Drives the search tab with real clicks and key presses in a window and checks which queries
 * arrive at a local directory server. SearchWorld gives the server its answer, opens the Explore
 * tab and offers helpers to type and to read back the queries. The typed text is kept in two
 * places, the field and the browser behind it, and the tests check that they agree. Since the
 * button waits while a load runs, a test has to let one search end before it clicks the button for
 * the next.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using Request = testsupport::TestHttpServer::Request;
using Response = testsupport::TestHttpServer::Response;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;
using viewtest::keyClick;
using viewtest::spin;
using viewtest::typeText;

// The name, country and tag a directory search asked for, "-" for one left out.
QString queried(const Request &request)
{
    // The parts come in the order name, country, tag, so a search by country reads "-|NO|-". A
    // parameter that is sent with an empty value gives an empty part and not "-", and one sent
    // twice adds a part, so both show up as a wrong query.
    QStringList parts;
    for (const char *key : {"name", "countrycode", "tag"}) {
        bool found = false;
        for (const auto &[k, v] : request.query) {
            if (k == QLatin1String(key)) {
                parts.append(v);
                found = true;
            }
        }
        if (!found)
            parts.append(QStringLiteral("-"));
    }
    return parts.join(u'|');
}

// The server's handler captures this object, so it must stay where it was made. The delay is
// declared before the view, which owns the server, and so is still there while the view is torn
// down.
struct SearchWorld
{
    SearchWorld()
    {
        // Gives one station for any query. The delay is read anew for each request, so a test can
        // change it after the world is built.
        view.directory.setHandler([this](const Request &) {
            Response answer = testsupport::directoryAnswer(
                {{QStringLiteral("Found"), QStringLiteral("http://127.0.0.1:1/found.ogg")}});
            answer.headDelayMs = delayMs;
            return answer;
        });
        // The window has to be active for the field to take focus and key presses. This is an
        // EXPECT because the fatal ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(viewtest::activate(view.window()));
        view.tap(BrowserTab::Explore);
    }

    QQuickItem *input() { return view.item(QStringLiteral("searchInput")); }
    QString text() { return input()->property("text").toString(); }
    QString searchText() { return view.browser()->property("searchText").toString(); }

    // Typing adds to the text that is already there: after "jazz fm", typing "!" gives "jazz fm!".
    // An empty string only moves the focus into the field. A failed ASSERT leaves this helper but
    // not the test that called it.
    void focusAndType(const QString &typed)
    {
        click(input());
        ASSERT_TRUE(waitFor([&] { return input()->hasActiveFocus(); }));
        typeText(view.window(), typed);
    }

    // The queries sent from `from` on.
    QStringList sent(int from = 0)
    {
        // Passing the request count from before an action gives just the queries that the action
        // caused.
        QStringList queries;
        const QList<Request> requests = view.directory.requests();
        for (qsizetype i = from; i < requests.size(); ++i)
            queries.append(queried(requests.at(i)));
        return queries;
    }

    // Atomic because the test sets it while the server's handler may be reading it.
    std::atomic<int> delayMs = 0;
    BrowserView view;
};

// Return and "Søk" search for the text as it stands, an empty one too; a chip empties the text and searches by
// its country or tag alone.
TEST(SearchControls, ReturnSokAndTheChipsSendTheirQueries)
{
    SearchWorld world;
    // The steps share one world and build on each other, so their order matters. "Søk" types
    // nothing and sends the "jazz fm" that the step before it left, and "Søk after a chip" sends
    // an empty search because the chip has emptied the field.
    const struct
    {
        const char *what;
        std::function<void(SearchWorld &)> act;
        QString query;
        QString textAfter;
    } steps[] = {
        {"Return on an empty field",
            [](SearchWorld &w) {
                w.focusAndType({});
                keyClick(w.view.window(), Qt::Key_Return);
            },
            QStringLiteral("-|-|-"), {}},
        {"Return",
            [](SearchWorld &w) {
                w.focusAndType(QStringLiteral("jazz fm"));
                keyClick(w.view.window(), Qt::Key_Return);
            },
            QStringLiteral("jazz fm|-|-"), QStringLiteral("jazz fm")},
        {"Søk", [](SearchWorld &w) { click(w.view.item(QStringLiteral("searchButton"))); },
            QStringLiteral("jazz fm|-|-"), QStringLiteral("jazz fm")},
        {"Enter",
            [](SearchWorld &w) {
                w.focusAndType(QStringLiteral("!"));
                keyClick(w.view.window(), Qt::Key_Enter);
            },
            QStringLiteral("jazz fm!|-|-"), QStringLiteral("jazz fm!")},
        {"Norge", [](SearchWorld &w) { click(w.view.item(QStringLiteral("quickFilter_Norge"))); },
            QStringLiteral("-|NO|-"), {}},
        {"Søk after a chip", [](SearchWorld &w) { click(w.view.item(QStringLiteral("searchButton"))); },
            QStringLiteral("-|-|-"), {}},
        {"Klassisk", [](SearchWorld &w) { click(w.view.item(QStringLiteral("quickFilter_Klassisk"))); },
            QStringLiteral("-|-|classical"), {}},
        {"Lo-Fi",
            [](SearchWorld &w) {
                w.focusAndType(QStringLiteral("x"));
                click(w.view.item(QStringLiteral("quickFilter_Lo-Fi")));
            },
            QStringLiteral("-|-|lofi"), {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the action so that requests from earlier steps are not counted again.
        const int before = world.view.directory.requestCount();
        step.act(world);
        ASSERT_TRUE(world.view.directory.waitForRequests(before + 1));
        // Comparing the whole list also catches an action that sends two searches where one is
        // meant.
        EXPECT_EQ(world.sent(before), QStringList {step.query});
        EXPECT_EQ(world.text(), step.textAfter);
        EXPECT_EQ(world.searchText(), step.textAfter);
        // The next step may click "Søk", which does nothing while a load runs, so this load has to
        // end first.
        ASSERT_TRUE(waitFor([&] { return !world.view.store().searching(); }));
    }
    // Every shortcut chip, in order.
    QStringList labels;
    // Each chip is found by its label, so a filter without a chip stops the test here.
    for (const browserTab::QuickFilter &filter : browserTab::quickFilters()) {
        QQuickItem *chip = world.view.item(QStringLiteral("quickFilter_") + filter.label);
        ASSERT_NE(chip, nullptr) << filter.label.toStdString();
        labels.append(chip->property("text").toString());
    }
    EXPECT_EQ(labels.size(), 11);
}

// While a load runs only "Søk" waits, dimmed; Return and the chips start further searches.
TEST(SearchControls, ReturnAndChipsStillSendWhileSokIsDisabled)
{
    SearchWorld world;
    // Long enough for the first search to be still running through the clicks below.
    world.delayMs = 1500;
    world.focusAndType(QStringLiteral("rock"));
    keyClick(world.view.window(), Qt::Key_Return);
    // Checked with no wait in between: the store counts as searching from the key press on, not
    // from the answer.
    ASSERT_TRUE(world.view.store().searching());
    QQuickItem *sok = world.view.item(QStringLiteral("searchButton"));
    EXPECT_FALSE(sok->property("enabled").toBool());
    EXPECT_LT(sok->opacity(), 0.5);
    click(sok);
    // A request that should not be sent cannot be waited for, so the test gives a wrong one time
    // to arrive before it counts.
    spin(100);
    EXPECT_EQ(world.view.directory.requestCount(), 1) << "Søk does nothing while disabled";
    keyClick(world.view.window(), Qt::Key_Return);
    click(world.view.item(QStringLiteral("quickFilter_Jazz")));
    ASSERT_TRUE(world.view.directory.waitForRequests(3));
    // The same text searched twice is sent twice; the second Return is not merged with the load
    // that is running. The chip's search then goes out without the text.
    EXPECT_EQ(world.sent(), (QStringList {"rock|-|-", "rock|-|-", "-|-|jazz"}));
    // Three delayed answers may be under way, hence the longer limit.
    ASSERT_TRUE(waitFor([&] { return !world.view.store().searching(); }, 10000));
    EXPECT_TRUE(sok->property("enabled").toBool());
    EXPECT_EQ(sok->opacity(), 1);
}

// The clear button shows from the first character and only empties the text.
TEST(SearchControls, TheClearButtonShowsWithTextAndOnlyEmptiesIt)
{
    SearchWorld world;
    QQuickItem *clear = world.view.item(QStringLiteral("searchClearButton"));
    EXPECT_FALSE(isShown(clear));
    EXPECT_EQ(world.input()->property("placeholderText").toString(),
        QStringLiteral("Søk etter kanal, sjanger eller land \u2026"));
    world.focusAndType(QStringLiteral("a"));
    EXPECT_TRUE(isShown(clear));
    typeText(world.view.window(), QStringLiteral("b"));
    // Loads a result so that there are rows which clearing the text could wrongly remove.
    keyClick(world.view.window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !world.view.store().searching(); }));
    world.view.settle();
    click(clear);
    EXPECT_EQ(world.text(), QString());
    // The browser's copy has to be emptied with the field, or the old text would come back on the
    // next visit to the tab.
    EXPECT_EQ(world.searchText(), QString());
    EXPECT_FALSE(isShown(clear));
    // Leaves time for a search that clearing might have started by mistake.
    spin(100);
    EXPECT_EQ(world.view.directory.requestCount(), 1) << "clearing searches nothing";
    EXPECT_EQ(world.view.rowNames(), QStringList {QStringLiteral("Found")}) << "the results stay";
    // The text lives in the browser: another tab and back shows it again.
    world.focusAndType(QStringLiteral("kept"));
    world.view.tap(BrowserTab::Saved);
    world.view.tap(BrowserTab::Explore);
    EXPECT_EQ(world.text(), QStringLiteral("kept"));
}

} // namespace
