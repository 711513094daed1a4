/*
 * Checks the saved-song list as a view would see it: songs go into the state file, a store from
 * BrowserWorld is handed to the model, and the tests read rows by role name and compare the change
 * signals that ModelWatch records. A change to the store is visible in the store at once but
 * reaches the rows a turn of the event loop later, so the tests call nextTurn() between changing
 * and reading. The fixture in the second half adds an opener and a link service that can be held
 * back, which lets a test look at a row while its lookup is still waiting.
 */
#include "BrowserWorld.h"
#include "LinkPeers.h"
#include "ModelWatch.h"
#include "StoreQml.h"

#include "browsers/discovery/SavedSongListModel.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

// The QML module is linked statically, so its plugin has to be named here to be linked in and
// registered. Without this line the QML test at the end could not resolve its import of
// Quillbrassa.Discovery.
Q_IMPORT_QML_PLUGIN(Quillbrassa_DiscoveryPlugin)

namespace {

using browsertest::BrowserWorld;
using browsertest::LinkPeers;
using browsertest::ModelWatch;
using browsertest::nextTurn;
using testsupport::waitFor;

// An artwork left out (nullopt) and an artwork that is an empty string are different inputs, and
// the first test uses both. The station name is fixed, which is why the expected subtitles end in
// "Radio Nova". The id is not set here, so a test that needs two songs with one id copies a track.
DiscoveredTrack song(const QString &artist, const QString &title, std::optional<QString> artwork = std::nullopt)
{
    DiscoveredTrack track;
    track.artist = artist;
    track.title = title;
    track.stationName = QStringLiteral("Radio Nova");
    track.artworkURL = std::move(artwork);
    return track;
}

// Replaces the whole file with the tracks in the given order, which is also the order the rows are
// expected in. Callers write it before they first ask the world for its store.
void saveSongs(const BrowserWorld &world, const QList<DiscoveredTrack> &tracks)
{
    QJsonArray array;
    for (const DiscoveredTrack &track : tracks)
        array.append(track.toJson());
    statefiles::write(world.xdg, QStringLiteral("DiscoveredTracks.json"), QJsonDocument(array).toJson());
}

// Finds the role number by searching the role table for its name. A name that is not in the table
// gives key 0, which is Qt::DisplayRole, so a misspelt role fails as a wrong value and not as an
// error.
QVariant value(const SavedSongListModel &model, int row, const char *role)
{
    return model.data(model.index(row), model.roleNames().key(role));
}

// Goes through the model's data() and not the store, so a model that lags behind the store shows
// its old rows here.
QStringList titles(const SavedSongListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(value(model, row, "title").toString());
    return list;
}

// The service buttons of a row as "label enabled spinning" lines.
QStringList buttons(const SavedSongListModel &model, int row)
{
    // An idle Tidal button reads "Tidal on", and the clicked one in a waiting row reads "Tidal off
    // spinning".
    QStringList lines;
    for (const QVariant &button : value(model, row, "serviceButtons").toList()) {
        const QVariantMap map = button.toMap();
        lines.append(map.value("label").toString() + (map.value("enabled").toBool() ? " on" : " off")
            + (map.value("spinning").toBool() ? " spinning" : ""));
    }
    return lines;
}

// What an idle row shows, in service order. Comparing the whole list also catches an extra,
// missing or reordered button.
const QStringList allEnabled {"Spotify on", "Apple on", "Tidal on", "YouTube on"};

// Without an opener the model keeps its default, which the QML test below finds to be the shared
// one. The opener goes in before the store, so it is in place when the rows arrive. The model gets
// a plain pointer to the store, so the world has to be declared before the model and outlive it.
std::unique_ptr<SavedSongListModel> listOf(RadioStore &store, TrackLinkOpener *opener = nullptr)
{
    auto model = std::make_unique<SavedSongListModel>();
    if (opener)
        model->setOpener(opener);
    model->setStore(&store);
    return model;
}

TEST(SavedSongs, RowsShowTheSongItsStationAndOnlyWebArtwork)
{
    BrowserWorld world;
    const struct
    {
        const char *artist;
        const char *title;
        std::optional<QString> artwork;
        const char *subtitle;
        const char *accessibleName;
        QUrl picture;
    } rows[] = {
        {"Kate Bush", "Wow", QStringLiteral("https://art.example/600x600bb.jpg"), "Kate Bush · Radio Nova",
            "Wow, Kate Bush", QUrl(QStringLiteral("https://art.example/600x600bb.jpg"))},
        {"", "Jingle", QStringLiteral("http://127.0.0.1:9/a.png"), "Radio Nova", "Jingle",
            QUrl(QStringLiteral("http://127.0.0.1:9/a.png"))},
        {" ", "Blank artist", std::nullopt, "  · Radio Nova", "Blank artist", {}},
        {"A", "File", QStringLiteral("file:///home/me/cover.png"), "A · Radio Nova", "File, A", {}},
        {"A", "Resource", QStringLiteral("qrc:/Quillbrassa/Shell/org.quillbrassa.Quillbrassa.svg"), "A · Radio Nova",
            "Resource, A", {}},
        {"A", "Data", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), "A · Radio Nova", "Data, A", {}},
        {"A", "Provider", QStringLiteral("image://storeartwork/1"), "A · Radio Nova", "Provider, A", {}},
        {"A", "No host", QStringLiteral("https:///x.png"), "A · Radio Nova", "No host, A", {}},
        {"A", "Empty", QString(), "A · Radio Nova", "Empty, A", {}},
    };
    QList<DiscoveredTrack> tracks;
    for (const auto &row : rows)
        tracks.append(song(QString::fromUtf8(row.artist), QString::fromUtf8(row.title), row.artwork));
    saveSongs(world, tracks);

