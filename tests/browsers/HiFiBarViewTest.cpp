/*
 * Drives the hi-fi filter bar inside a real browser view with clicks, then compares the store's
 * filter, the rows in the list and the state of the bar's own items. Each test builds a fresh
 * BrowserView and opens the bar through the main view's showHiFiBar property; helpers find items
 * by name and pick menu choices. A click changes the filter in the store, and the lists and the
 * bar follow from there. Sliding, menus and directory answers take time, so the tests wait for a
 * state before they read or click further.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using Request = testsupport::TestHttpServer::Request;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;
using viewtest::sceneRect;
using viewtest::spin;

// Null while the bar is closed, which the tests use to tell that it is really gone and not just
// hidden.
QQuickItem *bar(BrowserView &view)
{
    return view.item(QStringLiteral("hifiFilterBar"));
}

QQuickItem *reset(BrowserView &view)
{
    return view.item(QStringLiteral("resetFilterButton"));
}

// Opens a menu of the bar and clicks the choice with this text.
void choose(BrowserView &view, const char *menu, const QString &choice)
{
    // The picker carries the menu's name with a suffix: "codecMenu" finds "codecMenuPicker". A
    // failed assertion here leaves only this helper, and the calling test runs on.
    QQuickItem *picker = view.item(QString::fromLatin1(menu) + QStringLiteral("Picker"));
    ASSERT_NE(picker, nullptr) << menu;
    click(picker);
    QQuickItem *row = nullptr;
    // The rows appear some time after the click, so the search repeats until one with the exact
    // text is shown. Asking for isShown keeps out a row of the same text in a menu that is not
    // open.
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> rows = viewtest::findItems(view.window(), [&](QQuickItem *item) {
            return item->inherits("QQuickItemDelegate") && item->property("text").toString() == choice && isShown(item);
        });
        row = rows.isEmpty() ? nullptr : rows.first();
        return row != nullptr;
    })) << choice.toStdString();
    // Closing the menu may destroy the row, and a QPointer then turns null instead of dangling.
    // Waiting for either outcome keeps the next click from landing on a menu that is still open.
    const QPointer<QQuickItem> chosen = row;
    click(row);
    ASSERT_TRUE(waitFor([&] { return chosen.isNull() || !isShown(chosen); }));
}

void showBar(BrowserView &view)
{
    view.mainView()->setProperty("showHiFiBar", true);
    // The fade is on the bar's parent, so full opacity there marks the end of the opening. The
    // visibility test comes first, so parentItem() is not reached while there is no bar.
    ASSERT_TRUE(waitFor([&] { return isShown(bar(view)) && bar(view)->parentItem()->opacity() == 1; }));
}

// The bar slides open over 0.18 s, growing its place and fading in, and the list moves down with it; closed, it
// is gone.
TEST(HiFiBar, OpensAndClosesOverItsHeightAndOpacity)
{
    BrowserView view;
    QQuickItem *slot = view.item(QStringLiteral("hifiSlot"));
    QQuickItem *loader = view.item(QStringLiteral("hifiBarLoader"));
    const qreal listTop = sceneRect(view.list()).top();
    EXPECT_EQ(slot->height(), 0);
    EXPECT_EQ(bar(view), nullptr);

    view.mainView()->setProperty("showHiFiBar", true);
    // Catching an opacity strictly between the ends proves that the bar fades instead of jumping.
    // The slot must already have grown and pushed the list down at that moment.
    ASSERT_TRUE(waitFor([&] { return loader->opacity() > 0.15 && loader->opacity() < 0.85; }, 2000));
    EXPECT_GT(slot->height(), 2);
    EXPECT_GT(sceneRect(view.list()).top(), listTop);
    ASSERT_TRUE(waitFor([&] { return loader->opacity() == 1; }, 2000));
    // Can be worked out only now, since the bar does not exist while closed. The 11 is the gap
    // between the header row and the bar, so a bar 40 high would need a slot of 51.
    const qreal full = 11 + bar(view)->height();
    EXPECT_EQ(slot->height(), full);
    EXPECT_NEAR(bar(view)->height(), 8 + 8 + view.item(QStringLiteral("losslessCheckBox"))->height(), 12);
    EXPECT_EQ(sceneRect(view.list()).top(), listTop + full);
    EXPECT_EQ(sceneRect(bar(view)).top(), sceneRect(view.item(QStringLiteral("browserHeaderRow"))).bottom() + 11);

    view.mainView()->setProperty("showHiFiBar", false);
    // A height more than 2 away from both ends shows that closing is animated too.
    ASSERT_TRUE(waitFor([&] { return slot->height() > 2 && slot->height() < full - 2; }, 2000));
    ASSERT_TRUE(waitFor([&] { return bar(view) == nullptr; }, 2000));
    EXPECT_EQ(sceneRect(view.list()).top(), listTop);
}

// Reset shows from the first change away from the defaults until all three are back, by hand or by Reset.
TEST(HiFiBar, ResetShowsExactlyWhileTheFilterIsActive)
{
    BrowserView view;
    showBar(view);
    RadioStore &store = view.store();
    EXPECT_FALSE(isShown(reset(view)));
    // The steps share one view and run in order, each starting from the filter the last one left.
    // The expected filter lists minimum bitrate, codec and lossless mark; empty braces mean the
    // defaults.
    const struct
    {
        const char *what;
        std::function<void()> act;
        HiFiFilter filter;
    } steps[] = {
        {"lossless on", [&] { click(view.item(QStringLiteral("losslessCheckBox"))); },
            {0, AudioCodecFilter::all, true}},
        {"lossless off", [&] { click(view.item(QStringLiteral("losslessCheckBox"))); }, {}},
        {"FLAC", [&] { choose(view, "codecMenu", QStringLiteral("FLAC")); }, {0, AudioCodecFilter::flac, false}},
        {"Ogg", [&] { choose(view, "codecMenu", QStringLiteral("Ogg")); }, {0, AudioCodecFilter::ogg, false}},
        {"all codecs", [&] { choose(view, "codecMenu", QStringLiteral("Alle")); }, {}},
        {"192k+", [&] { choose(view, "bitrateMenu", QStringLiteral("192k+")); }, {192, AudioCodecFilter::all, false}},
        {"all bitrates", [&] { choose(view, "bitrateMenu", QStringLiteral("Alle kbps")); }, {}},
        {"the store's filter from elsewhere",
            [&] {
                // Set past the bar, so the bar has to follow the store. It also leaves all three
                // parts changed for the Reset step to clear.
                store.setHifiFilter({320, AudioCodecFilter::aac, true});
            },
            {320, AudioCodecFilter::aac, true}},
        {"Reset", [&] { click(reset(view)); }, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(store.hifiFilter(), step.filter);
        const bool active = !step.filter.isDefault();
        EXPECT_TRUE(waitFor([&] { return isShown(reset(view)) == active; }));
        EXPECT_EQ(
            view.item(QStringLiteral("losslessCheckBox"))->property("checked").toBool(), step.filter.losslessOnly);
    }
    EXPECT_EQ(reset(view)->property("text").toString(), QStringLiteral("Nullstill"));
}

// "Hent FLAC" from any tab: the Search tab, the codec FLAC beside the chosen bitrate and lossless mark, and the
// directory's FLAC stations; the Oi! and Dub! lists then show only their cards.
TEST(HiFiBar, FetchFlacFromAnyTabLoadsTheDirectorysFlacStationsOnTheSearchTab)
{
    for (const BrowserTab from : {BrowserTab::Saved, BrowserTab::Oi, BrowserTab::History}) {
        SCOPED_TRACE(rawValue(from).toStdString());
        BrowserView view;
        // The answer must itself pass the filter set below to appear as a row: its codec is FLAC
        // and 1411 is above the minimum of 256.
        view.directory.setHandler([](const Request &) {
            return testsupport::directoryAnswer({{QStringLiteral("Lossless One"),
                QStringLiteral("http://127.0.0.1:1/lossless.ogg"), {}, {}, QStringLiteral("FLAC"), 1411}});
        });
        view.tap(from);
        showBar(view);
        // Bitrate and lossless are chosen before the fetch, so the filter check can show that
        // fetching changes the codec and keeps the other two.
        choose(view, "bitrateMenu", QStringLiteral("256k+"));
        click(view.item(QStringLiteral("losslessCheckBox")));
        click(view.item(QStringLiteral("fetchFlacButton")));
        EXPECT_EQ(view.activeTab(), BrowserTab::Explore);
        EXPECT_EQ(view.store().hifiFilter(), (HiFiFilter {256, AudioCodecFilter::flac, true}));
        ASSERT_TRUE(waitFor([&] { return view.directory.requestCount() == 1; }));
        const Request request = view.directory.requests().first();
        EXPECT_EQ(request.queryValue(QStringLiteral("codec")), QStringLiteral("FLAC"));
        EXPECT_EQ(request.queryValue(QStringLiteral("order")), QStringLiteral("votes"));
        // The request arrives before its answer has been handled, so the rows are read only after
        // the search has ended and the view has settled.
        ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
        view.settle();
        EXPECT_EQ(view.rowNames(), QStringList {QStringLiteral("Lossless One")});
        EXPECT_EQ(
            view.item(QStringLiteral("codecMenuPicker"))->property("displayText").toString(), QStringLiteral("FLAC"));

        for (const BrowserTab preset : {BrowserTab::Oi, BrowserTab::Dub}) {
            view.tap(preset);
            view.settle();
            EXPECT_EQ(view.rowCount(), 0);
            EXPECT_TRUE(isShown(view.inRow(view.list(), QStringLiteral("presetTitle"))));
            EXPECT_TRUE(isShown(view.inRow(view.list(), QStringLiteral("emptyText"))));
        }
    }
}

// The filter stays in force while the bar is hidden; the history is never filtered.
TEST(HiFiBar, AHiddenBarStillFiltersAndTheHistoryStaysWhole)
{
    BrowserView view(browsertest::withStations({browsertest::station(QStringLiteral("Low"), QStringLiteral("MP3"), 64),
        browsertest::station(QStringLiteral("High"), QStringLiteral("MP3"), 320)}));
    // Playing both stations gives a history of two. The one at 64 falls below the 256 chosen
    // later, so a filtered history would show one row instead of two.
    for (const RadioStation &s : view.store().sortedStations())
        view.store().play(s);
    ASSERT_EQ(view.store().history().size(), 2);
    showBar(view);
    choose(view, "bitrateMenu", QStringLiteral("256k+"));
    view.mainView()->setProperty("showHiFiBar", false);
    ASSERT_TRUE(waitFor([&] { return bar(view) == nullptr; }, 2000));
    view.settle();
    EXPECT_EQ(view.rowNames(), QStringList {QStringLiteral("High")});
    view.tap(BrowserTab::History);
    view.settle();
    EXPECT_EQ(view.rowCount(), 2);
}

} // namespace
