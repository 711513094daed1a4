#include "ContentTabs.h"

#include "shell/theme/BrassaTheme.h"
#include "support/QtPrinters.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using browsertest::shownIn;
using browsertest::shownText;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using viewtest::click;
using viewtest::grab;
using viewtest::isShown;
using viewtest::near;
using viewtest::over;
using viewtest::pixel;
using viewtest::sceneRect;

const QString hint
    = QStringLiteral("Søk etter en podcast over eller klikk et emne (f.eks. NRK) for å utforske og abonnere.");
const QString longTitle = QStringLiteral(
    "En svært lang episodetittel som fortsetter og fortsetter om alt mulig, fra fjorder og fjell til byer, "
    "tog, båter og fly, og aldri slutter før den har fylt mange flere linjer enn to i raden, for den går videre "
    "gjennom skoger og over vidder, forbi hytter og setre, langs elver og innsjøer, til den når havet og kysten");

// The Podcasts tab over a loopback catalogue and feeds. A search for a term finds "<term> Show" (by "NRK", genre
// "Samfunn") with the feed "/feed/<term>"; "Fare" finds a show named in markup with a file: picture and a feed
// whose enclosures are not on the web. Feeds answer late while `slowFeeds` is set.
struct PodcastsWorld
{
    // A taller window shows a show's whole episode list without scrolling.
    explicit PodcastsWorld(QSize size = QSize(780, 680))
        : view([&](BrowserView &v, viewtest::WorldOptions &) { v.catalogueURL = server.url(QStringLiteral("/")); },
            size)
    {
        server.setHandler([this](const TestHttpServer::Request &request) { return answer(request); });
        view.tap(BrowserTab::Podcasts);
        EXPECT_TRUE(waitFor([&] { return view.list() && view.list()->objectName() == u"podcastsList"; }));
        view.settle();
    }

    QString markup() const
    {
        return QStringLiteral("<img src=\"%1\"><a href=\"file:///etc/passwd\">x</a>")
            .arg(server.url(QStringLiteral("/px.png")).toString());
    }

    TestHttpServer::Response answer(const TestHttpServer::Request &request)
    {
        if (request.path == u"/search") {
            const QString term = request.queryValue(QStringLiteral("term"));
            const bool unsafe = term == u"Fare";
            const QJsonObject show {{"collectionName", unsafe ? markup() : term + " Show"}, {"artistName", "NRK"},
                {"feedUrl", server.url("/feed/" + term.toLower()).toString()},
                {"artworkUrl600", unsafe ? QUrl::fromLocalFile(picture).toString() : QString()},
                {"primaryGenreName", "Samfunn"}};
            return TestHttpServer::Response::ok(
                QJsonDocument(QJsonObject {{"results", QJsonArray {show}}}).toJson(), "application/json");
        }
        QByteArray items;
        const auto item = [&](const QString &title, const QByteArray &url, const QByteArray &date,
                              const QByteArray &duration) {
            items += "<item><title>" + title.toHtmlEscaped().toUtf8() + "</title><enclosure url=\"" + url + "\"/>";
            if (!date.isEmpty())
                items += "<pubDate>" + date + "</pubDate>";
            if (!duration.isEmpty())
                items += "<itunes:duration>" + duration + "</itunes:duration>";
            items += "</item>";
        };
        if (request.path.endsWith(u"/fare")) {
            item(markup(), "file:///etc/passwd", {}, {});
        } else {
            item("Episode 1", "http://127.0.0.1:1/ep1.mp3", "Tue, 10 Jun 2003 04:00:00 +0000", "1:02:03");
            item("Episode 2", "http://127.0.0.1:1/ep2.mp3", {}, "3723");
            item("Episode 3", "http://127.0.0.1:1/ep3.mp3", "Tue, 3 Jun 2003 04:00:00 +0000", {});
            item(longTitle, "http://127.0.0.1:1/ep4.mp3", {}, {});
        }
        TestHttpServer::Response response = TestHttpServer::Response::ok(
            "<rss xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>" + items + "</channel></rss>",
            "application/rss+xml");
        response.headDelayMs = slowFeeds ? 600 : 0;
        return response;
    }