    const auto model = listOf(world.store());
    ModelWatch watch(model.get());
    // This has to stop the test on a mismatch, because the loop below uses the model's row number
    // as an index into the table.
    ASSERT_EQ(model->count(), int(std::size(rows)));
    for (int row = 0; row < model->count(); ++row) {
        EXPECT_EQ(value(*model, row, "title").toString(), QString::fromUtf8(rows[row].title));
        EXPECT_EQ(value(*model, row, "subtitle").toString(), QString::fromUtf8(rows[row].subtitle)) << row;
        EXPECT_EQ(value(*model, row, "accessibleName").toString(), QString::fromUtf8(rows[row].accessibleName));
        EXPECT_EQ(value(*model, row, "artworkURL").toUrl(), rows[row].picture) << rows[row].title;
        EXPECT_EQ(value(*model, row, "fallbackGlyph").toString(), "play.fill");
        EXPECT_FALSE(value(*model, row, "busy").toBool());
        EXPECT_EQ(buttons(*model, row), allEnabled);
    }
    // The texts for an empty list must be blank as soon as there are rows.
    EXPECT_EQ(model->emptyTitle(), QString());
    EXPECT_EQ(model->emptyHint(), QString());
    EXPECT_EQ(model->deleteToolTip(), QStringLiteral("Fjern lagret låt"));

    // The buttons in service order, each naming its service by its display name.
    QStringList toolTips;
    // These numbers are what openIn() takes as its second argument, so their order is part of the
    // contract with the view: 2 is Tidal in the tests below.
    QList<int> services;
    for (const QVariant &button : value(*model, 0, "serviceButtons").toList()) {
        toolTips.append(button.toMap().value("toolTip").toString());
        services.append(button.toMap().value("service").toInt());
    }
    EXPECT_EQ(toolTips,
        (QStringList {"Åpne sangen direkte i Spotify", "Åpne sangen direkte i Apple Music",
            "Åpne sangen direkte i Tidal", "Åpne sangen direkte i YouTube Music"}));
    EXPECT_EQ(services, (QList {0, 1, 2, 3}));
}

TEST(SavedSongs, TheEmptyStateSpeaksBothLanguagesAndGoesWithTheFirstSong)
{
    BrowserWorld world;
    const auto model = listOf(world.store());
    ModelWatch watch(model.get());
    // Counts announcements of changed texts over the whole first half: one for the switch to
    // English and one for the first song, which makes the 2 checked further down.
    QSignalSpy texts(model.get(), &SavedSongListModel::textsChanged);
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("Ingen lagrede låter ennå."));
    EXPECT_EQ(model->emptyHint(),
        QStringLiteral(
            "Klikk hjerte-ikonet i spillerlinjen når en låt spilles på radio for å lagre den her og åpne den "
            "i Spotify, Apple Music, Tidal eller YouTube Music."));
    // The language switch takes effect at once, so no turn of the event loop is needed before the
    // texts are read.
    model->setEnglish(true);
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("No saved songs yet."));
    EXPECT_EQ(model->emptyHint(),
        QStringLiteral(
            "Click the heart icon in the player bar while a song is playing on the radio to save it here and "
            "open it in Spotify, Apple Music, Tidal, or YouTube Music."));

    // A song saved from the transport bar shows at once at the top; deleting the last brings the texts back.
    const RadioStation radio = browsertest::station(QStringLiteral("Nova"));
    // Puts a station with an artist and a title on the air directly, with no stream involved, so
    // that the toggle has a current song to save.
    RadioStoreTestAccess::onAir(world.store(), radio, QStringLiteral("Sigrid"), QStringLiteral("Strangers"));
    world.store().toggleSaveCurrentSong();
    nextTurn();
    EXPECT_EQ(titles(*model), QStringList {"Strangers"});
    EXPECT_EQ(value(*model, 0, "subtitle").toString(), QStringLiteral("Sigrid · Nova"));
    EXPECT_EQ(model->emptyTitle(), QString());
    EXPECT_EQ(model->emptyHint(), QString());
    EXPECT_EQ(texts.size(), 2);
    // The store is checked before the turn and the texts after it: the deletion itself is
    // immediate, and the model follows.
    model->remove(0);
    EXPECT_TRUE(world.store().discoveredTracks().isEmpty()) << "at once, without asking";
    nextTurn();
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("No saved songs yet."));
    // One event per change over the whole test shows that neither the language switch nor the
    // texts caused a reset.
    EXPECT_EQ(watch.events, (QStringList {"insert 0-0", "remove 0-0"}));
}

