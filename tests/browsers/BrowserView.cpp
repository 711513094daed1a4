/*
 * Drives the app's window for the browser tests: it taps tab chips, finds the active tab's list,
 * reads its rows and rings, and reports playback through the fake player. Most row helpers go
 * through list(), which looks the view up again on each call, so they follow a change of tab. The
 * free functions at the end build stations and pictures and search grabs for a colour.
 */
#include "BrowserView.h"

#include <QAbstractItemModelTester>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace browsertest {

using testsupport::waitFor;

void BrowserView::parkPointer()
{
    // Offscreen, a new cursor position is a mouse move into whatever window lies there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // bottomRight() is the last pixel inside the screen, x 1279 on a screen 1280 wide that starts
    // at 0.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, screen->geometry().bottomRight());
}

QList<RadioStation> BrowserView::defaultLibrary()
{
    return {station(QStringLiteral("Loopback A")), station(QStringLiteral("Loopback B"))};
}

// Pop-ups are closed first because one left open lies over the window and could take the click. A
// failed assertion here ends only this helper, and the calling test runs on.
void BrowserView::tap(BrowserTab tab, PopUp popUp)
{
    QQuickItem *target = chip(tab);
    ASSERT_NE(target, nullptr) << int(tab);
    closePopUps();
    QQuickItem *strip = item(QStringLiteral("tabStrip"));
    if (strip) {
        // An untyped parameter of a QML function is a QVariant to invokeMethod, so the chip is
        // wrapped as a QObject pointer.
        QMetaObject::invokeMethod(strip, "reveal", Q_ARG(QVariant, QVariant::fromValue<QObject *>(target)));
    }
    viewtest::click(target);
    if (popUp == PopUp::close)
        closePopUps();
}

void BrowserView::closePopUps()
{
    // What the listener does by waiting the pop-up out or clicking it away; the pop-up's own tests cover that.
    for (const char *popup : {"showingOiPopup", "showingDubPopup"})
        mainView()->setProperty(popup, false);
}

QQuickItem *BrowserView::list()
{
    QQuickItem *content = item(QStringLiteral("tabContent"));
    QQuickItem *shown = content ? content->property("item").value<QQuickItem *>() : nullptr;
    auto *model = shown ? shown->property("model").value<QAbstractItemModel *>() : nullptr;
    // The tester is a child of the model, so later calls find it and add no second one, and it is
    // deleted along with the model.
    if (model && !model->findChild<QAbstractItemModelTester *>()) {
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
    }
    return shown;
}

// Several passes are made because handling one event can post another. Waiting for the polish
// afterwards lets the list lay out its rows from the refreshed model.
void BrowserView::settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (QQuickItem *shown = list())
        QQuickTest::qWaitForPolish(shown);
}

QQuickItem *BrowserView::row(int index)
{
    QQuickItem *shown = list();
    if (!shown)
        return nullptr;
    // A ListView creates delegates only near its visible part, so itemAtIndex can give null for a
    // distant row until the view has moved there and been polished.
    QMetaObject::invokeMethod(shown, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* ListView.Contain */));
    QQuickTest::qWaitForPolish(shown);
    QQuickItem *found = nullptr;
    QMetaObject::invokeMethod(shown, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
    return found;
}

// The limit of 40 Tabs ends the search when focus never reaches the rows.
bool BrowserView::tabIntoList()
{
    for (int i = 0; i < 40; ++i) {
        viewtest::keyClick(window(), Qt::Key_Tab);
        if (list() && list()->property("rowsFocused").toBool())
            return true;
    }
    return false;
}

QList<int> BrowserView::ringedRows()
{
    QList<int> rows;
    QQuickItem *shown = list();
    if (!shown)
        return rows;
    QQuickItem *content = shown->property("contentItem").value<QQuickItem *>();
    // The content item can also hold children that are no rows, which have no ring, and hidden
    // delegates; both are skipped. Child order need not be index order.
    for (QQuickItem *item : content->childItems()) {
        QQuickItem *ring = inRow(item, QStringLiteral("rowFocusRing"));
        if (viewtest::isShown(item) && ring && viewtest::isShown(ring))
            rows.append(item->property("index").toInt());
    }
    return rows;
}

void BrowserView::expectTheKeysRingTheRows()
{
    ASSERT_TRUE(viewtest::activate(window()));
    EXPECT_TRUE(ringedRows().isEmpty()) << "no ring without the focus";
    ASSERT_TRUE(tabIntoList());
    EXPECT_EQ(ringedRows(), QList<int> {0});
    viewtest::keyClick(window(), Qt::Key_Down);
    EXPECT_EQ(ringedRows(), QList<int> {1});
}

// Reads the model, not the delegates, so rows outside the view are included.
QStringList BrowserView::rowNames()
{
    QStringList names;
    QQuickItem *shown = list();
    if (!shown)
        return names;
    auto *model = shown->property("model").value<QAbstractItemModel *>();
    if (!model)
        return names;
    const QHash<int, QByteArray> roles = model->roleNames();
    // A reverse lookup from role name to number: "name" if the model has it, otherwise "title".
    const int role = roles.key("name", roles.key("title"));
    for (int i = 0; i < model->rowCount(); ++i)
        names.append(model->data(model->index(i, 0), role).toString());
    return names;
}

// Searches depth first through the visual children, starting with the row itself, and returns the
// first match.
QQuickItem *BrowserView::inRow(QQuickItem *row, const QString &name)
{
    if (!row)
        return nullptr;
    if (row->objectName() == name)
        return row;
    for (QQuickItem *child : row->childItems()) {
        if (QQuickItem *found = inRow(child, name))
            return found;
    }
    return nullptr;
}

// Playback must already have been asked for, or no player appears and the first wait fails. The
// second wait lets the report reach the store.
void BrowserView::reportPlaying()
{
    ASSERT_TRUE(waitFor([&] { return player() != nullptr; }));
    player()->reportTimeControl(SystemStreamPlayer::TimeControl::Playing);
    ASSERT_TRUE(waitFor([&] { return store().state().kind == RadioPlaybackState::Kind::playing; }));
}

RadioStation station(const QString &name, const QString &codec, qint64 bitrate, bool favorite)
{
    // The file name comes from the station's name: "Loopback A" gives loopbacka.ogg. Names that
    // differ only in case or spaces share an address.
    RadioStation s = statefiles::station(
        name, QStringLiteral("http://127.0.0.1:1/") + name.toLower().remove(u' ') + QStringLiteral(".ogg"), favorite);
    s.codec = codec;
    s.bitrate = bitrate;
    return s;
}

viewtest::WorldOptions withStations(const QList<RadioStation> &stations)
{
    viewtest::WorldOptions options;
    options.stations = stations;
    return options;
}

QByteArray solidPng(const QColor &color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool anyPixelNear(const QImage &shot, QRectF rect, const QColor &color, int tolerance)
{
    // Samples pixel centres: edges at 10 and 12 give 10.5 and 11.5. An empty rectangle has none,
    // so the answer is false.
    for (qreal y = rect.top() + 0.5; y < rect.bottom(); y += 1) {
        for (qreal x = rect.left() + 0.5; x < rect.right(); x += 1) {
            if (viewtest::near(viewtest::pixelAt(shot, QPointF(x, y)), color, tolerance))
                return true;
        }
    }
    return false;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace browsertest
