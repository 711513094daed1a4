/*
 * Checks how stored history entries become rows: which texts and artwork a row shows, how the
 * model follows the store, and how the time of day is written. The row tests save History.json
 * first, then attach a model to the store and read it by role name. The time test needs no store,
 * since it hands the formatter an environment of its own for each case.
 */
#include "BrowserWorld.h"
#include "ModelWatch.h"

#include "browsers/HistoryListModel.h"
#include "browsers/HistoryTimeFormat.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserWorld;
using browsertest::ModelWatch;
using browsertest::nextTurn;

HistoryEntry entry(const QString &stationName, std::optional<QString> artist, std::optional<QString> song,
    std::optional<QString> artwork = std::nullopt)
{
    HistoryEntry e;
    e.stationName = stationName;
    e.streamURL = QStringLiteral("http://127.0.0.1:1/") + stationName.toLower() + QStringLiteral(".ogg");
    e.artist = std::move(artist);
    e.songTitle = std::move(song);
    e.artworkURL = std::move(artwork);
    return e;
}

void saveHistory(const BrowserWorld &world, const QList<HistoryEntry> &entries)
{
    QJsonArray array;
    for (const HistoryEntry &e : entries)
        array.append(e.toJson());
    statefiles::write(world.xdg, QStringLiteral("History.json"), QJsonDocument(array).toJson());
}

// Finds the role number by searching the role names backwards. A name the model lacks gives 0,
// which is Qt::DisplayRole, so a misspelt role reads the wrong data instead of failing here.
QVariant value(const HistoryListModel &model, int row, const char *role)
{
    return model.data(model.index(row), model.roleNames().key(role));
}

TEST(HistoryList, RowsShowTheSongOrTheStationAndOnlyWebArtwork)
{
    BrowserWorld world;
    saveHistory(world,
        {
            entry(QStringLiteral("NRK P3"), std::nullopt, std::nullopt),
            entry(QStringLiteral("NRK P3"), std::nullopt, QStringLiteral("Wow"),
                QStringLiteral("https://art.example/a.png")),
            entry(QStringLiteral("Jazz24"), QStringLiteral("Kate Bush"), QStringLiteral("Wow"),
                QStringLiteral("file:///etc/passwd")),
            entry(QStringLiteral("Jazz24"), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("data:image/png;base64,AAAA")),
            entry(QStringLiteral("Jazz24"), std::nullopt, std::nullopt, QStringLiteral("qrc:/Quillbrassa/Shell/x.svg")),
        });
    HistoryListModel model;
    model.setStore(&world.store());
    // One line per saved entry, in the same order. The song is the title if present, else the
    // station; an artist is put before the station in the subtitle. The file, data and qrc
    // addresses must come out as an empty URL, and only the https one passes.
    const struct
    {
        const char *title;
        const char *subtitle;
        QUrl artwork;
    } rows[] = {
        {"NRK P3", "NRK P3", {}},
        {"Wow", "NRK P3", QUrl(QStringLiteral("https://art.example/a.png"))},
        {"Wow", "Kate Bush · Jazz24", {}},
        {"", " · Jazz24", {}}, // present but empty texts count as present
        {"Jazz24", "Jazz24", {}},
    };
    ASSERT_EQ(model.count(), int(std::size(rows)));
    for (int row = 0; row < model.count(); ++row) {
        EXPECT_EQ(value(model, row, "title").toString(), QString::fromUtf8(rows[row].title)) << row;
        EXPECT_EQ(value(model, row, "subtitle").toString(), QString::fromUtf8(rows[row].subtitle)) << row;
        EXPECT_EQ(value(model, row, "artworkURL").toUrl(), rows[row].artwork) << row;
        EXPECT_EQ(value(model, row, "fallbackGlyph").toString(), QStringLiteral("play.fill"))
            << "never the radio symbol";
        // The text depends on the locale and entry() sets no timestamp, so only its presence is
        // checked.
        EXPECT_FALSE(value(model, row, "time").toString().isEmpty());
    }
    EXPECT_EQ(model.emptyText(), QString());
}

TEST(HistoryList, ReplaysARowAndFollowsTheStoreByDifference)
{
    BrowserWorld world;
    // Same address as the "Jazz24" history entry but another name, so the name that plays tells
    // whether the row was matched to the saved station by its address.
    world.saveLibrary({statefiles::station(QStringLiteral("Saved"), QStringLiteral("http://127.0.0.1:1/jazz24.ogg"))});
    saveHistory(world,
        {entry(QStringLiteral("NRK P3"), std::nullopt, QStringLiteral("Wow")),
            entry(QStringLiteral("Jazz24"), std::nullopt, std::nullopt)});
    HistoryListModel model;
    model.setStore(&world.store());
    // Attached after the model has its first rows, so only later changes are recorded.
    ModelWatch watch(&model);

    model.play(1);
    EXPECT_EQ(world.store().current()->name, QStringLiteral("Saved")) << "the saved station of the row";
    nextTurn();
    // Replaying adds one entry on top and must not reset the model. The two old rows become three,
    // which is why clearing later removes 0-2.
    EXPECT_EQ(watch.events, QStringList {"insert 0-0"});
    EXPECT_EQ(value(model, 0, "title").toString(), QStringLiteral("Saved"));

    watch.clear();
    world.store().clearHistory();
    nextTurn();
    EXPECT_EQ(watch.events, QStringList {"remove 0-2"});
    EXPECT_EQ(
        model.emptyText(), QStringLiteral("Lyttehistorikken er tom. Kanaler og låter du spiller dukker opp her."));
}

TEST(HistoryTime, ShortTimeOfTheTimeLocale)
{
    // An hour below ten suits both clocks, as "07:05" and "7:05 AM" both contain "7:05". The 42
    // seconds are there to be noticed if they leak into the text.
    const QDateTime morning(QDate(2024, 3, 9), QTime(7, 5, 42));
    // LC_ALL wins over LC_TIME, and LC_TIME over LANG: the third case names en_US twice and still
    // expects the Norwegian "07:05". The American time has a narrow no-break space, U+202F, before
    // AM; the escape takes exactly four digits, so the letters after it stay text.
    const struct
    {
        QList<std::pair<const char *, const char *>> environment;
        const char *shown; // empty: only hours and minutes are checked
    } cases[] = {
        {{{"LANG", "nb_NO.UTF-8"}}, "07:05"},
        {{{"LANG", "nb_NO.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}}, "7:05\u202FAM"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}, {"LC_ALL", "nb_NO.UTF-8"}}, "07:05"},
        {{{"LC_TIME", "de_DE@euro"}}, "07:05"},
        {{{"LANG", "C"}}, ""},
        {{{"LC_ALL", "C.UTF-8"}}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        // Starts empty, so a case holds just the variables it lists and none of the machine's own.
        QProcessEnvironment environment;
        QString described;
        for (const auto &[name, value] : c.environment) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            described += QString::fromLatin1(name) + u'=' + QString::fromLatin1(value) + u' ';
        }
        const QString shown = HistoryTimeFormat(environment).format(morning);
        if (*c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << described.toStdString();
        }
        EXPECT_TRUE(shown.contains(u"7:05")) << described.toStdString() << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"42")) << "no seconds: " << described.toStdString() << shown.toStdString();
    }
}

} // namespace
