#pragma once

#include "support/DirectoryFixture.h"
#include "support/PlaybackWorld.h"
#include "support/StateFiles.h"
#include "support/TestHttpServer.h"
#include "support/views/ViewWorld.h"

#include "browsers/BrowserTab.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <functional>
#include <memory>

namespace browsertest {

// The real app on temporary folders with the browser in its main window, a loopback directory, a loopback logo
// host and fake system players (stations with an Ogg address play there and report what the test says).
class BrowserView
{
public:
    // Sets what the app starts with once the loopback hosts run (a library naming the logo host's pictures).
    using Prepare = std::function<void(BrowserView &view, viewtest::WorldOptions &options)>;

    explicit BrowserView(viewtest::WorldOptions options = {}, QSize size = QSize(920, 820))
        : BrowserView([options](BrowserView &, viewtest::WorldOptions &start) { start = options; }, size)
    {
    }

    explicit BrowserView(const Prepare &prepare, QSize size = QSize(920, 820))
    {
        parkPointer();
        viewtest::WorldOptions options;
        prepare(*this, options);
        if (!options.stations)
            options.stations = defaultLibrary();
        RadioStore::Environment environment = playback.environment();
        environment.directoryURLs = {testsupport::baseOf(directory)};
        if (!catalogueURL.isEmpty())
            environment.catalogueURL = catalogueURL;
        if (!linksURL.isEmpty())
            environment.linksURL = linksURL;
        m_world = std::make_unique<viewtest::ViewWorld>(environment, std::move(options));
        m_world->resize(size);
    }

    ~BrowserView()
    {
        m_world.reset();
        playback.settle();
    }

    viewtest::ViewWorld &world() { return *m_world; }
    RadioStore &store() { return m_world->store(); }
    QQuickWindow *window() { return m_world->window(); }
    QQuickItem *mainView() { return m_world->mainView(); }
    QQuickItem *item(const QString &name) { return m_world->item(name); }
    QQuickItem *browser() { return item(QStringLiteral("stationBrowser")); }

    BrowserTab activeTab() { return BrowserTab(mainView()->property("activeTab").toInt()); }
    QQuickItem *chip(BrowserTab tab) { return item(QStringLiteral("tabChip_%1").arg(int(tab))); }
    // Taps the chip of a tab (scrolling the strip to it first when it lies outside). The Oi! and Dub! chips show a
    // pop-up over the window; it is closed again unless the test keeps it, and closed before any next tap.
    enum class PopUp { close, keep };
    void tap(BrowserTab tab, PopUp popUp = PopUp::close);
    void closePopUps();
    // The list the active tab shows (its content), once it stands. Its model runs under QAbstractItemModelTester
    // from then on: a fault in what it announces ends the test.
    QQuickItem *list();
    // The list's row delegate for a model row, scrolled into view first.
    QQuickItem *row(int index);
    int rowCount() { return list() ? list()->property("count").toInt() : 0; }
    // The texts of the rows the list shows, in order ("name" roles for stations, "title" for history).
    QStringList rowNames();
    QQuickItem *inRow(QQuickItem *row, const QString &name);
    // Tabs until the keys move the list's rows (not a field in its header); false when that never comes.
    bool tabIntoList();
    // The rows whose keyboard ring shows, by model index.
    QList<int> ringedRows();
    // In an active window, from outside the list: no ring; Tab into the list rings the first row, Down the second.
    void expectTheKeysRingTheRows();
    // Waits until the list's model has passed its batched refresh.
    void settle();

    // Sets the playback state through the latest fake system player.
    void reportPlaying();

    testsupport::FakeSystemStreamPlayer *player() { return playback.latest(); }

    testsupport::PlaybackWorld playback;
    testsupport::TestHttpServer directory;
    testsupport::TestHttpServer logos;
    // Set in Prepare: the catalogue (podcast searches, track links) and the link service in place of none.
    QUrl catalogueURL;
    QUrl linksURL;

private:
    // On the test display the real pointer rests in the screen's far corner, outside the window, so it sends no
    // hover of its own.
    static void parkPointer();
    // Two stations that play through the fake system player.
    static QList<RadioStation> defaultLibrary();

    std::unique_ptr<viewtest::ViewWorld> m_world;
};

// A station that plays through the fake system player (an Ogg address on a port nobody listens on).
RadioStation station(
    const QString &name, const QString &codec = QStringLiteral("MP3"), qint64 bitrate = 128, bool favorite = false);

// A library written to Stations.json before the app starts.
viewtest::WorldOptions withStations(const QList<RadioStation> &stations);

// A picture of one colour, encoded as PNG, `side` pixels square.
QByteArray solidPng(const QColor &color, int side = 64);

// Whether some pixel of a scene rectangle of the grab is within `tolerance` of `color` per channel.
bool anyPixelNear(const QImage &shot, QRectF sceneRect, const QColor &color, int tolerance = 3);

// A colour at an opacity.
QColor withAlpha(QColor color, double alpha);

} // namespace browsertest