    QQuickItem *find(const QString &name) { return shownIn(view, view.list(), name); }
    QString text(const QString &name) { return shownText(view, view.list(), name); }
    QQuickItem *field()
    {
        return view.inRow(find(QStringLiteral("podcastSearchField")), QStringLiteral("searchInput"));
    }
    void search(const QString &query)
    {
        click(field());
        viewtest::typeText(view.window(), query);
        viewtest::keyClick(view.window(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return !view.store().searchingPodcasts(); }, 20000));
        view.settle();
    }
    bool loaded()
    {
        const bool done = waitFor([&] { return !view.store().loadingEpisodes(); }, 20000);
        view.settle();
        return done;
    }
    // Searches for a term and opens the first show found, until its episodes have loaded.
    bool openFirstShow(const QString &term)
    {
        search(term);
        click(view.inRow(find(QStringLiteral("resultRow_0")), QStringLiteral("showOpenArea")));
        return loaded();
    }

    QTemporaryDir folder;
    QString picture = folder.filePath(QStringLiteral("cover.png"));
    std::atomic<bool> slowFeeds = false;
    TestHttpServer server;
    BrowserView view;
};

// First visit: the search row, the topics and the hint, no headers. Blanks and Return search: the catalogue is not
// asked, the notice quotes the blanks and the hint stays.
TEST(PodcastsView, FirstVisitAndABlankSearch)
{
    PodcastsWorld world;
    EXPECT_EQ(world.field()->property("placeholderText").toString(),
        QStringLiteral("Søk etter podcast (f.eks. NRK, Misjonen, Abels tårn) …"));
    QStringList topics;
    for (int i = 0; QQuickItem *chip = world.find(QStringLiteral("topic_%1").arg(i)); ++i)
        topics.append(chip->property("text").toString());
    EXPECT_EQ(topics, (QStringList {"NRK", "Teknologi", "Musikk", "Historie", "Krim", "Fotball"}));
    EXPECT_EQ(world.text(QStringLiteral("podcastHint")), hint);
    EXPECT_EQ(world.find(QStringLiteral("searchResultsHeader")), nullptr);
    EXPECT_EQ(world.find(QStringLiteral("subscriptionsHeader")), nullptr);
    EXPECT_FALSE(world.find(QStringLiteral("podcastSearchButton"))->isEnabled());

    world.search(QStringLiteral("   "));
    EXPECT_EQ(world.server.requestCount(), 0);
    EXPECT_EQ(world.text(QStringLiteral("statusText")), QStringLiteral("Fant ingen podcaster for «   »."));
    EXPECT_EQ(world.text(QStringLiteral("podcastHint")), hint);
}

