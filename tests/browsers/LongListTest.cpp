/*
 * Puts station libraries of different lengths into a browser view and checks what scrolling, a
 * health sweep and shared logos do to the rows on screen. The sweep test compares snapshots of the
 * visible rows, each with its delegate and position, before, during and after the work. The logo
 * tests count requests and open connections at the view's own logo server. The setup callback
 * given to the view fills the library and prepares that server.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace {

using browsertest::BrowserView;
using Request = testsupport::TestHttpServer::Request;
using Response = testsupport::TestHttpServer::Response;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using viewtest::isShown;
using viewtest::sceneRect;
using viewtest::spin;

// Equality compares the delegate's address and the exact position, so a row rebuilt in the same
// place still counts as changed. The pointer is borrowed from the scene.
struct Placed
{
    QQuickItem *delegate;
    qreal y;
    bool operator==(const Placed &) const = default;
};

// The rows in sight: model row → its delegate and where it stands.
std::map<int, Placed> inSight(BrowserView &view)
{
    std::map<int, Placed> rows;
    QQuickItem *list = view.list();
    const QRectF shown = sceneRect(list);
    // The list's content item can hold other children than rows, which is why a child also needs a
    // "name" property to be counted below.
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        const QRectF at = sceneRect(item);
        // A row cut off by an edge still counts, but one that merely touches it does not, because
        // both comparisons are strict.
        if (item->isVisible() && at.bottom() > shown.top() && at.top() < shown.bottom()
            && item->property("name").isValid())
            rows[item->property("index").toInt()] = {item, at.top()};
    }
    return rows;
}

// Scrolled deep into 10,000 saved stations, the rows in sight and the one under the pointer keep their place and
// their delegate while a sweep probes every station; only their health marks change.
TEST(LongList, RowsInSightAndTheHoveredRowKeepPlaceAndDelegateThroughAHealthSweep)
{
    constexpr int stationCount = 10'000;
    std::vector<std::unique_ptr<TestHttpServer>> hosts;
    for (int i = 0; i < 8; ++i) {
        hosts.push_back(std::make_unique<TestHttpServer>());
        hosts.back()->setHandler([](const Request &request) {
            // Numbers ending in 7 get a 404, so 1,000 of the 10,000 stations answer differently
            // from the rest. Station 17, for example, asks host 1 for /live/17.
            return request.path.endsWith(u"7") ? Response::status(404) : Response::ok("");
        });
    }
    BrowserView view([&](BrowserView &, viewtest::WorldOptions &options) {
        QList<RadioStation> library;
        for (int i = 0; i < stationCount; ++i) {
            // Padding to five digits makes the order of the names the same as the order of the
            // numbers, so row 5000 can be expected to show "Station 05000".
            RadioStation s = statefiles::station(QStringLiteral("Station %1").arg(i, 5, 10, QLatin1Char('0')),
                hosts[std::size_t(i % 8)]->url(QStringLiteral("/live/%1").arg(i)).toString());
            // The .invalid domain is reserved and does not resolve, so a backup address cannot
            // stand in for a host that answered 404.
            s.fallbackURLs = {QStringLiteral("https://backup.invalid/%1").arg(i)};
            library.append(s);
        }
        options.stations = library;
    });
    ASSERT_EQ(view.rowCount(), stationCount);
    QQuickItem *list = view.list();
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 5000), Q_ARG(int, 0 /* ListView.Beginning */));
    view.settle();
    const std::map<int, Placed> before = inSight(view);
    // The second visible row is taken as the hovered one below, so the map must hold more than one
    // entry.
    ASSERT_GE(before.size(), 3u);
    ASSERT_EQ(before.begin()->first, 5000);
    QQuickItem *hovered = std::next(before.begin())->second.delegate;
    viewtest::hover(hovered, QPointF(4, 20));
    ASSERT_TRUE(waitFor([&] { return hovered->property("hover").toBool(); }));

    auto *model = list->property("model").value<QAbstractItemModel *>();
    // The spies start after the scroll and before the sweep, so their counts cover the sweep
    // alone.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    view.store().checkAllStationHealth();
    int samples = 0;
    while (view.store().checkingHealth()) {
        spin(100);
        viewtest::grab(view.window());
        ASSERT_EQ(inSight(view), before) << "after " << samples << " samples";
        ++samples;
        // 1,800 samples with 100 ms of waiting each make 180 seconds; the time spent grabbing the
        // window comes on top.
        ASSERT_LT(samples, 1800) << "the sweep ends within three minutes";
    }
    view.settle();
    EXPECT_EQ(inSight(view), before);
    EXPECT_TRUE(hovered->property("hover").toBool());
    // Changes of row data are not counted here, since the sweep may update rows. Only signals that
    // add, drop, move or reset rows must stay at zero.
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + moved.count(), 0);
    for (const auto &[index, placed] : before) {
        EXPECT_TRUE(isShown(view.inRow(placed.delegate, QStringLiteral("rowHealthDot")))) << index;
        EXPECT_EQ(placed.delegate->property("name").toString(),
            QStringLiteral("Station %1").arg(index, 5, 10, QLatin1Char('0')));
    }
}