// Saved songs are rows by id; a file that repeats an id gives a row each time, and the repeats pair in order.
TEST(SavedSongs, RowsFollowTheStoreByDifferenceAlsoWithRepeatedIds)
{
    BrowserWorld world;
    DiscoveredTrack first = song(QStringLiteral("A"), QStringLiteral("First"));
    // The copy keeps the id, and the new title is what tells the two rows apart.
    DiscoveredTrack again = first;
    again.title = QStringLiteral("First again");
    const DiscoveredTrack other = song(QStringLiteral("B"), QStringLiteral("Other"));
    saveSongs(world, {first, other, again});
    const auto model = listOf(world.store());
    ModelWatch watch(model.get());
    EXPECT_EQ(titles(*model), (QStringList {"First", "Other", "First again"}));

    RadioStoreTestAccess::onAir(
        world.store(), browsertest::station(QStringLiteral("Nova")), QStringLiteral("C"), QStringLiteral("New"));
    world.store().toggleSaveCurrentSong();
    nextTurn();
    // The rows that were there pair up with themselves, the first "First" id with the first and
    // the second with the second. Pairing both with the same old row would show up as extra events
    // beside the one insertion.
    EXPECT_EQ(titles(*model), (QStringList {"New", "First", "Other", "First again"}));
    EXPECT_EQ(watch.events, (QStringList {"insert 0-0"}));

    watch.clear();
    // Removing by one song takes out both rows that carry its id. The rows were New, First, Other,
    // First again, and the events run from the bottom (3, then 1), so that the first removal does
    // not shift the index of the second.
    world.store().removeDiscovered(first);
    nextTurn();
    EXPECT_EQ(titles(*model), (QStringList {"New", "Other"}));
    EXPECT_EQ(watch.events, (QStringList {"remove 3-3", "remove 1-1"}));
}

// Two saved songs with an opener and a link service under the test's control. The order of the
// members matters: the model uses both the opener and the world's store, so it comes last and is
// destroyed first.
class SavedSongButtons : public ::testing::Test
{
protected:
    SavedSongButtons()
    {
        // The songs have to be on disk before the last line of the constructor asks the world for
        // its store.
        saveSongs(world,
            {song(QStringLiteral("Röyksopp"), QStringLiteral("Eple")),
                song(QStringLiteral("Sigrid"), QStringLiteral("Strangers"))});
        // The link service knows Spotify and Tidal but not Apple. An Apple click is answered
        // without it, and the waiting test uses that to finish one row while the other is held.
        peers.answerLinks({{"spotify", QStringLiteral("https://open.spotify.com/track/AbC123")},
            {"tidal", QStringLiteral("https://tidal.com/browse/track/123")}});
        model = listOf(world.store(), &opener);
    }

    // Looks both ids up in the store on each call, so it suits only a test in which both songs
    // stay saved.
    bool idle() { return !opener.isBusy(songId(0)) && !opener.isBusy(songId(1)); }
    // The id of the song now at this row, which changes when a song above it is deleted. A row
    // past the end gives the id of a default-made track and does not crash.
    QUuid songId(int row) { return world.store().discoveredTracks().value(row).id; }

    testsupport::FakeWorkspace desktop;
    LinkPeers peers;
    BrowserWorld world;
    // The fixture's own opener and not the shared one, so that a lookup from one test cannot make
    // a row look busy in another.
    TrackLinkOpener opener {nullptr};
    std::unique_ptr<SavedSongListModel> model;
};

