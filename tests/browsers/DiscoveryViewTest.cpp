#include "ContentTabs.h"
#include "LinkPeers.h"

#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using browsertest::LinkPeers;
using browsertest::savedSong;
using browsertest::shownIn;
using browsertest::shownText;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;

const QString spotifyTrack = QStringLiteral("https://open.spotify.com/track/AbC123");
const QString tidalTrack = QStringLiteral("https://tidal.com/browse/track/123");

// The Discovered tab of an app that starts with these saved songs, in a language.
struct DiscoveryWorld
{
    explicit DiscoveryWorld(const QList<DiscoveredTrack> &songs, const char *language = "no")
        : view([&](BrowserView &v, viewtest::WorldOptions &options) {
              v.catalogueURL = peers.catalogue.url(QStringLiteral("/"));
              v.linksURL = peers.links.url(QStringLiteral("/"));
              options.preferences = {{QStringLiteral("appLanguage"), QString::fromLatin1(language)}};
              options.beforeStart = browsertest::withSongs(songs);
          }, QSize(780, 680))
    {
        view.tap(BrowserTab::Discovery);
        EXPECT_TRUE(waitFor([&] { return view.list() && view.list()->objectName() == u"discoveryList"; }));
        view.settle();
    }

    QQuickItem *button(int row, int service)
    {
        return view.inRow(view.row(row), QStringLiteral("serviceButton_%1").arg(service));
    }
    bool enabled(int row, int service) { return button(row, service)->isEnabled(); }
    bool spinning(int row, int service) { return button(row, service)->property("busy").toBool(); }

    testsupport::FakeWorkspace desktop;
    LinkPeers peers;
    BrowserView view;
};