// Thumbnails whose rows scroll out of the list let their transfers go: the connections close.
TEST(LongList, ALogoTransferClosesWhenItsRowsScrollAway)
{
    BrowserView view([](BrowserView &v, viewtest::WorldOptions &options) {
        v.logos.setHandler([](const Request &) {
            Response silent;
            // A transfer that got its answer would finish by itself. Left unanswered, it stays
            // open until something lets it go, which is what the connection count has to show.
            silent.neverAnswer = true;
            return silent;
        });
        QList<RadioStation> library;
        for (int i = 0; i < 60; ++i) {
            RadioStation s = browsertest::station(QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0')));
            // Only the first four of sixty stations have a logo, so scrolling to the end leaves
            // none of them in sight and brings in no new request.
            if (i < 4)
                s.faviconURL = v.logos.url(QStringLiteral("/logo%1.png").arg(i)).toString();
            library.append(s);
        }
        options.stations = library;
    });
    ASSERT_TRUE(view.logos.waitForRequests(4));
    EXPECT_EQ(view.logos.openConnections(), 4);
    QMetaObject::invokeMethod(view.list(), "positionViewAtEnd");
    view.settle();
    EXPECT_TRUE(view.logos.waitForNoConnections()) << view.logos.openConnections() << " still open";
    EXPECT_EQ(view.logos.requestCount(), 4);
}

// Eleven rows showing one logo ask for it once.
TEST(LongList, ElevenRowsOfOneLogoShareOneRequest)
{
    BrowserView view(
        [](BrowserView &v, viewtest::WorldOptions &options) {
            v.logos.route(
                QStringLiteral("/shared.png"), Response::ok(browsertest::solidPng(QColor(40, 90, 200)), "image/png"));
            QList<RadioStation> library;
            for (int i = 0; i < 11; ++i) {
                RadioStation s = browsertest::station(QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0')));
                s.faviconURL = v.logos.url(QStringLiteral("/shared.png")).toString();
                library.append(s);
            }
            options.stations = library;
        },
        QSize(920, 1200));
    ASSERT_TRUE(waitFor([&] {
        const std::map<int, Placed> rows = inSight(view);
        for (const auto &[index, placed] : rows) {
            QQuickItem *thumbnail = view.inRow(placed.delegate, QStringLiteral("rowThumbnail"));
            if (thumbnail->property("logoState").toInt() != 2 /* Ready */)
                return false;
        }
        // With no rows in sight the loop above finds nothing to reject, so the minimum of five
        // keeps an empty list from passing as ready.
        return rows.size() >= 5;
    }));
    QMetaObject::invokeMethod(view.list(), "positionViewAtEnd");
    view.settle();
    // Gives a second request, set off by the rows just scrolled in, time to reach the server
    // before the count is read.
    spin(200);
    EXPECT_EQ(view.logos.requestCount(), 1);
}

} // namespace
