#include "BrowserView.h"

#include "base/TextUtil.h"
#include "browsers/StationLogoLoader.h"
#include "shell/theme/BrassaTheme.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QGuiApplication>
#include <QWheelEvent>
#include <functional>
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
using viewtest::spin;
using State = RadioPlaybackState;

const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
const QColor red(220, 30, 40);

RadioStation withLogo(const QString &name, const QString &favicon)
{
    RadioStation s = browsertest::station(name);
    s.faviconURL = favicon;
    return s;
}

// The saved library of the row tests, in list order (none is a favourite).
QList<RadioStation> rowLibrary(const testsupport::TestHttpServer &logos)
{
    return {
        withLogo(QStringLiteral("Alfa"), QString()),
        withLogo(QStringLiteral("Bravo"), logos.url(QStringLiteral("/red.png")).toString()),
        withLogo(QStringLiteral("Charlie"), logos.url(QStringLiteral("/missing.png")).toString()),
        withLogo(QStringLiteral("Delta"), QStringLiteral("file:///etc/hostname")),
        withLogo(QStringLiteral("Echo"), QStringLiteral("data:image/png;base64,iVBORw0KGgo=")),
        withLogo(QStringLiteral("Foxtrot"), QStringLiteral("qrc:/Quillbrassa/Shell/org.quillbrassa.Quillbrassa.svg")),
    };
}

// A browser showing the row library (at a height that shows every row) with the logo host answering /red.png.
struct RowWorld
{
    BrowserView view {[](BrowserView &v, viewtest::WorldOptions &options) {
                          v.logos.route(
                              QStringLiteral("/red.png"), Response::ok(browsertest::solidPng(red), "image/png"));
                          options.stations = rowLibrary(v.logos);
                      },
        QSize(920, 1200)};

    RadioStation saved(const QString &name)
    {
        for (const RadioStation &s : view.store().stations()) {
            if (s.name == name)
                return s;
        }
        return {};
    }

    QQuickItem *rowOf(const QString &name)
    {
        const int index = int(view.rowNames().indexOf(name));
        return index >= 0 ? view.row(index) : nullptr;
    }

    void show(const QString &name, std::optional<State> state)
    {
        RadioStore &store = view.store();
        if (state) {
            RadioStoreTestAccess::onAir(store, saved(name), std::nullopt, std::nullopt);
            RadioStoreTestAccess::setState(store, *state);
        } else {
            RadioStoreTestAccess::onAir(store, saved(QStringLiteral("Golf")), std::nullopt, std::nullopt);
            RadioStoreTestAccess::setState(store, State::idle());
        }
        view.settle();
    }
};

QColor tile(bool current)
{
    return current ? over(withAlpha(walnut.accent, 0.18), walnut.panel)
                   : over(withAlpha(Qt::white, 0.05), walnut.panel);
}

