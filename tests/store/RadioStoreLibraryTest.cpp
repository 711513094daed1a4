/*
 * Runs RadioStore against files in a temporary data folder and compares three things: the list in
 * memory, the bytes on disk and the answers of the lookups. The fixture writes a small library
 * before it builds the store, and a helper tells whether a command rewrote that file by deleting
 * it first. Stations count as the same when their trimmed, lower-cased addresses agree, and many
 * cases turn on that key. The later tests build their own store to cover first use, a folder that
 * cannot be made, and files the store cannot decode.
 */
#include "support/StateFiles.h"
#include "support/QtPrinters.h"

#include "base/JsonSupport.h"
#include "store/RadioStore.h"
#include "support/TempXdg.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using statefiles::station;
using testsupport::TempXdg;

const QString stationsFile = QStringLiteral("Stations.json");

// Decodes the file itself rather than asking the store, so a test can tell a saved change from one
// that is only in memory. A list that fails to decode comes back empty, and the comparison in the
// test then fails.
QList<RadioStation> savedStations(const TempXdg &xdg)
{
    const QJsonDocument document = QJsonDocument::fromJson(statefiles::read(xdg, stationsFile));
    return json::toList(document.array(), RadioStation::fromJson).value_or(QList<RadioStation>());
}

// The feed address is the one field that varies, so two shows from here can differ in nothing
// else.
PodcastShow show(const QString &feedURL)
{
    return PodcastShow {QStringLiteral("Show"), QStringLiteral("Author"), feedURL, {}, QStringLiteral("Music")};
}

// A store over a small library: A (favourite), B, and A's address saved a second time under another name.
class LibraryEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be in place before the store is built, because the store takes its
        // stations from it at that point. The third address differs from the first only in letter
        // case and a trailing space, yet both entries are kept on loading.
        statefiles::write(xdg, stationsFile,
            statefiles::stationsJson({
                station(QStringLiteral("A"), QStringLiteral("https://a.example/live"), true),
                station(QStringLiteral("B"), QStringLiteral("https://b.example/live")),
                station(QStringLiteral("A again"), QStringLiteral("HTTPS://A.example/live ")),
            }));
        store = std::make_unique<RadioStore>();
    }

    // Whether a command rewrote the library file: the file is removed first and must come back.
    template<typename Command> bool rewritesLibrary(Command command)
    {
        // SetUp has already written this file, so without the removal the check below would be
        // true for a command that saves nothing.
        QFile::remove(statefiles::path(xdg, stationsFile));
        command();
        // There is no wait here, so the station file must be written by the time a command
        // returns.
        return QFileInfo::exists(statefiles::path(xdg, stationsFile));
    }

    // Declared before the store, so it is set up first and destroyed last; the store never
    // outlives the folder it writes to.
    TempXdg xdg;
    std::unique_ptr<RadioStore> store;
};

TEST_F(LibraryEditing, AddAppendsOnlyNewPlayableStations)
{
    const RadioStation added = station(QStringLiteral("C"), QStringLiteral("https://c.example/live"));
    EXPECT_TRUE(rewritesLibrary([&] { store->add(added); }));
    // Three entries from the fixture plus the new one. The repeated address of A is not merged
    // away by the save.
    ASSERT_EQ(store->stations().size(), 4);
    EXPECT_EQ(store->stations().last(), added) << "appended as given, id included";
    EXPECT_EQ(savedStations(xdg), store->stations());

    // The first address is B's once trimmed and lower-cased, so it is a duplicate. The others are
    // empty, of a scheme that is not http(s), and without a host. Each must leave both the list
    // and the file alone.
    for (const char *address : {" https://B.EXAMPLE/live\n", "", "ftp://d.example/live", "https://"}) {
        const int before = int(store->stations().size());
        EXPECT_FALSE(rewritesLibrary([&] { store->add(station(QStringLiteral("X"), QString::fromUtf8(address))); }))
            << address;
        EXPECT_EQ(store->stations().size(), before) << address;
    }
}