// The clicked row's four buttons are disabled and only the clicked one spins, from the click to the end of the
// lookup; the other rows stay usable.
TEST_F(SavedSongButtons, OnlyTheClickedRowWaitsAndOnlyTheClickedButtonSpins)
{
    ModelWatch watch(model.get());
    // Holding the answers before the click keeps the lookup from ending before the waiting state
    // has been read.
    peers.holdLinks();
    model->openIn(0, 2);
    EXPECT_EQ(buttons(*model, 0), (QStringList {"Spotify off", "Apple off", "Tidal off spinning", "YouTube off"}))
        << "at once";
    EXPECT_TRUE(value(*model, 0, "busy").toBool());
    EXPECT_EQ(buttons(*model, 1), allEnabled);
    // One signal carries both roles, and it names row 0 alone, so the other row is not redrawn.
    EXPECT_EQ(watch.events, QStringList {"data 0-0 [busy serviceButtons]"});

    // Waiting for the request to arrive proves that the lookup is really under way and not merely
    // marked as such.
    ASSERT_TRUE(peers.links.waitForRequests(1, 20000));
    // A click in a row that already waits is ignored: the lookup stays with Tidal and does not
    // change to Spotify.
    model->openIn(0, 0);
    EXPECT_EQ(opener.resolving(songId(0)), StreamingService::tidal) << "one lookup per row";
    model->openIn(1, 1);
    EXPECT_EQ(buttons(*model, 1), (QStringList {"Spotify off", "Apple off spinning", "Tidal off", "YouTube off"}));
    ASSERT_TRUE(waitFor([&] { return !opener.isBusy(songId(1)); }, 20000)) << "answered by the catalogue alone";
    EXPECT_EQ(buttons(*model, 1), allEnabled);
    EXPECT_TRUE(value(*model, 0, "busy").toBool());

    peers.release();
    ASSERT_TRUE(waitFor([&] { return idle(); }, 20000));
    EXPECT_EQ(buttons(*model, 0), allEnabled);
    // The order is that of the answers and not of the clicks: Apple was clicked second but
    // finished while Tidal was still held. The list also shows that the ignored Spotify click
    // opened nothing.
    EXPECT_EQ(desktop.opened,
        (QList {QUrl(LinkPeers::appleLink), QUrl(QStringLiteral("https://tidal.com/browse/track/123"))}));
    EXPECT_FALSE(watch.structural());
}

// The lookup holds the song itself: deleting it while the link service waits removes the row at once, and the link
// still opens when the answer comes.
TEST_F(SavedSongButtons, ASongDeletedMidLookupStillOpensItsLink)
{
    // With a desktop handler for the spotify scheme, the web link is opened in the app's own form:
    // ".../track/AbC123" becomes "spotify:track:AbC123".
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")}};
    peers.holdLinks();
    // Taken before the deletion, since songId(0) means the other song afterwards.
    const QUuid deleted = songId(0);
    model->openIn(0, 0);
    ASSERT_TRUE(peers.links.waitForRequests(1, 20000));
    model->remove(0);
    nextTurn();
    EXPECT_EQ(titles(*model), QStringList {"Strangers"});

    peers.release();
    ASSERT_TRUE(waitFor([&] { return !opener.isBusy(deleted); }, 20000));
    EXPECT_EQ(desktop.opened, QList {QUrl(QStringLiteral("spotify:track:AbC123"))});
}

// A view builds the model, and reaches the run's opener as a singleton.
TEST(SavedSongs, QmlMakesTheModelAndReachesTheSharedOpener)
{
    BrowserWorld world;
    saveSongs(world, {song(QStringLiteral("A"), QStringLiteral("One"))});
    // The object sets neither an opener nor anything about its rows, so the checks at the end see
    // the model's own default.
    browsertest::StoreQml qml(world.store(), R"(
        import QtQml
        import Quillbrassa.Discovery
        SavedSongListModel {
            property QtObject shared: TrackLinkOpener
            store: testStore; english: true
        }
    )");
    // Creation is split in two so that the watch can be attached in between and see the very first
    // fill. The caller owns the object, and it is declared after the engine so that it is
    // destroyed first.
    std::unique_ptr<QObject> object(qml.component.beginCreate(qml.engine.rootContext()));
    ASSERT_TRUE(object) << qml.component.errorString().toStdString();
    auto *model = qobject_cast<SavedSongListModel *>(object.get());
    ASSERT_TRUE(model);
    ModelWatch watch(model);
    qml.component.completeCreate();
    // Setting both the store and the language still gives a single fill, because the model waits
    // until all its properties are set.
    EXPECT_EQ(watch.events, QStringList {"reset"});
    EXPECT_EQ(model->count(), 1);
    EXPECT_EQ(model->property("shared").value<QObject *>(), &TrackLinkOpener::shared());
    EXPECT_EQ(model->opener(), &TrackLinkOpener::shared());
}

} // namespace