// The thumbnail and the row in each of their looks: the tile, the picture or its symbol and how dimmed it is, the
// overlay, the live badge, the name's colour and the current station's border.
TEST(StationRowPixels, ThumbnailAndRowShowTheStationsState)
{
    struct Case
    {
        const char *what;
        const char *station;
        std::optional<State> state; // current in this state; none: another station is current
        bool picture; // the red logo, else the symbol
        double opacity; // of the picture or the symbol
        const char *overlay; // "spinner", "pause" or ""
    };
    const Case cases[] = {
        {"no logo, not current", "Alfa", std::nullopt, false, 1, ""},
        {"no logo, current and idle", "Alfa", State::idle(), false, 1, ""},
        {"logo, not current", "Bravo", std::nullopt, true, 0.92, ""},
        {"logo, connecting", "Bravo", State::connecting(), true, 0.45, "spinner"},
        {"logo, reconnecting", "Bravo", State::reconnecting(2), true, 0.45, "spinner"},
        {"logo, playing", "Bravo", State::playing(), true, 0.45, "pause"},
        {"logo, paused", "Bravo", State::paused(), true, 0.92, ""},
        {"a logo that fails is its symbol, dimmed", "Charlie", std::nullopt, false, 0.92, ""},
        {"a file: favicon is never read", "Delta", std::nullopt, false, 1, ""},
        {"a data: favicon is never read", "Echo", std::nullopt, false, 1, ""},
        {"a qrc: favicon is never read", "Foxtrot", std::nullopt, false, 1, ""},
    };
    RowWorld world;
    world.view.store().add(browsertest::station(QStringLiteral("Golf")));
    ASSERT_TRUE(world.view.logos.waitForRequests(2));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world.show(QString::fromLatin1(c.station), c.state);
        QQuickItem *row = world.rowOf(QString::fromLatin1(c.station));
        ASSERT_NE(row, nullptr);
        QQuickItem *thumbnail = world.view.inRow(row, QStringLiteral("rowThumbnail"));
        const bool current = c.state.has_value();
        ASSERT_TRUE(waitFor([&] {
            const int state = thumbnail->property("logoState").toInt();
            return c.picture ? state == int(StationLogoLoader::State::Ready)
                             : state != int(StationLogoLoader::State::Loading);
        }));
        const QImage shot = grab(world.view.window());

        const QColor picture = c.picture ? over(withAlpha(red, c.opacity), tile(current)) : tile(current);
        EXPECT_TRUE(near(pixel(shot, thumbnail, {5, 18}), picture, 3))
            << pixel(shot, thumbnail, {5, 18}).name().toStdString();
        const QRectF middle = sceneRect(thumbnail).adjusted(10, 10, -10, -10);
        if (!c.picture) {
            const QColor ink = current ? walnut.accent : walnut.secondaryInk;
            EXPECT_TRUE(anyPixelNear(shot, middle, over(withAlpha(ink, c.opacity), tile(current)), 4)) << "the symbol";
            EXPECT_EQ(world.view.inRow(thumbnail, QStringLiteral("thumbnailGlyph"))->property("name").toString(),
                current ? QStringLiteral("radio") : QStringLiteral("play.fill"));
        }
        EXPECT_EQ(isShown(world.view.inRow(thumbnail, QStringLiteral("thumbnailSpinner"))),
            QByteArray(c.overlay) == "spinner");
        QQuickItem *pause = world.view.inRow(thumbnail, QStringLiteral("thumbnailPause"));
        EXPECT_EQ(isShown(pause), QByteArray(c.overlay) == "pause");
        if (isShown(pause)) {
            EXPECT_TRUE(anyPixelNear(shot, sceneRect(pause), Qt::white, 40)) << "the white pause glyph";
            // Its shadow darkens the dimmed picture around the bars.
            bool darker = false;
            const QRectF ring = sceneRect(pause).adjusted(-3, -3, 3, 3);
            for (qreal y = ring.top(); y < ring.bottom(); ++y) {
                for (qreal x = ring.left(); x < ring.right(); ++x)
                    darker = darker || viewtest::pixelAt(shot, {x, y}).red() < picture.red() - 25;
            }
            EXPECT_TRUE(darker) << "the shadow";
        }
        EXPECT_EQ(isShown(world.view.inRow(row, QStringLiteral("rowLive"))),
            current && c.state->kind == State::Kind::playing);
        QQuickItem *name = world.view.inRow(row, QStringLiteral("rowName"));
        EXPECT_TRUE(anyPixelNear(shot, sceneRect(name), current ? walnut.accent : walnut.primaryInk, 8)) << "the name";
        // The current station's border is the accent at half opacity over the card's edge (the rows lie below
        // the glow, on the plain canvas).
        const QColor edge = over(walnut.edge, walnut.canvasBackground);
        const QColor border = pixel(shot, row, {0.5, 26});
        if (current) {
            EXPECT_TRUE(near(border, over(withAlpha(walnut.accent, 0.5), edge), 5)) << border.name().toStdString();
        } else {
            EXPECT_TRUE(near(border, edge, 3)) << border.name().toStdString();
        }
    }
    // Only the two web addresses were asked for.
    for (const auto &request : world.view.logos.requests()) {
        EXPECT_TRUE(request.path == u"/red.png" || request.path == u"/missing.png") << request.path.toStdString();
    }
}

StationHealthRecord health(HealthStatus status, std::optional<qint64> latency = std::nullopt)
{
    StationHealthRecord record;
    record.status = status;
    record.latencyMs = latency;
    record.checksTotal = status == HealthStatus::unknown ? 0 : 4;
    record.checksSucceeded = status == HealthStatus::offline ? 1 : 3;
    return record;
}

