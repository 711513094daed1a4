#pragma once

#include "support/DirectoryFixture.h"
#include "support/PlaybackWorld.h"
#include "support/StateFiles.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "store/RadioStore.h"

#include <QCoreApplication>
#include <memory>

namespace browsertest {

// The real store on temporary folders, playing into fake system players, with a loopback directory.
struct BrowserWorld
{
    ~BrowserWorld()
    {
        m_store.reset();
        playback.settle();
    }

    void saveLibrary(const QList<RadioStation> &stations)
    {
        statefiles::write(xdg, QStringLiteral("Stations.json"), statefiles::stationsJson(stations));
    }

    // Made on first use, so a test can write the state files first.
    RadioStore &store()
    {
        if (!m_store) {
            RadioStore::Environment environment = playback.environment();
            environment.directoryURLs = {testsupport::baseOf(directory)};
            if (!catalogueURL.isEmpty())
                environment.catalogueURL = catalogueURL;
            m_store = std::make_unique<RadioStore>(environment);
        }
        return *m_store;
    }

    bool loadsEnded()
    {
        return testsupport::waitFor([&] { return !store().searching(); });
    }

    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld playback;
    testsupport::TestHttpServer directory;
    QUrl catalogueURL; // set before first use: the catalogue in place of the scripted one (podcast searches)

private:
    std::unique_ptr<RadioStore> m_store;
};

// A station that plays through the fake system player (an Ogg address on a port nobody listens on).
inline RadioStation station(
    const QString &name, const QString &codec = QStringLiteral("MP3"), qint64 bitrate = 128, bool favorite = false)
{
    RadioStation s = statefiles::station(
        name, QStringLiteral("http://127.0.0.1:1/") + name.toLower() + QStringLiteral(".ogg"), favorite);
    s.codec = codec;
    s.bitrate = bitrate;
    return s;
}

// Lets the models' batched refresh run: it waits for the next turn of the event loop.
inline void nextTurn()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace browsertest
