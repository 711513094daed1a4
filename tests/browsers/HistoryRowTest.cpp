/*
 * Renders the History tab in a real view and checks its rows by text and by pixel. A history file
 * and a picture served locally are prepared before the app starts; the test then puts a station on
 * air, opens the tab, and compares each row with what its entry should give. Last, it clicks a
 * card and looks for its station in the store.
 */
#include "BrowserView.h"

#include "browsers/StationLogoLoader.h"
#include "engine/HistoryEntry.h"
#include "shell/theme/BrassaTheme.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using browsertest::anyPixelNear;
using browsertest::BrowserView;
using browsertest::withAlpha;
using Response = testsupport::TestHttpServer::Response;
using testsupport::waitFor;
using viewtest::grab;
using viewtest::isShown;
using viewtest::near;
using viewtest::over;
using viewtest::pixel;
using viewtest::sceneRect;

// The expected pixels are mixed from this palette, so they hold only while the view is drawn in
// the same theme.
const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);

// The address is that of the test station of the same name, so an entry for "Jazz FM" points to
// the same stream as the station in the library. The date is fixed and only the time of day
// varies.
HistoryEntry entry(const QString &station, std::optional<QString> artist, std::optional<QString> title, QTime at,
    std::optional<QString> artwork = std::nullopt)
{
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.stationName = station;
    e.streamURL = browsertest::station(station).streamURL;
    e.artist = std::move(artist);
    e.songTitle = std::move(title);
    e.timestamp = QDateTime(QDate(2024, 5, 5), at);
    e.artworkURL = std::move(artwork);
    return e;
}

// Writes History.json where the app is about to read it.
void writeHistory(const QList<HistoryEntry> &entries)
{
    QJsonArray array;
    for (const HistoryEntry &e : entries)
        array.append(e.toJson());
    // The folder is read from the environment at the time of the call, so this must run once the
    // test's own data folder is set. QFile does not create missing folders, hence mkpath.
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillbrassa");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/History.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(array).toJson());
}

// What was heard, who and where, and when: the song over the artist and station, or the station alone; the time of
// day without seconds; the artwork or the play symbol, never a mark of the current station.
TEST(HistoryRowPixels, RowsShowWhatWasHeardAndWhen)
{
    BrowserView view([](BrowserView &v, viewtest::WorldOptions &options) {
        v.logos.route(
            QStringLiteral("/cover.png"), Response::ok(browsertest::solidPng(QColor(30, 200, 60)), "image/png"));
        const QString cover = v.logos.url(QStringLiteral("/cover.png")).toString();
        options.stations = QList<RadioStation> {browsertest::station(QStringLiteral("Jazz FM"))};
        // The cover address is captured by value because the function is stored and can run after
        // the enclosing callback, and its local variable, are gone.
        options.beforeStart = [cover](const QString &) {
            writeHistory({
                entry(
                    QStringLiteral("Jazz FM"), QStringLiteral("Miles"), QStringLiteral("So What"), QTime(7, 5), cover),
                entry(QStringLiteral("Jazz FM"), std::nullopt, QStringLiteral("Blue in Green"), QTime(13, 45, 59)),
                entry(QStringLiteral("Kos FM"), std::nullopt, std::nullopt, QTime(23, 0),
                    QStringLiteral("file:///etc/hostname")),
            });
        };
    });
    // Puts Jazz FM on air and playing, so two of the three rows belong to the current station.
    // That gives the later check for a missing pause mark something to catch.
    RadioStoreTestAccess::onAir(view.store(), view.store().stations().first(), std::nullopt, std::nullopt);
    RadioStoreTestAccess::setState(view.store(), RadioPlaybackState::playing());
    view.tap(BrowserTab::History);
    view.settle();
    // The second entry was heard at 13:45:59 and must show 13:45: seconds are dropped, not rounded
    // up to 13:46.
    const struct
    {
        const char *title;
        const char *subtitle;
        const char *time;
        bool picture;
    } rows[] = {
        {"So What", "Miles · Jazz FM", "07:05", true},
        {"Blue in Green", "Jazz FM", "13:45", false},
        {"Kos FM", "Kos FM", "23:00", false},
    };
    ASSERT_EQ(view.rowCount(), 3);
    ASSERT_TRUE(view.logos.waitForRequests(1));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].title);
        QQuickItem *row = view.row(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(
            view.inRow(row, QStringLiteral("rowTitle"))->property("text").toString(), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(view.inRow(row, QStringLiteral("rowSubtitle"))->property("text").toString(),
            QString::fromUtf8(rows[i].subtitle));
        EXPECT_EQ(
            view.inRow(row, QStringLiteral("rowTime"))->property("text").toString(), QString::fromUtf8(rows[i].time));
        QQuickItem *thumbnail = view.inRow(row, QStringLiteral("rowThumbnail"));
        // A picture still loading would be photographed as a bare tile, so the screenshot waits
        // until the loader has finished, with or without a picture.
        ASSERT_TRUE(waitFor(
            [&] { return thumbnail->property("logoState").toInt() != int(StationLogoLoader::State::Loading); }));
        const QImage shot = grab(view.window());
        // The thumbnail's background, white at 5 percent over the panel colour; it shows through
        // the picture and lies bare around the play symbol.
        const QColor tile = over(withAlpha(Qt::white, 0.05), walnut.panel);
        if (rows[i].picture) {
            // The point is near the left edge, outside the area searched for the symbol below. The
            // cover is drawn at 92 percent, so its green of 200 gives 184 and the tile supplies
            // the remaining 8 percent.
            EXPECT_TRUE(near(pixel(shot, thumbnail, {5, 18}), over(withAlpha(QColor(30, 200, 60), 0.92), tile), 3));
        } else {
            EXPECT_TRUE(near(pixel(shot, thumbnail, {5, 18}), tile, 3));
            EXPECT_EQ(view.inRow(thumbnail, QStringLiteral("thumbnailGlyph"))->property("name").toString(),
                QStringLiteral("play.fill"));
            // Searches the middle only, 10 in from each side, and accepts one matching pixel,
            // since the exact shape of the symbol is not the point.
            EXPECT_TRUE(anyPixelNear(shot, sceneRect(thumbnail).adjusted(10, 10, -10, -10), walnut.secondaryInk, 4))
                << "the play symbol, undimmed";
        }
        EXPECT_FALSE(isShown(view.inRow(thumbnail, QStringLiteral("thumbnailPause"))));
        EXPECT_FALSE(view.inRow(row, QStringLiteral("rowStar"))) << "a history row has no buttons";
    }

    // A click anywhere on the card replays its station.
    viewtest::click(view.row(2), QPointF(view.row(2)->width() - 4, 4));
    // Jazz FM was on air until the click, so the change of station proves that the click near the
    // card's top right corner arrived. Kos FM is not in the library, so it has to be played from
    // the history entry.
    ASSERT_TRUE(view.store().current().has_value());
    EXPECT_EQ(view.store().current()->name, QStringLiteral("Kos FM"));
}

} // namespace
