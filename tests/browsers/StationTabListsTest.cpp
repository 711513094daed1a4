/*
 * Drives the station list of a browser window against a local HTTP server that plays the station
 * directory, and checks the texts, rows and buttons each list shows. A test builds a BrowserView
 * and calls answer(), whose handler reads a shared Directory at every request, so the kind of
 * reply can change between two loads. It then opens a tab, waits for the store's searching() to
 * turn false where a load should finish, and calls settle() before it reads items by name. Rows
 * are found by station name through rowNames(), and the effects of clicks are read from the store,
 * the player count and the row's properties.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using Request = testsupport::TestHttpServer::Request;
using Response = testsupport::TestHttpServer::Response;
using testsupport::DirectoryRecord;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;
using viewtest::sceneRect;
using viewtest::spin;
using State = RadioPlaybackState;

// The expected texts are written out in full rather than taken from the application, so a change
// of wording there fails these tests until it is repeated here.
const QString savedEmpty = QStringLiteral(
    "Ingen lagrede kanaler ennå. Legg til en kanal eller finn nye under Concierge, Lokale, Populære eller Søk.");
const QString savedFiltered
    = QStringLiteral("Ingen lagrede kanaler matcher Hi-Fi-filteret. Juster filteret eller klikk «Hent FLAC».");
// Expected in both languages: the English Oi! case below uses this same Norwegian text, while the
// Dub! cases have one text for each language.
const QString oiFiltered
    = QStringLiteral("Ingen av punk-kanalene matcher gjeldende Hi-Fi-filter. Juster eller nullstill Hi-Fi-filteret.");
const QString historyEmpty = QStringLiteral("Lyttehistorikken er tom. Kanaler og låter du spiller dukker opp her.");
const QString searchHint
    = QStringLiteral("Søk i tusenvis av nettradiokanaler fra Radio Browser, eller velg en snarvei over.");
// Besides being an expected text, this value marks the cases with a load under way: the first test
// expects the spinner exactly when the status equals it.
const QString loading = QStringLiteral("Henter radiokanaler \u2026");

// The last member of HiFiFilter is false in every filter made here, so the cases differ by bitrate
// and codec alone.
HiFiFilter filter(qint64 minBitrate, AudioCodecFilter codec = AudioCodecFilter::all)
{
    return HiFiFilter {minBitrate, codec, false};
}

// What the directory answers: stations, none, a failure, or stations after a while.
struct Directory
{
    // Slow sends the same two stations as Stations, only later, which leaves time to look at the
    // list while the load is still running.
    enum class Answer { Stations, Nothing, Failure, Slow };
    Answer answer = Answer::Stations;
};

// Install this before anything starts a load. The handler holds its own reference to the directory
// and reads the answer anew for each request, so a test that keeps the pointer can switch the
// reply without setting a new handler.
void answer(BrowserView &view, std::shared_ptr<Directory> directory)
{
    view.directory.setHandler([directory](const Request &) {
        // The filter cases depend on these values: 128 and 64 both lie below a minimum of 320, so
        // filter(320) hides both rows although the load did return stations.
        const QList<DirectoryRecord> stations = {
            {QStringLiteral("Dir One"), QStringLiteral("http://127.0.0.1:1/one.ogg"), {}, {}, QStringLiteral("MP3"),
                128},
            {QStringLiteral("Dir Two"), QStringLiteral("http://127.0.0.1:1/two.ogg"), {}, {}, QStringLiteral("AAC"),
                64},
        };
        switch (directory->answer) {
        case Directory::Answer::Nothing:
            return testsupport::directoryAnswer({});
        case Directory::Answer::Failure:
            return Response::status(500);
        case Directory::Answer::Slow: {
            Response slow = testsupport::directoryAnswer(stations);
            // The reply is held back for 1.5 seconds. A much shorter delay could let the load end
            // before the tests have settled the view and read the progress line.
            slow.headDelayMs = 1500;
            return slow;
        }
        // Leaves the switch for the return below it, which also gives the handler a result on
        // every path.
        case Directory::Answer::Stations:
            break;
        }
        return testsupport::directoryAnswer(stations);
    });
}

// An item that is not shown gives an empty string, so an empty expected text in a case means that
// nothing may be visible there.
QString shownText(BrowserView &view, const char *name)
{
    QQuickItem *text = view.inRow(view.list(), QString::fromLatin1(name));
    return isShown(text) ? text->property("text").toString() : QString();
}

// Every text a list shows in place of rows or above them, for what the store holds: the empty texts by tab and
// language, the directory's progress line, the store's notices unchanged, and the search hint on the Search tab
// only while the unfiltered results are empty.
TEST(StationTabLists, EveryEmptyStatusAndHintText)
{
    struct Case
    {
        const char *what;
        const char *language;
        BrowserTab tab;
        bool emptyLibrary;
        HiFiFilter filter;
        // An empty function means that the case starts no load; the test checks for that before
        // calling it.
        std::function<void(RadioStore &)> load; // a directory load before the tab shows
        Directory::Answer answer;
        QString empty;
        QString status;
    };
    // The word searched for does not matter, since the handler ignores the request and answers by
    // the chosen Answer alone.
    const auto search = [](RadioStore &store) { store.search(QStringLiteral("x")); };
    const auto local = [](RadioStore &store) { store.loadLocal(); };
    const auto popular = [](RadioStore &store) { store.loadPopular(); };
    const auto hifi = [](RadioStore &store) { store.loadHiFiStations(AudioCodecFilter::flac); };
    using A = Directory::Answer;
    // Some cases pair a load with another tab on purpose: a failed search is expected to show its
    // text on the Local tab too, because the notice belongs to the store and not to the tab that
    // caused it. The case with every result filtered out expects neither hint nor status: two
    // stations came back, so the unfiltered results are not empty even though no row is left.
    const QList<Case> cases = {
        {"an empty library", "no", BrowserTab::Saved, true, {}, {}, A::Stations, savedEmpty, {}},
        {"an empty library under a filter", "no", BrowserTab::Saved, true, filter(128), {}, A::Stations, savedFiltered,
            {}},
        {"a library the filter empties", "no", BrowserTab::Saved, false, filter(320), {}, A::Stations, savedFiltered,
            {}},
        {"a library, in English", "en", BrowserTab::Saved, false, {}, {}, A::Stations, {}, {}},
        {"Oi! under FLAC", "no", BrowserTab::Oi, false, filter(0, AudioCodecFilter::flac), {}, A::Stations, oiFiltered,
            {}},
        {"Oi! under FLAC in English", "en", BrowserTab::Oi, false, filter(0, AudioCodecFilter::flac), {}, A::Stations,
            oiFiltered, {}},
        {"Dub! under FLAC", "no", BrowserTab::Dub, false, filter(0, AudioCodecFilter::flac), {}, A::Stations,
            QStringLiteral("Ingen av reggae-kanalene matcher gjeldende Hi-Fi-filter."), {}},
        {"Dub! under FLAC in English", "en", BrowserTab::Dub, false, filter(0, AudioCodecFilter::flac), {}, A::Stations,
            QStringLiteral("No reggae stations match the current Hi-Fi filter."), {}},
        {"an empty history", "no", BrowserTab::History, false, filter(128), {}, A::Stations, historyEmpty, {}},
        {"Search before any load", "no", BrowserTab::Explore, false, {}, {}, A::Stations, {}, searchHint},
        {"Local before any load", "no", BrowserTab::Local, false, {}, {}, A::Stations, {}, {}},
        {"Popular with no results", "no", BrowserTab::Popular, false, {}, popular, A::Nothing, {}, {}},
        {"Search with every result filtered out", "no", BrowserTab::Explore, false, filter(320), search, A::Stations,
            {}, {}},
        {"a load under way", "no", BrowserTab::Explore, false, {}, search, A::Slow, {}, loading},
        {"a search that found nothing", "en", BrowserTab::Explore, false, {}, search, A::Nothing, {},
            RadioStore::searchEmptyText},
        {"a search that failed", "no", BrowserTab::Local, false, {}, search, A::Failure, {},
            RadioStore::searchFailedText},
        {"local stations that failed", "no", BrowserTab::Local, false, {}, local, A::Failure, {},
            RadioStore::localFailedText},
        {"popular stations that failed", "no", BrowserTab::Popular, false, {}, popular, A::Failure, {},
            RadioStore::popularFailedText},
        {"Hi-Fi stations that failed", "no", BrowserTab::Explore, false, {}, hifi, A::Failure, {},
            RadioStore::hiFiFailedText},
        {"no Hi-Fi stations", "no", BrowserTab::Explore, false, {}, hifi, A::Nothing, {},
            QStringLiteral("Fant ingen FLAC-kanaler akkurat nå.")},
    };
    // Every case gets a new view and store, so no notice, filter or result carries over from the
    // case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        viewtest::WorldOptions options;
        options.preferences = {{QStringLiteral("appLanguage"), QString::fromLatin1(c.language)}};
        if (c.emptyLibrary)
            options.stations = QList<RadioStation> {};
        else
            options.stations = QList<RadioStation> {browsertest::station(QStringLiteral("Saved"))};
        BrowserView view(options);
        auto directory = std::make_shared<Directory>(Directory {c.answer});
        answer(view, directory);
        view.store().setHifiFilter(c.filter);
        if (c.load) {
            c.load(view.store());
            // A finished load has its notice in place once searching() is false. The slow case
            // skips the wait because its progress line exists only while the load runs.
            if (c.answer != A::Slow) {
                ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
            }
        }
        // The tab is set directly instead of tapped. Tapping Local or Popular starts a load of its
        // own, as the next test relies on, and that could replace the state this case has
        // prepared.
        view.mainView()->setProperty("activeTab", int(c.tab));
        view.settle();
        ASSERT_NE(view.list(), nullptr);
        EXPECT_EQ(shownText(view, "emptyText"), c.empty);
        EXPECT_EQ(shownText(view, "directoryStatusText"), c.status);
        EXPECT_EQ(isShown(view.inRow(view.list(), QStringLiteral("directorySpinner"))), c.status == loading);
        // The search hint and the progress line are left out, as neither is a notice of the store.
        // For the rest, a store without a notice yields an empty string here and fails, since the
        // expected status is not empty.
        if (!c.status.isEmpty() && c.status != loading && c.load) {
            EXPECT_EQ(c.status, view.store().searchNotice().value_or(QString())) << "the store's notice unchanged";
        }
        // Lets the delayed reply come in while the view and its server still exist, before the end
        // of the loop body destroys them.
        if (c.answer == A::Slow) {
            ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
        }
    }
}

// While a load runs the rows of the last results stay, under the progress line; when it ends the new rows take
// the place of the line.
TEST(StationTabLists, ResultsStayUnderTheProgressLineWhileALoadRuns)
{
    BrowserView view;
    auto directory = std::make_shared<Directory>();
    answer(view, directory);
    view.tap(BrowserTab::Local);
    ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
    view.settle();
    ASSERT_EQ(view.rowNames(), (QStringList {"Dir One", "Dir Two"}));
    // Both the item and its position are kept: the item shows later that the row was moved and not
    // rebuilt, and the position is the baseline for the move down and back.
    QQuickItem *first = view.row(0);
    const qreal top = sceneRect(first).top();
    EXPECT_NEAR(top, sceneRect(view.list()).top(), 0.5) << "no line above the rows";

    // Takes effect from the next request on, through the pointer shared with the handler; the
    // first load has already been answered.
    directory->answer = Directory::Answer::Slow;
    view.tap(BrowserTab::Popular);
    // Asserted without waiting, so the load has to be under way when tap() returns. If it were
    // not, the checks below would look at a list that is not loading.
    ASSERT_TRUE(view.store().searching());
    view.settle();
    QQuickItem *line = view.inRow(view.list(), QStringLiteral("directoryStatusText"));
    ASSERT_TRUE(waitFor([&] { return isShown(line); }));
    EXPECT_EQ(line->property("text").toString(), loading);
    EXPECT_EQ(view.rowNames(), (QStringList {"Dir One", "Dir Two"}));
    // The shift is awaited because the line can be visible before the rows have been laid out
    // below it.
    ASSERT_TRUE(waitFor([&] { return sceneRect(first).top() > top; })) << "the same row moves down";
    EXPECT_EQ(view.row(0), first);
    // The row starts at least 8 below the line, with half a unit allowed for rounding.
    EXPECT_GE(sceneRect(first).top(), sceneRect(line).bottom() + 8 - 0.5);
    EXPECT_NEAR(sceneRect(line).top(), sceneRect(view.list()).top() + 6, 0.5) << "the line's top margin";

    ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
    view.settle();
    EXPECT_FALSE(isShown(view.inRow(view.list(), QStringLiteral("directoryStatusText"))));
    // With the line gone, the first row has to return to where it was before the second load,
    // within half a unit.
    EXPECT_TRUE(waitFor([&] { return std::abs(sceneRect(view.row(0)).top() - top) < 0.5; }));
}

// What a click and the save button do, by list: the saved, Oi! and Dub! lists pause and resume their current
// station and the directory list starts it again; the save button removes what the row shows as saved and saves
// the rest, and the saved tab's always removes.
TEST(StationTabLists, ClickAndSaveRulesFollowTheList)
{
    BrowserView view;
    auto directory = std::make_shared<Directory>();
    answer(view, directory);
    RadioStore &store = view.store();
    // The lambda returns nothing because ASSERT_NE needs a void function. A failed assertion
    // leaves only this lambda, not the test around it.
    const auto clickRow = [&](const QString &name) {
        QQuickItem *row = view.row(int(view.rowNames().indexOf(name)));
        ASSERT_NE(row, nullptr) << name.toStdString();
        click(view.inRow(row, QStringLiteral("rowMainArea")));
    };
    // Counts the players made so far. Starting a station adds one, while pausing leaves the number
    // alone, which is how the test tells a restart from a pause.
    const auto players = [&] { return view.playback.made.size(); };

    // Saved: the first station plays, a second click pauses it, a third resumes it.
    const QString first = store.sortedStations().first().name;
    // Later counts are relative to this one, so the test does not depend on how many players exist
    // at the start.
    const qsizetype before = players();
    clickRow(first);
    ASSERT_EQ(players(), before + 1);
    // Puts the station into the playing state, so that the next click meets a playing station and
    // not one that is still connecting.
    view.reportPlaying();
    clickRow(first);
    EXPECT_TRUE(waitFor([&] { return store.state().kind == State::Kind::paused; }));
    EXPECT_EQ(players(), before + 1);

    // Oi!: a playing preset pauses (it is made current here: its stream lies outside the test's world).
    view.tap(BrowserTab::Oi);
    const RadioStation punk = RadioStation::punkPresets().first();
    RadioStoreTestAccess::onAir(store, punk, std::nullopt, std::nullopt);
    RadioStoreTestAccess::setState(store, State::playing());
    view.settle();
    clickRow(punk.name);
    EXPECT_TRUE(waitFor([&] { return store.state().kind == State::Kind::paused; }));
    EXPECT_EQ(players(), before + 1) << "nothing new is played";
    EXPECT_EQ(store.current()->name, punk.name);

    // The directory: a click on the playing station starts it again.
    view.tap(BrowserTab::Local);
    ASSERT_TRUE(waitFor([&] { return !store.searching(); }));
    view.settle();
    clickRow(QStringLiteral("Dir One"));
    ASSERT_EQ(players(), before + 2);
    view.reportPlaying();
    clickRow(QStringLiteral("Dir One"));
    // The count goes from before + 2 to before + 3: the second click made another player, where
    // the same click in the saved list made none.
    EXPECT_EQ(players(), before + 3);
    EXPECT_NE(store.state().kind, State::Kind::paused);

    // Save buttons: a directory row saves, then removes.
    const auto saveButton = [&](const QString &name) {
        // Finds the button anew on every call, by name in the list now shown, so it stays usable
        // after the tab or the order of the rows changes.
        return view.inRow(view.row(int(view.rowNames().indexOf(name))), QStringLiteral("rowSave"));
    };
    // Read from the store and not from the rows, because the directory tab still lists a station
    // after it has been removed from the library.
    const auto savedNames = [&] {
        QStringList names;
        for (const RadioStation &s : store.stations())
            names.append(s.name);
        return names;
    };
    EXPECT_EQ(
        saveButton(QStringLiteral("Dir Two"))->property("helpText").toString(), QStringLiteral("Lagre i Mine kanaler"));
    // Row 1 is Dir Two, as the directory's rows keep the order of the handler's answer.
    EXPECT_FALSE(isShown(view.inRow(view.row(1), QStringLiteral("rowStar")))) << "the directory has no star";
    click(saveButton(QStringLiteral("Dir Two")));
    EXPECT_TRUE(savedNames().contains(QStringLiteral("Dir Two")));
    // The store is checked straight after the click, but the button's symbol and help text are
    // read only once the view has settled.
    view.settle();
    EXPECT_EQ(
        saveButton(QStringLiteral("Dir Two"))->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(saveButton(QStringLiteral("Dir Two"))->property("helpText").toString(),
        QStringLiteral("Fjern fra Mine kanaler"));
    click(saveButton(QStringLiteral("Dir Two")));
    EXPECT_FALSE(savedNames().contains(QStringLiteral("Dir Two")));

    // A preset saves; the saved tab's button removes it again; its star flips the saved copy.
    view.tap(BrowserTab::Dub);
    const QString reggae = RadioStation::reggaePresets().first().name;
    click(saveButton(reggae));
    EXPECT_TRUE(savedNames().contains(reggae));
    view.tap(BrowserTab::Saved);
    view.settle();
    QQuickItem *star = view.inRow(view.row(int(view.rowNames().indexOf(reggae))), QStringLiteral("rowStar"));
    // Taken before the click, so the check works whichever way the preset's copy starts out; a
    // station that is not found counts as no favourite.
    const bool favourite = [&] {
        for (const RadioStation &s : store.stations()) {
            if (s.name == reggae)
                return s.isFavorite;
        }
        return false;
    }();
    click(star);
    view.settle();
    // Compares with the symbol of the old state. If the copy was no favourite the old symbol is
    // "star", so the row must now show something else. The row is looked up by name again, so a
    // changed position does not matter.
    EXPECT_NE(view.inRow(view.row(int(view.rowNames().indexOf(reggae))), QStringLiteral("rowStar"))
                  ->property("symbol")
                  .toString(),
        favourite ? QStringLiteral("star.fill") : QStringLiteral("star"));
    click(saveButton(reggae));
    EXPECT_FALSE(savedNames().contains(reggae));
}

// The Oi! card's button: the Search tab shows the word in its field and the search for it.
TEST(StationTabLists, MoreStationsSearchesForTheWordOnTheSearchTab)
{
    // Each tab gets its own view, so the request count starts at zero and a count of one can only
    // be the search from the button, provided that opening the tab asks for nothing.
    for (const BrowserTab tab : {BrowserTab::Oi, BrowserTab::Dub}) {
        SCOPED_TRACE(rawValue(tab).toStdString());
        BrowserView view;
        auto directory = std::make_shared<Directory>();
        answer(view, directory);
        view.tap(tab);
        QQuickItem *more = view.item(QStringLiteral("moreStationsButton"));
        ASSERT_TRUE(isShown(more));
        click(more);
        EXPECT_EQ(view.activeTab(), BrowserTab::Explore);
        const QString word = tab == BrowserTab::Oi ? QStringLiteral("punk") : QStringLiteral("reggae");
        ASSERT_TRUE(waitFor([&] { return view.directory.requestCount() == 1; }));
        // Checks the word that was really sent to the directory; the field's text alone would not
        // prove that the search used it.
        EXPECT_EQ(view.directory.requests().first().queryValue(QStringLiteral("name")), word);
        EXPECT_EQ(view.item(QStringLiteral("searchInput"))->property("text").toString(), word);
        EXPECT_TRUE(isShown(view.item(QStringLiteral("searchClearButton"))));
        ASSERT_TRUE(waitFor([&] { return !view.store().searching(); }));
        view.settle();
        // The handler gives the same two stations for any word, so these rows show that the
        // results reached the Search tab, not that they match the word.
        EXPECT_EQ(view.rowNames(), (QStringList {"Dir One", "Dir Two"}));
    }
}

} // namespace