TEST_F(LibraryEditing, RemoveDropsEverySameIdentityAndAlwaysSaves)
{
    // The name plays no part in the match. Both A entries share the key, so three stations become
    // one.
    EXPECT_TRUE(rewritesLibrary(
        [&] { store->remove(station(QStringLiteral("?"), QStringLiteral(" https://a.EXAMPLE/live"))); }));
    ASSERT_EQ(store->stations().size(), 1);
    EXPECT_EQ(store->stations().first().name, QStringLiteral("B"));

    EXPECT_TRUE(rewritesLibrary([&] {
        store->remove(station(QStringLiteral("?"), QStringLiteral("https://none.example")));
    })) << "a station that is not saved still rewrites the file";
    EXPECT_EQ(store->stations().size(), 1);
}

TEST_F(LibraryEditing, ToggleFavoriteFlipsOnlyTheFirstMatch)
{
    // Counts signals from here on, so the match below must add exactly one and the miss after it
    // none.
    QSignalSpy changes(store.get(), &RadioStore::stationsChanged);
    EXPECT_TRUE(rewritesLibrary(
        [&] { store->toggleFavorite(station(QStringLiteral("?"), QStringLiteral("https://a.example/live"))); }));
    EXPECT_EQ(changes.count(), 1) << "one change of the published list";
    EXPECT_FALSE(store->stations().at(0).isFavorite);
    // This entry started without the flag, so flipping every match would have made it true.
    EXPECT_FALSE(store->stations().at(2).isFavorite) << "the second entry of the same key is not touched";
    EXPECT_EQ(store->sortedStations().first().name, QStringLiteral("A")) << "order follows the flag at once";

    // Unlike remove, a toggle that finds no station neither saves nor signals.
    EXPECT_FALSE(rewritesLibrary(
        [&] { store->toggleFavorite(station(QStringLiteral("?"), QStringLiteral("https://none.example"))); }));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(LibraryEditing, LookupsUseTheIdentityKey)
{
    // The whole address is lower-cased, path included, so LIVE matches live. A different path is a
    // different station even under the same name.
    EXPECT_TRUE(store->isSaved(station(QStringLiteral("other name"), QStringLiteral("\thttps://B.example/LIVE "))));
    EXPECT_FALSE(store->isSaved(station(QStringLiteral("B"), QStringLiteral("https://b.example/other"))));

    // A station without a record gets a default one by value. Asking must not create an entry, or
    // the records would fill up with stations that were never checked.
    const StationHealthRecord unchecked
        = store->health(station(QStringLiteral("B"), QStringLiteral("https://b.example/live")));
    EXPECT_EQ(unchecked, StationHealthRecord {});
    EXPECT_EQ(unchecked.status, HealthStatus::unknown);
    EXPECT_TRUE(store->healthRecords().isEmpty()) << "the empty record is not stored";
}

// Asks before and after each add, toggle and remove, so an answer left over from an earlier list
// would show up.
TEST_F(LibraryEditing, SavedLookupsFollowEveryLibraryChange)
{
    const RadioStation c = station(QStringLiteral("C"), QStringLiteral("https://c.example/live"));
    const RadioStation a = station(QStringLiteral("?"), QStringLiteral("https://a.example/live"));
    EXPECT_FALSE(store->isSaved(c));
    store->add(c);
    EXPECT_TRUE(store->isSaved(c));
    // The lookup takes a key that is already trimmed and lower-cased, and returns a pointer that
    // is null when nothing matches. The pointer is fetched again after each change and is not held
    // across one.
    EXPECT_EQ(store->savedStation(QStringLiteral("https://c.example/live"))->name, QStringLiteral("C"));
    EXPECT_EQ(store->savedStation(QStringLiteral("https://a.example/live"))->name, QStringLiteral("A"))
        << "the first station of a repeated key";
    store->toggleFavorite(a);
    EXPECT_FALSE(store->savedStation(QStringLiteral("https://a.example/live"))->isFavorite);
    // Drops both entries of this key, so the lookup gives null instead of moving on to the second
    // one.
    store->remove(a);
    EXPECT_FALSE(store->isSaved(a));
    EXPECT_EQ(store->savedStation(QStringLiteral("https://a.example/live")), nullptr);
    store->remove(c);
    EXPECT_FALSE(store->isSaved(c));
    EXPECT_TRUE(store->isSaved(station(QStringLiteral("B"), QStringLiteral("https://b.example/live"))));
}

TEST_F(LibraryEditing, FilteredKeepsTheListUntilTheFilterNarrowsIt)
{
    RadioStation flac = station(QStringLiteral("Lossless"), QStringLiteral("https://l.example"));
    flac.codec = QStringLiteral("FLAC");
    flac.bitrate = 1411;
    RadioStation mp3 = station(QStringLiteral("Lossy"), QStringLiteral("https://m.example"));
    mp3.codec = QStringLiteral("MP3");
    mp3.bitrate = 128;
    // The same station stands in the list twice and out of bitrate order, so sorting or removing
    // duplicates would change the result of the unfiltered call.
    const QList<RadioStation> list {mp3, flac, mp3};

    EXPECT_EQ(store->filtered(list), list);
    HiFiFilter filter;
    // 1411 passes a minimum of 320 and 128 does not, so both copies of the lossy station go.
    filter.minBitrate = 320;
    store->setHifiFilter(filter);
    EXPECT_EQ(store->filtered(list), QList<RadioStation> {flac});
}

TEST_F(LibraryEditing, ClearHistoryAndSubscribeSaveTheirFiles)
{
    // The history is already empty here, yet clearing it still writes the file, as a compact empty
    // array.
    store->clearHistory();
    EXPECT_EQ(statefiles::read(xdg, QStringLiteral("History.json")), QByteArray("[]"));

    store->subscribe(show(QStringLiteral("https://feed.example/rss")));
    store->subscribe(show(QStringLiteral("HTTPS://FEED.example/rss")));
    ASSERT_EQ(store->podcasts().size(), 1) << "the same feed without regard to case is subscribed once";
    EXPECT_TRUE(store->isSubscribed(show(QStringLiteral("https://FEED.example/rss"))));
    // Reads the file after the second, repeated subscribe, to show that the duplicate did not
    // reach the disk either.
    const QJsonArray saved = QJsonDocument::fromJson(statefiles::read(xdg, QStringLiteral("Podcasts.json"))).array();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(PodcastShow::fromJson(saved.first()), store->podcasts().first());
}

TEST(LibraryPersistence, AddingToTheDefaultLibraryCreatesTheFolder)
{
    TempXdg xdg;
    RadioStore store;
    store.add(station(QStringLiteral("New"), QStringLiteral("https://new.example/live")));
    const QList<RadioStation> saved = savedStations(xdg);
    // With no library file the store begins with its 13 presets, and the added station makes 14.
    // The check stops the test here on a wrong size, before last() could be called on an empty
    // list.
    ASSERT_EQ(saved.size(), 14);
    EXPECT_EQ(saved.mid(0, 13), RadioStation::presets());
    EXPECT_EQ(saved.last().name, QStringLiteral("New"));

    // A second store over the same folder starts from what the first one saved, so equality covers
    // the full round trip through the file.
    RadioStore reloaded;
    EXPECT_EQ(reloaded.stations(), saved) << "ids and every field come back";
}

TEST(LibraryPersistence, AFolderThatCannotBeCreatedReportsOnlyStationSaves)
{
    TempXdg xdg;
    {
        // A file at the folder's own path makes it impossible to create the folder, so each later
        // save must fail. The inner block closes the file before the store is built.
        QFile blocker(xdg.appDataDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a plain file where the folder belongs";
    }
    RadioStore store;
    // These two failing saves come before any station edit, so a problem found below could only
    // have come from them.
    store.clearHistory();
    store.subscribe(show(QStringLiteral("https://feed.example/rss")));
    EXPECT_FALSE(store.problem()) << "other collections fail silently";
    EXPECT_EQ(store.podcasts().size(), 1);

    // The edits run in this order on one store, each on the list the last one left. Adding first
    // ensures that the two after it have a first station to work on.
    const struct
    {
        const char *label;
        std::function<void()> command;
    } edits[] = {
        {"add", [&] { store.add(station(QStringLiteral("N"), QStringLiteral("https://n.example"))); }},
        {"toggleFavorite", [&] { store.toggleFavorite(store.stations().first()); }},
        {"remove", [&] { store.remove(store.stations().first()); }},
    };
    for (const auto &edit : edits) {
        const QList<RadioStation> before = store.stations();
        // Cleared each time, so the message must come from this edit and not from the one before.
        store.setProblem(std::nullopt);
        edit.command();
        EXPECT_EQ(store.problem(), std::optional<QString>(QStringLiteral("Kunne ikke lagre radiokanalene.")))
            << edit.label;
        EXPECT_NE(store.stations(), before) << edit.label << ": the change stays in memory";
    }
}

TEST(LibraryPersistence, UnusableFilesAreKeptAsideBeforeTheFirstSave)
{
    // The first record is complete and the second is cut off. One good record is not enough: the
    // text as a whole does not parse, so the file counts as unusable.
    const QByteArray original = "[{\"name\":\"Mine\",\"streamURL\":\"https://mine.example\"},{\"name\":";
    // Covers a cut-off list, valid JSON that is no list, a list whose entry lacks fields, and
    // bytes that are not JSON. The toggle case also needs the store to hold a station after an
    // unusable file, since it takes the first one.
    const struct
    {
        const char *file;
        QByteArray bytes;
        std::function<void(RadioStore &)> save;
    } cases[] = {
        {"Stations.json", original,
            [](RadioStore &s) { s.add(station(QStringLiteral("N"), QStringLiteral("https://n.example"))); }},
        {"Stations.json", R"({"not":"a list"})", [](RadioStore &s) { s.toggleFavorite(s.stations().first()); }},
        {"History.json", R"([{"id":"2B1F4D3E-8A7C-4E5B-9D21-0F6A7B8C9D0E","stationName":"A"}])",
            [](RadioStore &s) { s.clearHistory(); }},
        {"Podcasts.json", "\xff\xfe garbage",
            [](RadioStore &s) { s.subscribe(show(QStringLiteral("https://f.example"))); }},
    };
    for (const auto &c : cases) {
        TempXdg xdg;
        const QString name = QString::fromUtf8(c.file);
        statefiles::write(xdg, name, c.bytes);
        RadioStore store;
        // Saves twice on purpose. The first save moves the unusable file away and writes a good
        // one; the second must find that good file and leave it in place, so one copy is set aside
        // and not two.
        c.save(store);
        c.save(store);

        const QStringList aside
            = QDir(xdg.appDataDir()).entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.file << ": moved aside once";
        // The suffix ends in a date and time with hyphens where a time would have colons, and
        // nothing may follow it.
        EXPECT_TRUE(aside.first().contains(QRegularExpression(QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d$)"))))
            << aside.first().toStdString();
        EXPECT_EQ(statefiles::read(xdg, aside.first()), c.bytes) << c.file << ": the user's bytes survive";
        EXPECT_TRUE(QJsonDocument::fromJson(statefiles::read(xdg, name)).isArray()) << c.file;
    }
}

TEST(LibraryPersistence, DecodableFilesAreReplacedInPlace)
{
    TempXdg xdg;
    // The list decodes, but its first station has an address that cannot be played and is dropped
    // on loading. That alone does not make the file unusable, so no copy is set aside: Kept and N
    // remain, in the one file.
    statefiles::write(xdg, stationsFile,
        R"([{"name":"Old","streamURL":"ftp://old.example"},)"
        R"({"name":"Kept","streamURL":"https://kept.example"}])");
    RadioStore store;
    store.add(station(QStringLiteral("N"), QStringLiteral("https://n.example")));
    EXPECT_EQ(QDir(xdg.appDataDir()).entryList(QDir::Files), QStringList {stationsFile});
    EXPECT_EQ(savedStations(xdg).size(), 2) << "the dropped station leaves the file with the next save";
}

} // namespace