// Search, subscribe from the results, open the show (the loading line at once, then its episodes), flip the
// header's subscription, and go back to the results with the search text as it was.
TEST(PodcastsView, SearchSubscribeOpenAndBack)
{
    PodcastsWorld world;
    world.search(QStringLiteral("NRK"));
    EXPECT_EQ(world.text(QStringLiteral("searchResultsHeader")), QStringLiteral("SØKERESULTATER"));
    QQuickItem *result = world.find(QStringLiteral("resultRow_0"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(shownText(world.view, result, QStringLiteral("showTitle")), QStringLiteral("NRK Show"));
    EXPECT_EQ(shownText(world.view, result, QStringLiteral("showSubtitle")), QStringLiteral("NRK · Samfunn"));
    QQuickItem *subscribe = world.view.inRow(result, QStringLiteral("showSubscribe"));
    EXPECT_EQ(subscribe->property("symbol").toString(), QStringLiteral("plus.circle"));
    EXPECT_EQ(subscribe->property("helpText").toString(), QStringLiteral("Abonner på podcast"));
    EXPECT_EQ(world.find(QStringLiteral("podcastHint")), nullptr);

    click(subscribe);
    world.view.settle();
    EXPECT_EQ(subscribe->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(subscribe->property("helpText").toString(), QStringLiteral("Avslutt abonnement"));
    EXPECT_EQ(world.text(QStringLiteral("subscriptionsHeader")), QStringLiteral("MINE PODCASTER"));
    QQuickItem *subscription = world.find(QStringLiteral("subscriptionRow_0"));
    ASSERT_NE(subscription, nullptr);
    EXPECT_EQ(shownText(world.view, subscription, QStringLiteral("showTitle")), QStringLiteral("NRK Show"));

    world.slowFeeds = true;
    click(world.view.inRow(result, QStringLiteral("showOpenArea")));
    ASSERT_TRUE(waitFor([&] { return world.find(QStringLiteral("backButton")) != nullptr; }));
    EXPECT_EQ(world.text(QStringLiteral("statusText")), QStringLiteral("Laster episoder …"));
    EXPECT_EQ(world.text(QStringLiteral("episodeShowTitle")), QStringLiteral("NRK Show"));
    EXPECT_EQ(world.text(QStringLiteral("episodeShowAuthor")), QStringLiteral("NRK"));
    EXPECT_EQ(world.find(QStringLiteral("backButton"))->property("text").toString(), QStringLiteral("Tilbake"));
    ASSERT_TRUE(world.loaded());
    EXPECT_EQ(world.view.rowNames(), (QStringList {"Episode 1", "Episode 2", "Episode 3", longTitle}));
    EXPECT_EQ(world.find(QStringLiteral("statusText")), nullptr);

    QQuickItem *header = world.find(QStringLiteral("headerSubscribeButton"));
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("Abonnerer ✓"));
    click(header);
    world.view.settle();
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("+ Abonner"));
    EXPECT_TRUE(world.view.store().podcasts().isEmpty());
    EXPECT_EQ(world.view.rowCount(), 4) << "the episodes stay";

    click(world.find(QStringLiteral("backButton")));
    ASSERT_TRUE(waitFor([&] { return world.find(QStringLiteral("podcastSearchField")) != nullptr; }));
    world.view.settle();
    EXPECT_EQ(world.field()->property("text").toString(), QStringLiteral("NRK"));
    EXPECT_NE(world.find(QStringLiteral("resultRow_0")), nullptr);
    EXPECT_EQ(world.find(QStringLiteral("subscriptionsHeader")), nullptr);
}

// Each episode's meta line shows what the feed gave; a long title stops after two lines. A click plays an episode,
// which then shows the pause glyph; a click on it pauses, and it stays the current one with the play glyph.
TEST(PodcastsView, EpisodeRowsMetaLinesAndPlayback)
{
    PodcastsWorld world(QSize(780, 1000));
    ASSERT_TRUE(world.openFirstShow(QStringLiteral("Krim")));
    ASSERT_EQ(world.view.rowCount(), 4);

    const struct
    {
        bool date;
        const char *duration;
    } meta[] = {{true, "· 1:02:03"}, {false, "· 1:02:03"}, {true, ""}, {false, ""}};
    BrowserView &view = world.view;
    for (int row = 0; row < 4; ++row) {
        QQuickItem *item = view.row(row);
        EXPECT_EQ(!shownText(view, item, QStringLiteral("episodeDate")).isEmpty(), meta[row].date) << row;
        EXPECT_EQ(shownText(view, item, QStringLiteral("episodeDuration")), QString::fromUtf8(meta[row].duration))
            << row;
    }
    QQuickItem *longOne = view.inRow(view.row(3), QStringLiteral("episodeTitle"));
    EXPECT_EQ(longOne->property("lineCount").toInt(), 2);
    EXPECT_TRUE(longOne->property("truncated").toBool());

    const auto glyph = [&](int row) {
        return view.inRow(view.row(row), QStringLiteral("episodeGlyph"))->property("name").toString();
    };
    click(view.row(1));
    ASSERT_TRUE(waitFor([&] { return view.store().currentEpisode().has_value(); })) << "played";
    view.reportPlaying();
    view.settle();
    EXPECT_TRUE(view.row(1)->property("current").toBool());
    EXPECT_EQ(glyph(1), QStringLiteral("pause.fill"));
    EXPECT_FALSE(view.row(0)->property("current").toBool());

    click(view.row(1));
    ASSERT_TRUE(waitFor([&] { return view.player()->pauseCalls == 1; }));
    view.player()->reportTimeControl(SystemStreamPlayer::TimeControl::Paused);
    ASSERT_TRUE(waitFor([&] { return glyph(1) == u"play.fill"; }));
    EXPECT_TRUE(view.row(1)->property("current").toBool());
}

// The keys move a ring over a show's episodes once the list has the focus, and Return plays the ringed one.
TEST(PodcastsView, TheKeyboardRingsAndPlaysAnEpisode)
{
    PodcastsWorld world(QSize(780, 1000));
    ASSERT_TRUE(world.openFirstShow(QStringLiteral("Krim")));
    BrowserView &view = world.view;
    ASSERT_NO_FATAL_FAILURE(view.expectTheKeysRingTheRows());
    viewtest::keyClick(view.window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return view.store().currentEpisode().has_value(); }));
    EXPECT_EQ(view.store().currentEpisode()->title, QStringLiteral("Episode 2"));
}