// The marks beside the name and under it, and the buttons, for the station and its health record.
TEST(StationRowLooks, MarksFollowTheStationAndItsHealth)
{
    struct Case
    {
        const char *name;
        QString codec;
        qint64 bitrate;
        bool backup;
        StationHealthRecord health;
        bool lossless;
        QColor dot; // invalid: no dot
        QString latency; // empty: none shown
        QString badge; // empty: none shown
    };
    const QColor green = QColor::fromRgbF(0.26f, 0.90f, 0.48f);
    const QList<Case> cases = {
        {"flac in lower case", QStringLiteral("flac"), 0, false, health(HealthStatus::unknown), true, {}, {},
            QStringLiteral("FLAC")},
        {"ALAC is not lossless here", QStringLiteral("ALAC"), 256, false, health(HealthStatus::checking), false,
            walnut.accent, {}, QStringLiteral("ALAC · 256k")},
        {"online with a latency and backups", QStringLiteral("MP3"), 128, true, health(HealthStatus::online, 240),
            false, green, QStringLiteral("· 240 ms"), QStringLiteral("MP3 · 128k")},
        {"online without a latency", QStringLiteral("AAC"), 64, false, health(HealthStatus::online), false, green, {},
            QStringLiteral("AAC · 64k")},
        {"slow", QStringLiteral("MP3"), 0, false, health(HealthStatus::slow, 1800), false, QColor(0xFF, 0x9F, 0x0A),
            QStringLiteral("· 1800 ms"), QStringLiteral("MP3")},
        {"offline keeps its latency to itself", QString(), 0, false, health(HealthStatus::offline, 90), false,
            QColor(0xFF, 0x45, 0x3A), {}, {}},
    };
    QList<RadioStation> library;
    RadioStore::HealthRecords records;
    for (const Case &c : cases) {
        RadioStation s = browsertest::station(QString::fromLatin1(c.name), c.codec, c.bitrate);
        if (c.backup)
            s.fallbackURLs = {QStringLiteral("http://127.0.0.1:1/backup.mp3")};
        records.insert(text::stationKey(s.streamURL), c.health);
        library.append(s);
    }
    BrowserView view(browsertest::withStations(library), QSize(920, 1200));
    RadioStoreTestAccess::setHealthRecords(view.store(), records);
    view.settle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem *row = view.row(int(view.rowNames().indexOf(QString::fromLatin1(c.name))));
        ASSERT_NE(row, nullptr);
        const QImage shot = grab(view.window());
        EXPECT_EQ(isShown(view.inRow(row, QStringLiteral("rowLossless"))), c.lossless);
        QQuickItem *dot = view.inRow(row, QStringLiteral("rowHealthDot"));
        EXPECT_EQ(isShown(dot), c.dot.isValid());
        if (c.dot.isValid()) {
            EXPECT_TRUE(anyPixelNear(shot, sceneRect(dot), c.dot, 6))
                << pixel(shot, dot, {3.5, 3.5}).name().toStdString();
            EXPECT_EQ(dot->property("Accessible.name"), QVariant());
        }
        QQuickItem *latency = view.inRow(row, QStringLiteral("rowLatency"));
        EXPECT_EQ(isShown(latency), !c.latency.isEmpty());
        if (!c.latency.isEmpty()) {
            EXPECT_EQ(latency->property("text").toString(), c.latency);
        }
        QQuickItem *backup = view.inRow(row, QStringLiteral("rowBackup"));
        EXPECT_EQ(isShown(backup), c.backup);
        if (c.backup && isShown(latency)) {
            EXPECT_GT(sceneRect(backup).left(), sceneRect(latency).right()) << "the latency, then the backup mark";
        }
        QQuickItem *badge = view.inRow(row, QStringLiteral("rowFormatBadge"));
        EXPECT_EQ(isShown(badge), !c.badge.isEmpty());
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(badge->property("text").toString(), c.badge);
        }
        // The saved tab's buttons: the star, then the trash.
        QQuickItem *star = view.inRow(row, QStringLiteral("rowStar"));
        QQuickItem *save = view.inRow(row, QStringLiteral("rowSave"));
        EXPECT_TRUE(isShown(star));
        EXPECT_EQ(save->property("symbol").toString(), QStringLiteral("trash"));
        EXPECT_EQ(save->property("helpText").toString(), QStringLiteral("Fjern kanal"));
        EXPECT_EQ(sceneRect(save).size(), QSizeF(28, 28));
        EXPECT_NEAR(sceneRect(save).left() - sceneRect(star).right(), 12, 0.01);
        EXPECT_NEAR(sceneRect(row).right() - sceneRect(save).right(), 12, 0.01);
        if (isShown(badge)) {
            EXPECT_NEAR(sceneRect(star).left() - sceneRect(badge).right(), 12, 0.01);
        }
    }
}