// With no saved songs the tab shows its two lines in the interface language, and nothing else.
TEST(DiscoveryView, TheEmptyStateInBothLanguages)
{
    const struct
    {
        const char *language;
        const char *title;
        const char *hint;
    } cases[] = {
        {"no", "Ingen lagrede låter ennå.",
            "Klikk hjerte-ikonet i spillerlinjen når en låt spilles på radio for å lagre den her og åpne den i "
            "Spotify, Apple Music, Tidal eller YouTube Music."},
        {"en", "No saved songs yet.",
            "Click the heart icon in the player bar while a song is playing on the radio to save it here and open "
            "it in Spotify, Apple Music, Tidal, or YouTube Music."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        DiscoveryWorld world({}, c.language);
        QQuickItem *list = world.view.list();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(world.view.rowCount(), 0);
        EXPECT_EQ(shownText(world.view, list, QStringLiteral("emptyTitle")), QString::fromUtf8(c.title));
        EXPECT_EQ(shownText(world.view, list, QStringLiteral("emptyHint")), QString::fromUtf8(c.hint));
    }
}

// Each row shows the song, its artist and station (the station alone without an artist) and four service buttons
// with their help texts; outside text shows as written and is never loaded. A click opens what the resolver
// answers through the desktop; delete removes the row at once, and the last one brings the empty state back.
TEST(DiscoveryView, RowsOpenTheirLinksAndGoOnDelete)
{
    testsupport::TestHttpServer pictures;
    const QString markup = QStringLiteral("<img src=\"%1\"><a href=\"file:///etc/passwd\">x</a>")
                               .arg(pictures.url(QStringLiteral("/px.png")).toString());
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3")),
        savedSong(markup, QString(), QStringLiteral("Radio Nova"))});
    BrowserView &view = world.view;
    ASSERT_EQ(view.rowCount(), 2);

    QQuickItem *first = view.row(0);
    EXPECT_EQ(shownText(view, first, QStringLiteral("songTitle")), QStringLiteral("Eple"));
    EXPECT_EQ(shownText(view, first, QStringLiteral("songSubtitle")), QStringLiteral("Röyksopp · NRK P3"));
    QQuickItem *second = view.row(1);
    QQuickItem *title = shownIn(view, second, QStringLiteral("songTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), markup);
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(shownText(view, second, QStringLiteral("songSubtitle")), QStringLiteral("Radio Nova"));

    const QStringList labels = {"Spotify", "Apple", "Tidal", "YouTube"};
    const QStringList named = {"Spotify", "Apple Music", "Tidal", "YouTube Music"};
    for (int service = 0; service < 4; ++service) {
        QQuickItem *button = world.button(0, service);
        ASSERT_TRUE(isShown(button)) << service;
        EXPECT_EQ(button->property("text").toString(), labels.at(service));
        EXPECT_EQ(button->property("helpText").toString(), "Åpne sangen direkte i " + named.at(service));
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(view.inRow(first, QStringLiteral("songDelete"))->property("helpText").toString(),
        QStringLiteral("Fjern lagret låt"));

    // Spotify with its application registered opens the app's link.
    world.desktop.handlers.insert(QStringLiteral("spotify"), QStringLiteral("spotify.desktop"));
    world.peers.answerLinks({{"spotify", spotifyTrack}});
    click(world.button(0, 0));
    ASSERT_TRUE(waitFor([&] { return !world.desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(world.desktop.opened, QList {QUrl(QStringLiteral("spotify:track:AbC123"))});
    ASSERT_TRUE(waitFor([&] { return world.enabled(0, 0); }));

    click(view.inRow(view.row(0), QStringLiteral("songDelete")));
    view.settle();
    ASSERT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.store().discoveredTracks().first().title, markup);
    click(view.inRow(view.row(0), QStringLiteral("songDelete")));
    view.settle();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(shownText(view, view.list(), QStringLiteral("emptyTitle")), QStringLiteral("Ingen lagrede låter ennå."));
    EXPECT_EQ(pictures.requestCount(), 0) << "no markup of a title is loaded";
}

// While the desktop's answer or the link service is held, the clicked row's four buttons are disabled and only the
// clicked one spins; another row still opens its song. Once the answers come, every button is enabled again.
TEST(DiscoveryView, AHeldLookupBusiesItsRowOnly)
{
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3")),
        savedSong(QStringLiteral("Strangers"), QStringLiteral("Sigrid"), QStringLiteral("P1"))});
    world.desktop.handlers.insert(QStringLiteral("spotify"), QStringLiteral("spotify.desktop"));
    world.peers.answerLinks({{"spotify", spotifyTrack}, {"tidal", tidalTrack}});

    // The desktop's answer first: the indicator shows from the click.
    world.desktop.holdAnswers = true;
    click(world.button(0, 0));
    ASSERT_TRUE(waitFor([&] { return world.desktop.heldAnswers == 1; }));
    for (int service = 0; service < 4; ++service) {
        EXPECT_FALSE(world.enabled(0, service)) << service;
        EXPECT_EQ(world.spinning(0, service), service == 0) << service;
        EXPECT_TRUE(world.enabled(1, service)) << service;
        EXPECT_FALSE(world.spinning(1, service)) << service;
    }
    EXPECT_TRUE(isShown(viewtest::findItems(world.view.window(), [&](QQuickItem *item) {
        return world.button(0, 0)->isAncestorOf(item) && QByteArray(item->metaObject()->className()).contains("Spinner");
    }).value(0)));
    world.desktop.releaseAnswers();
    ASSERT_TRUE(waitFor([&] { return !world.desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(world.desktop.opened, QList {QUrl(QStringLiteral("spotify:track:AbC123"))});

    // Then the link service: Tidal on the other song waits, Apple Music on the first answers from the catalogue.
    world.peers.holdLinks();
    ASSERT_TRUE(waitFor([&] { return world.enabled(0, 2); }));
    const int asked = world.peers.links.requestCount();
    click(world.button(1, 2));
    ASSERT_TRUE(world.peers.links.waitForRequests(asked + 1, 20000));
    EXPECT_FALSE(world.enabled(1, 0));
    EXPECT_TRUE(world.spinning(1, 2));
    EXPECT_TRUE(world.enabled(0, 1));
    click(world.button(0, 1));
    ASSERT_TRUE(waitFor([&] { return world.desktop.opened.size() == 2; }, 20000));
    EXPECT_EQ(world.desktop.opened.last(), QUrl(LinkPeers::appleLink));
    EXPECT_TRUE(world.spinning(1, 2)) << "the held row still waits";

    world.peers.release();
    ASSERT_TRUE(waitFor([&] { return world.desktop.opened.size() == 3; }, 20000));
    EXPECT_EQ(world.desktop.opened.last(), QUrl(tidalTrack));
    for (int row = 0; row < 2; ++row) {
        for (int service = 0; service < 4; ++service) {
            EXPECT_TRUE(waitFor([&] { return world.enabled(row, service); })) << row << service;
            EXPECT_FALSE(world.spinning(row, service));
        }
    }
}

// A song deleted while its link is looked up leaves at once, and its link still opens.
TEST(DiscoveryView, ASongDeletedMidLookupStillOpens)
{
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3"))});
    world.peers.answerLinks({{"tidal", tidalTrack}});
    world.peers.holdLinks();
    click(world.button(0, 2));
    ASSERT_TRUE(world.peers.links.waitForRequests(1, 20000));
    click(world.view.inRow(world.view.row(0), QStringLiteral("songDelete")));
    world.view.settle();
    EXPECT_EQ(world.view.rowCount(), 0);
    world.peers.release();
    ASSERT_TRUE(waitFor([&] { return !world.desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(world.desktop.opened, QList {QUrl(tidalTrack)});
}

// The row fills with the hover panel while the pointer is over it, also over one of its buttons.
TEST(DiscoveryView, HoverPixels)
{
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3"))});
    QQuickItem *row = world.view.row(0);
    const auto fill = [&] {
        return viewtest::pixel(viewtest::grab(world.view.window()), row, QPointF(row->width() * 0.55, 4));
    };
    const QColor panel = fill();
    viewtest::hover(row, QPointF(row->width() * 0.5, row->height() / 2));
    ASSERT_TRUE(waitFor([&] { return row->property("hover").toBool(); }));
    const QColor lit = fill();
    EXPECT_FALSE(viewtest::near(panel, lit, 1)) << "the fill changes";
    viewtest::hover(world.button(0, 1));
    EXPECT_TRUE(row->property("hover").toBool());
    EXPECT_TRUE(viewtest::near(fill(), lit));
}

// The keys move a ring over the saved songs once the list has the focus; none shows before, nor while a row's
// service button has it (Tab goes on to those), and the keys then leave the rows alone.
TEST(DiscoveryView, TheKeyboardRingsTheCurrentSong)
{
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3")),
        savedSong(QStringLiteral("Ni liv"), QStringLiteral("Hekla"), QStringLiteral("NRK P1"))});
    BrowserView &view = world.view;
    ASSERT_NO_FATAL_FAILURE(view.expectTheKeysRingTheRows());

    viewtest::keyClick(view.window(), Qt::Key_Tab);
    QQuickItem *focused = view.window()->activeFocusItem();
    ASSERT_TRUE(focused && view.list()->isAncestorOf(focused));
    EXPECT_TRUE(focused->objectName().startsWith(u"serviceButton_")) << focused->objectName().toStdString();
    EXPECT_TRUE(view.ringedRows().isEmpty());
    viewtest::keyClick(view.window(), Qt::Key_Up);
    EXPECT_EQ(view.list()->property("currentIndex").toInt(), 1);
}

// A row is read as its title and artist; its buttons by their labels, with the help texts as descriptions, and the
// delete button by its help text. A screen reader's press opens the song.
TEST(DiscoveryView, AccessibleNamesAndPress)
{
    DiscoveryWorld world({savedSong(QStringLiteral("Eple"), QStringLiteral("Röyksopp"), QStringLiteral("NRK P3"))});
    QQuickWindow *window = world.view.window();
    QQuickItem *row = world.view.row(0);
    const auto [role, name] = browsertest::readOut(window, row);
    EXPECT_EQ(role, QAccessible::ListItem);
    EXPECT_TRUE(name.contains(u"Eple") && name.contains(u"Röyksopp")) << name.toStdString();
    const auto spotify = viewtest::accessibleNodeFor(window, world.button(0, 0));
    ASSERT_TRUE(spotify);
    EXPECT_EQ(spotify->role, QAccessible::Button);
    EXPECT_EQ(spotify->name, QStringLiteral("Spotify"));
    EXPECT_EQ(spotify->description, QStringLiteral("Åpne sangen direkte i Spotify"));
    EXPECT_EQ(browsertest::readOut(window, world.view.inRow(row, QStringLiteral("songDelete"))).second,
        QStringLiteral("Fjern lagret låt"));

    world.peers.answerLinks({{"spotify", spotifyTrack}});
    spotify->interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([&] { return !world.desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(world.desktop.opened, QList {QUrl(spotifyTrack)});
}

} // namespace