// The three looks of an episode row, by pixel: a plain tile without a border; the accent tile and the accent
// border of the current episode, paused or playing; the tile's symbol and the title follow.
TEST(PodcastsView, EpisodeTilePixels)
{
    PodcastsWorld world(QSize(780, 1000));
    ASSERT_TRUE(world.openFirstShow(QStringLiteral("Krim")));
    BrowserView &view = world.view;
    // The search field's focus stayed in the list; away from it, the clicked row shows no keyboard ring.
    view.list()->setFocus(false);
    click(view.row(1));
    ASSERT_TRUE(waitFor([&] { return view.store().currentEpisode().has_value(); }));
    ASSERT_TRUE(view.ringedRows().isEmpty());

    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    const QColor edge = over(walnut.edge, walnut.canvasBackground);
    const struct
    {
        const char *state;
        int row;
        bool current;
        const char *glyph;
    } looks[] = {{"not current", 0, false, "play.fill"}, {"current, not playing", 1, true, "play.fill"},
        {"current, playing", 1, true, "pause.fill"}};
    for (const auto &look : looks) {
        SCOPED_TRACE(look.state);
        if (QByteArray(look.glyph) == "pause.fill")
            view.reportPlaying();
        view.settle();
        QQuickItem *row = view.row(look.row);
        QQuickItem *tile = view.inRow(row, QStringLiteral("episodeTile"));
        ASSERT_TRUE(waitFor([&] {
            return view.inRow(row, QStringLiteral("episodeGlyph"))->property("name").toString()
                == QLatin1String(look.glyph);
        }));
        const QImage shot = grab(view.window());
        const QColor card = pixel(shot, row, {tile->x() - 4, row->height() / 2});
        const QColor fill = look.current ? browsertest::withAlpha(walnut.accent, 0.2)
                                         : browsertest::withAlpha(Qt::white, 0.05);
        EXPECT_TRUE(near(pixel(shot, tile, {3, tile->height() / 2}), over(fill, card), 4)) << "the tile";
        const QColor border = pixel(shot, row, {0.5, row->height() / 2});
        const QColor expectedBorder = look.current ? over(browsertest::withAlpha(walnut.accent, 0.5), edge) : edge;
        EXPECT_TRUE(near(border, expectedBorder, 5)) << border.name().toStdString();
        EXPECT_TRUE(browsertest::anyPixelNear(shot, sceneRect(view.inRow(row, QStringLiteral("episodeGlyph"))),
            look.current ? walnut.accent : walnut.secondaryInk, 12))
            << "the symbol";
        EXPECT_TRUE(browsertest::anyPixelNear(shot, sceneRect(view.inRow(row, QStringLiteral("episodeTitle"))),
            look.current ? walnut.accent : walnut.primaryInk, 12))
            << "the title";
    }
}

