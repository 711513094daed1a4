/*
 * Exercises the podcast browser from its fixed texts up to its models in QML. The text tests call
 * static functions with plain arguments. The rest run the view model and the show and episode
 * lists against one store; the fixture's loopback server plays both catalogue and feeds. A typical
 * test searches, waits for the store, lets one event loop turn pass so that the models catch up,
 * and then reads roles or a ModelWatch log. Without that turn the lists may still show the state
 * before the change.
 */
#include "BrowserWorld.h"
#include "ModelWatch.h"
#include "StoreQml.h"

#include "browsers/podcasts/PodcastEpisodeListModel.h"
#include "browsers/podcasts/PodcastShowListModel.h"
#include "browsers/podcasts/PodcastsViewModel.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngineExtensionPlugin>
#include <atomic>
#include <gtest/gtest.h>

// A statically linked QML plugin is kept by the linker only when something refers to it. The
// import of Quillbrassa.Podcasts in the last test depends on this.
Q_IMPORT_QML_PLUGIN(Quillbrassa_PodcastsPlugin)

namespace {

using browsertest::BrowserWorld;
using browsertest::ModelWatch;
using browsertest::nextTurn;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Status = PodcastsViewModel::Status;
using TimeControl = testsupport::FakeSystemStreamPlayer::TimeControl;

// The parameters come in another order than the fields of the show: the feed address is second
// here but third there, after the author.
PodcastShow show(const QString &title, const QString &feedURL, const QString &author = QStringLiteral("NRK"),
    const QString &genre = QStringLiteral("Samfunn"),
    const QString &artwork = QStringLiteral("https://img.example/a.jpg"))
{
    return PodcastShow {title, author, feedURL, artwork, genre};
}

PodcastEpisode episode(const QString &title, const QString &audioURL, const QString &pubDate = {}, double seconds = 0)
{
    return PodcastEpisode {QStringLiteral("Show"), title, audioURL, pubDate, seconds, QString()};
}

// Looks the role number up by its name. A name the model does not have gives 0, which is
// Qt::DisplayRole, and no error, so a misspelt role shows up only as an unexpected value.
template<typename Model> QVariant value(const Model &model, int row, const char *role)
{
    return model.data(model.index(row), model.roleNames().key(role));
}

template<typename Model> QStringList titles(const Model &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(value(model, row, "title").toString());
    return list;
}

TEST(PodcastTexts, SearchRowStatusLinesHeadersAndHint)
{
    EXPECT_EQ(PodcastsViewModel::placeholder(false),
        QStringLiteral("Søk etter podcast (f.eks. NRK, Misjonen, Abels tårn) …"));
    EXPECT_EQ(PodcastsViewModel::placeholder(true),
        QStringLiteral("Search podcasts (e.g. Darknet Diaries, 99% Invisible, NRK) …"));
    EXPECT_EQ(PodcastsViewModel::searchLabel(false), QStringLiteral("Søk"));
    EXPECT_EQ(PodcastsViewModel::searchLabel(true), QStringLiteral("Search"));
    EXPECT_EQ(PodcastsViewModel::searchResultsHeader(false), QStringLiteral("SØKERESULTATER"));
    EXPECT_EQ(PodcastsViewModel::searchResultsHeader(true), QStringLiteral("SEARCH RESULTS"));
    EXPECT_EQ(PodcastsViewModel::subscriptionsHeader(false), QStringLiteral("MINE PODCASTER"));
    EXPECT_EQ(PodcastsViewModel::subscriptionsHeader(true), QStringLiteral("MY PODCASTS"));
    EXPECT_EQ(PodcastsViewModel::backLabel(), QStringLiteral("Tilbake"));
    EXPECT_EQ(PodcastsViewModel::subscribeText(true), QStringLiteral("Abonnerer ✓"));
    EXPECT_EQ(PodcastsViewModel::subscribeText(false), QStringLiteral("+ Abonner"));
    EXPECT_EQ(PodcastShowListModel::subscribeToolTip(true), QStringLiteral("Avslutt abonnement"));
    EXPECT_EQ(PodcastShowListModel::subscribeToolTip(false), QStringLiteral("Abonner på podcast"));

    const QString notice = QStringLiteral("Fant ingen podcaster for «x».");
    // The progress line of the search follows the language while that of the episodes stays
    // Norwegian. A notice is passed through unchanged in both, and without a status the text is
    // empty even though a notice is handed in.
    const struct
    {
        Status status;
        bool english;
        const char *search;
        const char *episodes;
    } lines[] = {
        {Status::NoStatus, false, "", ""},
        {Status::Progress, false, "Søker etter podcaster …", "Laster episoder …"},
        {Status::Progress, true, "Searching podcasts …", "Laster episoder …"},
        {Status::Notice, false, "Fant ingen podcaster for «x».", "Fant ingen podcaster for «x»."},
        {Status::Notice, true, "Fant ingen podcaster for «x».", "Fant ingen podcaster for «x»."},
    };
    for (const auto &line : lines) {
        EXPECT_EQ(
            PodcastsViewModel::searchStatusText(line.status, notice, line.english), QString::fromUtf8(line.search));
        EXPECT_EQ(PodcastsViewModel::episodeStatusText(line.status, notice), QString::fromUtf8(line.episodes));
    }
    // Work in progress wins over a notice, so an old message does not hide that something is
    // loading.
    EXPECT_EQ(PodcastsViewModel::status(true, true), Status::Progress);
    EXPECT_EQ(PodcastsViewModel::status(false, true), Status::Notice);
    EXPECT_EQ(PodcastsViewModel::status(false, false), Status::NoStatus);

    // (subscriptions empty, results empty, searching) → the hint, the same Norwegian text in both languages
    const QString hint
        = QStringLiteral("Søk etter en podcast over eller klikk et emne (f.eks. NRK) for å utforske og abonnere.");
    EXPECT_EQ(PodcastsViewModel::hint(true, true, false), hint);
    // Each case breaks exactly one of the three conditions, and each break alone is enough to
    // remove the hint.
    for (const auto &[subscriptionsEmpty, resultsEmpty, searching] :
        {std::tuple {false, true, false}, {true, false, false}, {true, true, true}}) {
        EXPECT_EQ(PodcastsViewModel::hint(subscriptionsEmpty, resultsEmpty, searching), QString());
    }

    // The query goes to the store as typed; only the button looks at it trimmed.
    for (const auto &[query, searching, enabled] : {std::tuple {"", false, false}, {"  ", false, false},
             {"\n", false, false}, {" NRK ", false, true}, {"NRK", true, false}}) {
        EXPECT_EQ(PodcastsViewModel::searchEnabled(searching, QString::fromUtf8(query)), enabled) << query;
    }
}

TEST(PodcastTexts, ShowSubtitlesAndEpisodeMetaLines)
{
    // The dot stands only between two parts that both have text, so a missing author or genre
    // leaves no loose separator.
    const struct
    {
        const char *author;
        const char *genre;
        const char *subtitle;
    } shows[] = {
        {"NRK", "Samfunn", "NRK · Samfunn"},
        {"NRK", "", "NRK"},
        {"", "Krim", "Krim"},
        {"", "", ""},
    };
    for (const auto &s : shows) {
        EXPECT_EQ(PodcastShowListModel::subtitle(show(QStringLiteral("T"), QStringLiteral("https://f.example/t"),
                      QString::fromUtf8(s.author), QString::fromUtf8(s.genre))),
            QString::fromUtf8(s.subtitle));
    }

    // 3723 seconds are 1 hour, 2 minutes and 3 seconds. 754.9 is cut to 754 and not rounded up,
    // which gives 12:34. Zero, negative and infinite lengths give no text at all.
    const struct
    {
        double seconds;
        const char *duration;
    } durations[] = {
        {3723, "· 1:02:03"},
        {754.9, "· 12:34"},
        {0, ""},
        {-3, ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto &d : durations) {
        EXPECT_EQ(PodcastEpisodeListModel::durationText(episode(QStringLiteral("E"), QString(), QString(), d.seconds)),
            QString::fromUtf8(d.duration))
            << d.seconds;
    }
}

// The tile, symbol, title and border of the three states an episode row can be in, in every theme.
TEST(PodcastTexts, EpisodeRowLooks)
{
    for (const BrassaTheme theme : allCases<BrassaTheme>()) {
        const BrassaPalette &palette = brassaTheme::palette(theme);
        QColor accentTile = palette.accent;
        accentTile.setAlphaF(0.2f);
        QColor accentBorder = palette.accent;
        accentBorder.setAlphaF(0.5f);
        // The second and third looks differ only in the glyph: being current decides the colours,
        // and playing decides between play and pause. The accent is used at 20 percent opacity for
        // the tile and at 50 percent for the border.
        const struct
        {
            bool current;
            bool playing;
            const char *glyph;
            QColor tile;
            QColor symbol;
            QColor title;
            QColor border;
        } looks[] = {
            {false, false, "play.fill", QColor::fromRgbF(1, 1, 1, 0.05f), palette.secondaryInk, palette.primaryInk,
                Qt::transparent},
            {true, false, "play.fill", accentTile, palette.accent, palette.accent, accentBorder},
            {true, true, "pause.fill", accentTile, palette.accent, palette.accent, accentBorder},
        };
        for (const auto &l : looks) {
            const PodcastEpisodeListModel::Look look = PodcastEpisodeListModel::look(l.current, l.playing, palette);
            EXPECT_EQ(look, (PodcastEpisodeListModel::Look {QString::fromLatin1(l.glyph), l.tile, l.symbol, l.title, l.border}))
                << rawValue(theme).toStdString() << l.current << l.playing;
        }
    }
}

// The podcast catalogue and the feeds on loopback. A search for a term finds the show "<term> Show" with the feed
// "/feed/<term>"; "ingenting" finds nothing and "Treg" answers late. Feeds: "tom" has no episode, "treg" answers late,
// "brutt" drops the connection, "dobbel" repeats an enclosure, "farlig" offers addresses that are not on the web; any
// other has four episodes, their enclosures in capitals while `capitals` is set. Every feed answers late while
// `slowFeeds` is set.
class PodcastsTab : public ::testing::Test
{
protected:
    // The handler and the catalogue address are in place before store() is called for the first
    // time. The results model keeps its default source, while the other show list is switched to
    // the subscriptions before it gets the store.
    PodcastsTab()
    {
        server.setHandler([this](const TestHttpServer::Request &request) { return answer(request); });
        world.catalogueURL = server.url(QStringLiteral("/"));
        view.setStore(&store());
        results.setStore(&store());
        subscriptions.setSource(PodcastShowListModel::Source::Subscriptions);
        subscriptions.setStore(&store());
        episodes.setStore(&store());
    }
    // Answers both kinds of request: the path "/search" gives catalogue JSON, and any other path
    // gives an RSS feed picked by its last part.
    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        if (request.path == u"/search") {
            const QString term = request.queryValue(QStringLiteral("term"));
            QJsonArray found;
            if (term != u"ingenting") {
                // The feed address uses the term in lower case, so a search for "Tom" leads to
                // /feed/tom, the spelling the feed branches below compare with.
                found.append(QJsonObject {{"collectionName", term + " Show"}, {"artistName", "NRK"},
                    {"feedUrl", server.url("/feed/" + term.toLower()).toString()},
                    {"artworkUrl600", "https://img.example/" + term + ".jpg"}, {"primaryGenreName", "Samfunn"}});
            }
            auto response = TestHttpServer::Response::ok(
                QJsonDocument(QJsonObject {{"results", found}}).toJson(), "application/json");
            // This comparison minds the letter case: "Treg" is delayed by 600 ms, "treg" would not
            // be. The feed reached through that show is slow as well, because its address is in
            // lower case.
            response.headDelayMs = term == u"Treg" ? 600 : 0;
            return response;
        }
        const QString feed = request.path.section(u'/', -1);
        QByteArray items;
        // Adds one entry to the feed and leaves out the date and duration elements when they are
        // empty, so the parser meets entries that really lack them.
        const auto item = [&](const QByteArray &title, const QByteArray &url, const QByteArray &date = {},
                              const QByteArray &duration = {}) {
            items += "<item><title>" + title + "</title><enclosure url=\"" + url + "\"/>";
            if (!date.isEmpty())
                items += "<pubDate>" + date + "</pubDate>";
            if (!duration.isEmpty())
                items += "<itunes:duration>" + duration + "</itunes:duration>";
            items += "</item>";
        };
        // The first two addresses differ only in letter case, which makes them one episode address
        // under two titles.
        if (feed == u"dobbel") {
            item("Del 1", "http://127.0.0.1:1/dobbel.mp3");
            item("Del 1 igjen", "http://127.0.0.1:1/DOBBEL.mp3");
            item("Del 2", "http://127.0.0.1:1/del2.mp3");
        } else if (feed == u"farlig") {
            // Each address doubles as the title, so a failing row can be told by its name. The
            // last one has a web scheme but no host.
            for (const char *url : {"file:///etc/passwd", "fd://0", "v4l2:///dev/video0", "https:///x.mp3"})
                item(url, url);
        } else if (feed != u"tom") {
            const QByteArray base = capitals ? "HTTP://127.0.0.1:1/EP" : "http://127.0.0.1:1/ep";
            // The first two episodes give the same length in two notations, 1:02:03 and 3723
            // seconds, and both must be shown alike. The last two have no length.
            item("Episode 1", base + "1.mp3", "Tue, 10 Jun 2003 04:00:00 +0000", "1:02:03");
            item("Episode 2", base + "2.mp3", {}, "3723");
            item("Episode 3", base + "3.mp3", "Tue, 3 Jun 2003 04:00:00 +0000");
            // The markup is escaped for XML, so after parsing the title holds a literal img tag as
            // text.
            item("&lt;img src=&quot;http://127.0.0.1:9/px.png&quot;&gt; Episode 4", base + "4.mp3");
        }
        TestHttpServer::Response response = TestHttpServer::Response::ok(
            "<rss xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>" + items + "</channel></rss>",
            "application/rss+xml");
        response.headDelayMs = feed == u"treg" || slowFeeds ? 600 : 0;
        if (feed == u"brutt")
            response.dropAfterBytes = 0;
        return response;
    }

    RadioStore &store() { return world.store(); }
    // Returns true at once when no search is running, so it has to be called after the search was
    // started. False means that the wait ran out. The same holds for loaded() and a feed.
    bool searched()
    {
        return waitFor([&] { return !store().searchingPodcasts(); });
    }
    bool loaded()
    {
        return waitFor([&] { return !store().loadingEpisodes(); });
    }
    // Opens the show of a search for the term and waits for its episodes.
    bool openShowOf(const QString &term)
    {
        view.searchTopic(term);
        if (!searched())
            return false;
        // Lets the results model take up the answer, since open(0) needs its first row. The term
        // must therefore be one that finds a show. Callers that read episode rows wait another
        // turn after this returns.
        nextTurn();
        results.open(0);
        return loaded();
    }
    // The player made last. Tests use it to report playback states and to read how often play and
    // pause were called.
    testsupport::FakeSystemStreamPlayer *player() { return world.playback.latest(); }

    // The server's handler reads both flags while a test body may be writing them, hence the
    // atomics. They are declared before the server and so outlive it.
    std::atomic<bool> capitals = false;
    std::atomic<bool> slowFeeds = false;
    TestHttpServer server;
    // Members are destroyed in reverse order: the models go first, then the world that holds their
    // store, and the server last of these.
    BrowserWorld world;
    PodcastsViewModel view;
    PodcastShowListModel results;
    PodcastShowListModel subscriptions;
    PodcastEpisodeListModel episodes;
};

TEST_F(PodcastsTab, FirstVisitAndABlankSearch)
{
    EXPECT_EQ(view.query(), QString());
    EXPECT_FALSE(view.searchEnabled());
    EXPECT_EQ(view.status(), Status::NoStatus);
    EXPECT_EQ(view.searchResultsHeader(), QString());
    EXPECT_EQ(view.subscriptionsHeader(), QString());
    EXPECT_EQ(view.hint(), PodcastsViewModel::hint(true, true, false));

    // Three spaces are enough text to offer the clear button but not to enable the search button.
    view.setQuery(QStringLiteral("   "));
    EXPECT_TRUE(view.clearShown());
    EXPECT_FALSE(view.searchEnabled());
    // Called directly although the button is off: the store then answers with a notice of its own,
    // which quotes the three spaces as typed.
    view.search();
    ASSERT_TRUE(searched());
    EXPECT_EQ(server.requestCount(), 0) << "a blank text asks nothing";
    EXPECT_EQ(view.status(), Status::Notice);
    EXPECT_EQ(view.statusText(), QStringLiteral("Fant ingen podcaster for «   »."));
    EXPECT_FALSE(view.hint().isEmpty());
    view.clear();
    EXPECT_EQ(view.query(), QString());
    EXPECT_EQ(view.statusText(), QStringLiteral("Fant ingen podcaster for «   ».")) << "the notice stays";
}

// Two searches overlap: the later one decides the results and ends the progress line; the earlier answer, late,
// changes nothing.
TEST_F(PodcastsTab, TheLatestSearchWins)
{
    ModelWatch watch(&results);
    view.searchTopic(QStringLiteral("Treg"));
    // Starts while the answer for "Treg" is still held back by its 600 ms delay, so both searches
    // are under way at once.
    view.searchTopic(QStringLiteral("Krim"));
    EXPECT_EQ(view.query(), QStringLiteral("Krim"));
    EXPECT_EQ(view.status(), Status::Progress);
    EXPECT_EQ(view.statusText(), QStringLiteral("Søker etter podcaster …"));
    EXPECT_EQ(view.hint(), QString()) << "no hint while searching";
    EXPECT_FALSE(view.searchEnabled());
    ASSERT_TRUE(searched());
    nextTurn();
    EXPECT_EQ(titles(results), QStringList {"Krim Show"});
    EXPECT_EQ(view.status(), Status::NoStatus);
    EXPECT_EQ(view.searchResultsHeader(), QStringLiteral("SØKERESULTATER"));
    EXPECT_TRUE(view.searchEnabled());

    // Both requests must have reached the server, otherwise the late answer might never have been
    // on its way and the wait below would prove nothing.
    ASSERT_TRUE(server.waitForRequests(2));
    // Longer than the 600 ms delay, so the answer for "Treg" has had time to arrive and be
    // dropped.
    testsupport::spin(800);
    nextTurn();
    EXPECT_EQ(titles(results), QStringList {"Krim Show"});
    // One insertion in the whole log shows that no row of the earlier search appeared, not even
    // for a moment.
    EXPECT_EQ(watch.events, QStringList {"insert 0-0"});
    view.setEnglish(true);
    EXPECT_EQ(view.searchResultsHeader(), QStringLiteral("SEARCH RESULTS"));
}

// Subscribing flips the row's mark at once and lists the show under the subscriptions; a feed address in other
// letters is the same show; the last unsubscribe brings the hint back once nothing else is listed.
TEST_F(PodcastsTab, SubscriptionsFollowTheButtons)
{
    view.searchTopic(QStringLiteral("NRK"));
    ASSERT_TRUE(searched());
    nextTurn();
    // Both watches start once the search result is listed, so they log only what the buttons
    // cause.
    ModelWatch resultWatch(&results);
    ModelWatch subscriptionWatch(&subscriptions);
    EXPECT_FALSE(value(results, 0, "subscribed").toBool());
    EXPECT_EQ(value(results, 0, "subscribeGlyph").toString(), "plus.circle");
    EXPECT_EQ(value(results, 0, "subscribeToolTip").toString(), QStringLiteral("Abonner på podcast"));
    EXPECT_EQ(value(results, 0, "subtitle").toString(), QStringLiteral("NRK · Samfunn"));
    EXPECT_EQ(value(results, 0, "artworkURL").toUrl(), QUrl(QStringLiteral("https://img.example/NRK.jpg")));

    results.toggleSubscription(0);
    nextTurn();
    EXPECT_TRUE(value(results, 0, "subscribed").toBool());
    EXPECT_EQ(value(results, 0, "subscribeGlyph").toString(), "checkmark.circle.fill");
    EXPECT_EQ(value(results, 0, "subscribeToolTip").toString(), QStringLiteral("Avslutt abonnement"));
    EXPECT_EQ(titles(subscriptions), QStringList {"NRK Show"});
    EXPECT_TRUE(value(subscriptions, 0, "subscribed").toBool());
    EXPECT_EQ(view.subscriptionsHeader(), QStringLiteral("MINE PODCASTER"));
    // Three roles depend on the subscription and arrive in one signal. The names stand in the
    // watch's sorted order, where capitals come before small letters.
    EXPECT_EQ(resultWatch.events, QStringList {"data 0-0 [subscribeGlyph subscribeToolTip subscribed]"});
    EXPECT_EQ(subscriptionWatch.events, QStringList {"insert 0-0"});

    const PodcastShow found = store().podcastSearchResults().first();
    PodcastShow otherCase = found;
    // The same address in capitals must be recognised as already subscribed, so the subscription
    // list stays at one row.
    otherCase.feedURL = found.feedURL.toUpper();
    store().subscribe(otherCase);
    nextTurn();
    EXPECT_EQ(subscriptions.count(), 1) << "the same feed in other letters adds nothing";

    results.toggleSubscription(0);
    nextTurn();
    EXPECT_EQ(subscriptions.count(), 0);
    EXPECT_FALSE(value(results, 0, "subscribed").toBool());
    EXPECT_EQ(view.subscriptionsHeader(), QString());
    EXPECT_EQ(view.hint(), QString()) << "the search results are still listed";

    // Subscribes again in order to end the subscription from the other list this time. The turn in
    // between is needed for its row 0 to exist.
    results.toggleSubscription(0);
    nextTurn();
    subscriptions.toggleSubscription(0);
    // A search without hits empties the results. With no subscriptions left either, all conditions
    // for the hint are met again.
    view.searchTopic(QStringLiteral("ingenting"));
    ASSERT_TRUE(searched());
    nextTurn();
    EXPECT_EQ(subscriptions.count(), 0);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(view.hint(), PodcastsViewModel::hint(true, true, false));
    EXPECT_EQ(view.statusText(), QStringLiteral("Fant ingen podcaster for «ingenting»."));
}

// An edited file may list a feed twice: every entry is a row, and they go together.
TEST(PodcastSubscriptions, AFeedListedTwiceGivesTwoRows)
{
    BrowserWorld world;
    // None of the three artwork addresses can be fetched from the web: a local file, a resource
    // inside the program and an https address without a host. The first and third feeds are the
    // same address in different letter case.
    const QList<PodcastShow> shows {
        show(QStringLiteral("Abels tårn"), QStringLiteral("https://feeds.example/abels.rss"), QString(), QString(),
            QStringLiteral("file:///home/me/abels.png")),
        show(QStringLiteral("Misjonen"), QStringLiteral("https://feeds.example/misjonen.rss"), QString(), QString(),
            QStringLiteral("qrc:/Quillbrassa/Shell/org.quillbrassa.Quillbrassa.svg")),
        show(QStringLiteral("Abels tårn igjen"), QStringLiteral("https://FEEDS.example/Abels.rss"), QString(),
            QString(), QStringLiteral("https:///abels.png")),
    };
    QJsonArray array;
    for (const PodcastShow &s : shows)
        array.append(s.toJson());
    // Written before the first call of world.store(), so the subscriptions are on disk when the
    // store is first asked for. This is also why the test has a world of its own instead of the
    // fixture.
    statefiles::write(world.xdg, QStringLiteral("Podcasts.json"), QJsonDocument(array).toJson());
    PodcastShowListModel model;
    model.setSource(PodcastShowListModel::Source::Subscriptions);
    model.setStore(&world.store());
    ModelWatch watch(&model);
    EXPECT_EQ(titles(model), (QStringList {"Abels tårn", "Misjonen", "Abels tårn igjen"}));
    for (int row = 0; row < model.count(); ++row) {
        // An unusable artwork address gives an empty URL, and the row offers a glyph to show in
        // its place.
        EXPECT_EQ(value(model, row, "artworkURL").toUrl(), QUrl()) << "only the web is read";
        EXPECT_EQ(value(model, row, "fallbackGlyph").toString(), "play.fill");
        EXPECT_EQ(value(model, row, "subtitle").toString(), QString());
    }
    // Ending the subscription of row 2 also takes row 0, which has the same feed address. The
    // removals are announced from the end, so "remove 0-0" still names the right row.
    model.toggleSubscription(2);
    nextTurn();
    EXPECT_EQ(titles(model), QStringList {"Misjonen"});
    EXPECT_EQ(watch.events, (QStringList {"remove 2-2", "remove 0-0"}));
}

// A click on a show opens its list at once with the loading line; Back keeps the query; the notice of an empty or
// broken feed stays on the browser's line after Back.
TEST_F(PodcastsTab, OpeningAShowAndComingBack)
{
    view.searchTopic(QStringLiteral("Tom"));
    ASSERT_TRUE(searched());
    nextTurn();
    results.open(0);
    // Read without waiting: the title, the author and the loading line must be there before the
    // feed has answered.
    EXPECT_EQ(view.episodeStatus(), Status::Progress);
    EXPECT_EQ(view.episodeStatusText(), QStringLiteral("Laster episoder …"));
    EXPECT_EQ(view.showTitle(), QStringLiteral("Tom Show"));
    EXPECT_EQ(view.showAuthor(), QStringLiteral("NRK"));
    EXPECT_EQ(view.showArtworkURL(), QUrl(QStringLiteral("https://img.example/Tom.jpg")));
    EXPECT_FALSE(view.showSubscribed());
    EXPECT_EQ(view.subscribeText(), QStringLiteral("+ Abonner"));

    view.toggleShowSubscription();
    // No event loop turn is needed here, unlike for the list models: the view model's text already
    // follows the store right after the toggle.
    EXPECT_EQ(view.subscribeText(), QStringLiteral("Abonnerer ✓"));
    EXPECT_EQ(store().podcasts().size(), 1);
    view.toggleShowSubscription();
    EXPECT_EQ(view.subscribeText(), QStringLiteral("+ Abonner"));
    EXPECT_TRUE(store().podcasts().isEmpty());
    EXPECT_TRUE(store().selectedPodcast()) << "the list stays open";

    ASSERT_TRUE(loaded());
    // A feed that loads but has no entries ends in a notice, just as a broken one does further
    // down, only with another text.
    EXPECT_EQ(view.episodeStatus(), Status::Notice);
    EXPECT_EQ(view.episodeStatusText(), QStringLiteral("Fant ingen episoder i denne feeden."));
    // Clearing the selected show is what Back does. The show's title goes with it, while the query
    // and the notice stay.
    store().setSelectedPodcast(std::nullopt);
    EXPECT_EQ(view.query(), QStringLiteral("Tom"));
    EXPECT_EQ(view.statusText(), QStringLiteral("Fant ingen episoder i denne feeden."));
    EXPECT_EQ(view.showTitle(), QString());

    ASSERT_TRUE(openShowOf(QStringLiteral("Brutt")));
    // The dropped connection gives a message that names the show, "Brutt Show", and leaves the
    // episode list empty.
    EXPECT_EQ(view.episodeStatusText(), QStringLiteral("Kunne ikke laste episoder fra Brutt Show."));
    EXPECT_EQ(episodes.count(), 0);

    // Back while a feed loads: the loading line ends with the load, and nothing is shown of it.
    view.searchTopic(QStringLiteral("Treg"));
    ASSERT_TRUE(searched());
    nextTurn();
    results.open(0);
    // Goes back within the 600 ms before the feed answers. The load still counts as progress until
    // it ends, but its episodes must not reach the store's list and no notice may remain.
    store().setSelectedPodcast(std::nullopt);
    EXPECT_EQ(view.episodeStatus(), Status::Progress);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(view.episodeStatus(), Status::NoStatus);
    EXPECT_EQ(view.status(), Status::NoStatus);
    EXPECT_TRUE(store().podcastEpisodes().isEmpty());
}

TEST_F(PodcastsTab, EpisodeRowsAndTheirMetaLines)
{
    ASSERT_TRUE(openShowOf(QStringLiteral("Nytt")));
    nextTurn();
    ASSERT_EQ(episodes.count(), 4);
    // A reference into the store's list, so nothing in this test may load another feed while it is
    // in use.
    const QList<PodcastEpisode> &loaded = store().podcastEpisodes();
    // One row for each mix of date and duration: both, only a duration, only a date, and neither.
    // The first two feed entries write their length differently but share one text.
    const struct
    {
        bool date;
        const char *duration;
    } meta[] = {{true, "· 1:02:03"}, {false, "· 1:02:03"}, {true, ""}, {false, ""}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(value(episodes, row, "dateText").toString(), loaded.at(row).pubDate);
        EXPECT_EQ(!loaded.at(row).pubDate.isEmpty(), meta[row].date) << row;
        EXPECT_EQ(value(episodes, row, "durationText").toString(), QString::fromUtf8(meta[row].duration));
        EXPECT_FALSE(value(episodes, row, "current").toBool());
        EXPECT_EQ(value(episodes, row, "tileGlyph").toString(), "play.fill");
    }
    EXPECT_EQ(
        value(episodes, 3, "title").toString(), QStringLiteral("<img src=\"http://127.0.0.1:9/px.png\"> Episode 4"))
        << "the title as the feed wrote it, for a plain-text view";
}

// A click plays an episode; on the current one it pauses and resumes. The current episode is known by its address
// in any letter case, also after the list was loaded again.
TEST_F(PodcastsTab, TheCurrentEpisodePausesAndResumes)
{
    ASSERT_TRUE(openShowOf(QStringLiteral("Nytt")));
    nextTurn();
    ModelWatch watch(&episodes);
    episodes.setTheme(QStringLiteral("neon"));
    // The change of theme may itself announce new colours, so the log is emptied before the click
    // that is under test.
    watch.clear();
    episodes.play(1);
    // The fake player does not start by itself. The row counts as playing only after the player
    // has reported it.
    player()->reportTimeControl(TimeControl::Playing);
    nextTurn();
    EXPECT_EQ(store().currentEpisode()->title, QStringLiteral("Episode 2"));
    EXPECT_TRUE(value(episodes, 1, "current").toBool());
    EXPECT_TRUE(value(episodes, 1, "playing").toBool());
    EXPECT_EQ(value(episodes, 1, "tileGlyph").toString(), "pause.fill");
    const BrassaPalette &neon = brassaTheme::palette(BrassaTheme::neon);
    EXPECT_EQ(value(episodes, 1, "titleColor").value<QColor>(), neon.accent);
    EXPECT_FALSE(value(episodes, 0, "current").toBool());
    EXPECT_FALSE(watch.structural());
    // The click and the player's report both change the row, yet one signal covers them, because
    // neither is read until the next turn.
    EXPECT_EQ(watch.events.size(), 1) << watch.events.join(", ").toStdString();

    episodes.play(1);
    // A second click on the current row reaches the same player as a pause. The row stays current
    // and only its glyph goes back to play.
    EXPECT_EQ(player()->pauseCalls, 1);
    nextTurn();
    EXPECT_TRUE(value(episodes, 1, "current").toBool());
    EXPECT_FALSE(value(episodes, 1, "playing").toBool());
    EXPECT_EQ(value(episodes, 1, "tileGlyph").toString(), "play.fill");
    episodes.play(1);
    EXPECT_EQ(player()->playCalls, 1) << "resumed, not started again";

    // The feed now writes the addresses in capitals.
    capitals = true;
    // The number of players made so far. If it is unchanged after the next click, the episode was
    // not started anew.
    const qsizetype made = world.playback.made.size();
    // Opens the same show again, which loads the list afresh while the episode remains current.
    store().openPodcast(*store().selectedPodcast());
    ASSERT_TRUE(loaded());
    nextTurn();
    EXPECT_TRUE(store().podcastEpisodes().at(1).audioURL.startsWith(QLatin1String("HTTP://127.0.0.1:1/EP")));
    EXPECT_TRUE(value(episodes, 1, "current").toBool());
    episodes.play(1);
    // One pause and one resume came before, so this click must bring the sum to three. The sum
    // leaves open which of the two calls it was.
    EXPECT_EQ(player()->pauseCalls + player()->playCalls, 3) << "the current episode toggles";
    EXPECT_EQ(world.playback.made.size(), made);

    // Another row, in contrast, takes over as the current episode, and the mark leaves row 1.
    episodes.play(2);
    EXPECT_EQ(store().currentEpisode()->title, QStringLiteral("Episode 3"));
    nextTurn();
    EXPECT_FALSE(value(episodes, 1, "current").toBool());
    EXPECT_TRUE(value(episodes, 2, "current").toBool());
}

// Feeds repeat enclosures: each entry is a row, and both rows of the repeated address are the current episode.
TEST_F(PodcastsTab, ARepeatedEnclosureGivesTwoRows)
{
    ASSERT_TRUE(openShowOf(QStringLiteral("Dobbel")));
    nextTurn();
    EXPECT_EQ(titles(episodes), (QStringList {"Del 1", "Del 1 igjen", "Del 2"}));
    // Rows 0 and 1 have the same address apart from letter case, so playing one marks both. The
    // third row has its own address and stays unmarked.
    episodes.play(1);
    nextTurn();
    EXPECT_TRUE(value(episodes, 0, "current").toBool());
    EXPECT_TRUE(value(episodes, 1, "current").toBool());
    EXPECT_FALSE(value(episodes, 2, "current").toBool());

    ModelWatch watch(&episodes);
    // The delay keeps the second load open long enough to see the list empty in between. A quick
    // answer might fill it again before the count is read.
    slowFeeds = true;
    store().openPodcast(*store().selectedPodcast());
    nextTurn();
    EXPECT_EQ(episodes.count(), 0);
    ASSERT_TRUE(loaded());
    nextTurn();
    EXPECT_EQ(titles(episodes), (QStringList {"Del 1", "Del 1 igjen", "Del 2"}));
    // The rows go in one removal and come back in one insertion. There is no reset, since the
    // model had already been filled before.
    EXPECT_EQ(watch.events, (QStringList {"remove 0-2", "insert 0-2"}));
}

// An episode address that is not on the web raises the alert and changes nothing.
TEST_F(PodcastsTab, EnclosuresOffTheWebDoNotPlay)
{
    ASSERT_TRUE(openShowOf(QStringLiteral("Farlig")));
    nextTurn();
    ASSERT_EQ(episodes.count(), 4);
    for (int row = 0; row < episodes.count(); ++row) {
        // Clears the alert of the row before, so the one checked next must come from this click.
        store().setProblem(std::nullopt);
        episodes.play(row);
        EXPECT_EQ(store().problem(), RadioStore::invalidEpisodeText) << titles(episodes).at(row).toStdString();
        EXPECT_FALSE(store().currentEpisode());
    }
    // Holds for all four clicks together: no player was made even for the address with a web
    // scheme and no host.
    EXPECT_TRUE(world.playback.made.isEmpty());
}

// A view makes the models and reads their enumerations.
TEST_F(PodcastsTab, QmlMakesTheModels)
{
    // The text sets the store, language, source and theme as plain property bindings and reads one
    // enumeration value of the view model, so a name that is not exposed to QML makes a check
    // below fail.
    browsertest::StoreQml qml(store(), R"(
        import QtQml
        import Quillbrassa.Podcasts
        QtObject {
            property PodcastsViewModel view: PodcastsViewModel { store: testStore; english: true }
            property PodcastShowListModel shows: PodcastShowListModel {
                store: testStore; source: PodcastShowListModel.Subscriptions
            }
            property PodcastEpisodeListModel episodes: PodcastEpisodeListModel { store: testStore; theme: "punk" }
            property int progress: PodcastsViewModel.Progress
        }
    )");
    // The component hands the created object to its caller, so the pointer here owns it and
    // deletes it at the end of the test. A null result means the text did not compile or could not
    // be created, and the component's error says why.
    std::unique_ptr<QObject> object(qml.component.create());
    ASSERT_TRUE(object) << qml.component.errorString().toStdString();
    auto *visit = object->property("view").value<PodcastsViewModel *>();
    ASSERT_TRUE(visit);
    // The member without arguments must give the English text, which shows that "english: true"
    // reached the view model.
    EXPECT_EQ(visit->placeholder(), PodcastsViewModel::placeholder(true));
    EXPECT_EQ(object->property("shows").value<PodcastShowListModel *>()->source(),
        PodcastShowListModel::Source::Subscriptions);
    EXPECT_EQ(object->property("episodes").value<PodcastEpisodeListModel *>()->theme(), QStringLiteral("punk"));
    // Reading the name through the type in QML must give the same number as the C++ enumeration.
    EXPECT_EQ(object->property("progress").toInt(), int(Status::Progress));
}

} // namespace