// A long name and subtitle keep to one line each; what does not fit ends in an ellipsis before the marks.
TEST(StationRowLooks, LongTextsKeepToOneLine)
{
    RadioStation s = browsertest::station(QStringLiteral("A name long enough to run into the buttons of the row if it "
                                                         "were not cut short at the end of its place, and more"),
        QStringLiteral("FLAC"), 1411);
    s.country = QStringLiteral("Norway");
    s.tags = QStringLiteral("jazz, rock, pop, folk, blues, soul, funk, disco, house, techno, ambient, drone, noise, "
                            "punk, ska, reggae, dub, rocksteady, calypso, samba, bossa nova, tango, fado");
    BrowserView view(browsertest::withStations({s}));
    QQuickItem *row = view.row(0);
    ASSERT_NE(row, nullptr);
    for (const char *name : {"rowName", "rowSubtitle"}) {
        QQuickItem *text = view.inRow(row, QString::fromLatin1(name));
        EXPECT_TRUE(text->property("truncated").toBool()) << name;
        EXPECT_EQ(text->property("lineCount").toInt(), 1) << name;
    }
    EXPECT_LT(sceneRect(view.inRow(row, QStringLiteral("rowLossless"))).right(),
        sceneRect(view.inRow(row, QStringLiteral("rowFormatBadge"))).left() - 32 + 0.01);
}

QColor cardFill(const QImage &shot, QQuickItem *row)
{
    return pixel(shot, row, {4, row->height() / 2});
}

void wheel(QQuickWindow *window, QPointF at, int steps)
{
    for (int i = 0; i < steps; ++i) {
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // Flickable ignores a wheel event that is not later than the one before.
        static quint64 timestamp = 1000;
        timestamp += 100;
        event.setTimestamp(timestamp);
        QGuiApplication::sendEvent(window, &event);
        spin(60);
    }
}

// The row under the pointer is lit, also while the list scrolls under a pointer that does not move, and also
// while the pointer rests on one of its buttons; nothing else is.
TEST(StationRowPixels, TheHoverFillFollowsThePointerAndItsButtonsKeepItLit)
{
    QList<RadioStation> library;
    for (int i = 0; i < 40; ++i)
        library.append(browsertest::station(QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0'))));
    BrowserView view(browsertest::withStations(library));
    QQuickItem *list = view.list();
    ASSERT_NE(list, nullptr);
    const auto lit = [&] {
        QList<int> rows;
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (item->isVisible() && item->property("hover").toBool())
                rows.append(item->property("index").toInt());
        }
        return rows;
    };

    QQuickItem *second = view.row(1);
    viewtest::hover(second, QPointF(4, 26));
    ASSERT_TRUE(waitFor([&] { return lit() == QList<int> {1}; })) << ::testing::PrintToString(lit());
    QImage shot = grab(view.window());
    EXPECT_TRUE(near(cardFill(shot, second), walnut.hoverPanel, 2));
    EXPECT_TRUE(near(cardFill(shot, view.row(2)), walnut.panel, 2));

    viewtest::hover(view.inRow(second, QStringLiteral("rowStar")));
    EXPECT_TRUE(waitFor([&] { return second->property("hover").toBool(); }));
    spin(50);
    EXPECT_EQ(lit(), QList<int> {1}) << "the star keeps its row lit";
    EXPECT_TRUE(near(cardFill(grab(view.window()), second), walnut.hoverPanel, 2));
    viewtest::hover(view.inRow(second, QStringLiteral("rowSave")));
    spin(50);
    EXPECT_EQ(lit(), QList<int> {1});

    // The wheel moves the rows under the still pointer by several rows. On the test display (the OpenGL run) the row
    // that came under the pointer was not always lit under heavy parallel load, for a cause in that display's event
    // delivery we have not pinned down; hover delivery does not depend on the renderer, so this part runs offscreen.
    if (qgetenv("QB_TEST_RENDERER") == "opengl")
        return;
    const QPointF pointer = viewtest::scenePoint(second, QPointF(4, 26));
    viewtest::hover(second, QPointF(4, 26));
    const qreal before = list->property("contentY").toReal();
    wheel(view.window(), pointer, 4);
    ASSERT_TRUE(waitFor([&] { return list->property("contentY").toReal() > before + 120; }))
        << list->property("contentY").toReal() - before;
    ASSERT_TRUE(waitFor([&] { return !list->property("moving").toBool(); }));
    QQuickItem *under = nullptr;
    // No grab while waiting: a grab synchronises the scene without sending the frame's hover, and so takes from the
    // next frame the moved items that make it send one.
    ASSERT_TRUE(waitFor([&] {
        const QPointF local = list->mapFromScene(pointer);
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, local.x()),
            Q_ARG(qreal, local.y() + list->property("contentY").toReal()));
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, under), Q_ARG(int, index));
        return under && index > 1 && lit() == QList<int> {index};
    })) << "lit: "
        << lit().size();
    shot = grab(view.window());
    EXPECT_TRUE(near(viewtest::pixelAt(shot, pointer), walnut.hoverPanel, 2));
}

} // namespace