// Markup in a show's or an episode's title shows as written and nothing it names is fetched; a file: picture is
// not read (the thumbnail keeps its symbol); an enclosure off the web does not play and raises the alert.
TEST(PodcastsView, UnsafeInputShowsLiterallyAndLoadsNothing)
{
    PodcastsWorld world;
    const QImage red = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }();
    ASSERT_TRUE(red.save(world.picture));
    world.search(QStringLiteral("Fare"));
    QQuickItem *result = world.find(QStringLiteral("resultRow_0"));
    ASSERT_NE(result, nullptr);
    QQuickItem *title = shownIn(world.view, result, QStringLiteral("showTitle"));
    EXPECT_EQ(title->property("text").toString(), world.markup());
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(isShown(world.view.inRow(result, QStringLiteral("thumbnailGlyph"))));
    EXPECT_FALSE(isShown(world.view.inRow(result, QStringLiteral("thumbnailPicture"))));

    click(world.view.inRow(result, QStringLiteral("showOpenArea")));
    ASSERT_TRUE(world.loaded());
    EXPECT_EQ(world.text(QStringLiteral("episodeShowTitle")), world.markup());
    QQuickItem *episode = world.view.inRow(world.view.row(0), QStringLiteral("episodeTitle"));
    EXPECT_EQ(episode->property("text").toString(), world.markup());
    EXPECT_EQ(episode->property("textFormat").toInt(), int(Qt::PlainText));
    const qsizetype made = world.view.playback.made.size();
    click(world.view.row(0));
    EXPECT_TRUE(waitFor([&] { return world.view.store().problem() == RadioStore::invalidEpisodeText; }));
    EXPECT_EQ(world.view.playback.made.size(), made);
    EXPECT_FALSE(world.view.store().currentEpisode());
    testsupport::spin(100);
    EXPECT_EQ(world.server.requestCount(QStringLiteral("/px.png")), 0);
}

// The search field is read by its placeholder, show and episode rows by their titles, the subscribe button by its
// help text; a screen reader's press on a show opens it.
TEST(PodcastsView, AccessibleNames)
{
    PodcastsWorld world;
    QQuickWindow *window = world.view.window();
    EXPECT_EQ(browsertest::readOut(window, world.field()),
        std::pair(QAccessible::EditableText, QStringLiteral("Søk etter podcast (f.eks. NRK, Misjonen, Abels tårn) …")));
    world.search(QStringLiteral("NRK"));
    QQuickItem *result = world.find(QStringLiteral("resultRow_0"));
    EXPECT_EQ(browsertest::readOut(window, result), std::pair(QAccessible::Button, QStringLiteral("NRK Show")));
    EXPECT_EQ(browsertest::readOut(window, world.view.inRow(result, QStringLiteral("showSubscribe"))),
        std::pair(QAccessible::Button, QStringLiteral("Abonner på podcast")));

    const auto node = viewtest::accessibleNodeFor(window, result);
    ASSERT_TRUE(node);
    node->interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(world.loaded());
    EXPECT_EQ(browsertest::readOut(window, world.view.row(0)), std::pair(QAccessible::Button, QStringLiteral("Episode 1")));
    EXPECT_EQ(browsertest::readOut(window, world.find(QStringLiteral("backButton"))),
        std::pair(QAccessible::Button, QStringLiteral("Tilbake")));
}

} // namespace
