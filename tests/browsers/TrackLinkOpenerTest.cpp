#include "LinkPeers.h"

#include "browsers/discovery/TrackLinkOpener.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using browsertest::LinkPeers;
using testsupport::waitFor;

DiscoveredTrack song(const QString &artist, const QString &title)
{
    DiscoveredTrack track;
    track.artist = artist;
    track.title = title;
    track.stationName = QStringLiteral("NRK P3");
    return track;
}

const QString spotifyTrack = QStringLiteral("https://open.spotify.com/track/AbC123");
const QString tidalTrack = QStringLiteral("https://tidal.com/browse/track/123");

class Opener : public ::testing::Test
{
protected:
    // Ends once the song is no longer busy.
    bool lookupEnds(const DiscoveredTrack &track)
    {
        return waitFor([&] { return !opener.isBusy(track.id); }, 20000);
    }

    testsupport::FakeWorkspace desktop;
    LinkPeers peers;
    TrackLinkOpener opener {nullptr};
};

// What a click opens for a service, the desktop's applications, what the catalogue finds and what the link service
// answers. Only the resolver's answer opens: a web link, or a link of the clicked service's own application.
TEST_F(Opener, OpensWhatTheResolverAnswers)
{
    const QString allSchemes = QStringLiteral("spotify music tidal");
    const struct
    {
        const char *title;
        StreamingService service;
        QString handled; // schemes with an application
        QList<std::pair<const char *, QString>> links;
        const char *opened; // nothing for none
    } cases[] = {
        {"Eple", StreamingService::spotify, "spotify", {{"spotify", spotifyTrack}}, "spotify:track:AbC123"},
        {"Sommer", StreamingService::spotify, "", {{"spotify", spotifyTrack}}, "https://open.spotify.com/track/AbC123"},
        {"Ukjent", StreamingService::tidal, "tidal", {}, "tidal://search?q=Sigrid%20Ukjent"},
        {"Vinter", StreamingService::youtubeMusic, allSchemes,
            {{"youtubeMusic", "https://music.youtube.com/watch?v=q"}}, "https://music.youtube.com/watch?v=q"},
        {"Runaway", StreamingService::spotify, "", {{"spotify", "file:///etc/passwd"}},
            "https://open.spotify.com/search/Sigrid%20Runaway"},
        {"   ", StreamingService::spotify, allSchemes, {{"spotify", spotifyTrack}}, nullptr},
    };
    for (const auto &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        desktop.handlers.clear();
        for (const QString &scheme : c.handled.split(u' ', Qt::SkipEmptyParts))
            desktop.handlers.insert(scheme, scheme + QStringLiteral(".desktop"));
        desktop.opened.clear();
        desktop.asked.clear();
        peers.answerLinks(c.links);

        // A blank title counts only without an artist: the search text is then empty.
        const DiscoveredTrack track = song(title.trimmed().isEmpty() ? QString() : QStringLiteral("Sigrid"), title);
        QSignalSpy told(&opener, &TrackLinkOpener::busyChanged);
        ASSERT_TRUE(opener.open(track, c.service)) << c.title;
        ASSERT_TRUE(lookupEnds(track)) << c.title;
        EXPECT_EQ(told.size(), 2) << "busy, then done";
        const QList<QUrl> expected = c.opened ? QList {QUrl(QString::fromUtf8(c.opened))} : QList<QUrl>();
        EXPECT_EQ(desktop.opened, expected) << c.title;
        if (c.service == StreamingService::youtubeMusic) {
            EXPECT_TRUE(desktop.asked.isEmpty()) << "YouTube Music has no application to ask for";
        }
    }
}

// While the link service holds its answer, the song is busy with its service and other songs are not; one lookup
// runs per song at a time, and the end of each lookup is told.
TEST_F(Opener, ASongIsBusyFromTheClickUntilItsLinkIsOpened)
{
    peers.answerLinks({{"tidal", tidalTrack}});
    peers.holdLinks();
    const DiscoveredTrack held = song(QStringLiteral("Röyksopp"), QStringLiteral("Eple"));
    const DiscoveredTrack other = song(QStringLiteral("Sigrid"), QStringLiteral("Strangers"));
    QSignalSpy told(&opener, &TrackLinkOpener::busyChanged);

    ASSERT_TRUE(opener.open(held, StreamingService::tidal));
    EXPECT_EQ(told.size(), 1) << "busy at once";
    ASSERT_TRUE(peers.links.waitForRequests(1, 20000));
    EXPECT_EQ(opener.resolving(held.id), StreamingService::tidal);
    EXPECT_FALSE(opener.isBusy(other.id));
    EXPECT_FALSE(opener.open(held, StreamingService::spotify)) << "the row's other buttons are disabled";
    EXPECT_EQ(opener.resolving(held.id), StreamingService::tidal);

    // Apple Music is answered by the catalogue alone: another song opens while the first one waits.
    ASSERT_TRUE(opener.open(other, QStringLiteral("Apple Music")));
    ASSERT_TRUE(lookupEnds(other));
    EXPECT_EQ(desktop.opened, QList {QUrl(LinkPeers::appleLink)});
    EXPECT_TRUE(opener.isBusy(held.id));

    peers.release();
    ASSERT_TRUE(lookupEnds(held));
    EXPECT_EQ(desktop.opened, (QList {QUrl(LinkPeers::appleLink), QUrl(tidalTrack)}));
    ASSERT_EQ(told.size(), 4);
    EXPECT_EQ(told.at(3).at(0).value<QUuid>(), held.id);
}

// The desktop's answer comes first and the event loop runs meanwhile: the song is busy before anything is asked of
// the catalogue, and the answer decides the link.
TEST_F(Opener, AHeldDesktopAnswerKeepsTheSongBusyAndItsReleaseOpensTheApp)
{
    peers.answerLinks({{"spotify", spotifyTrack}});
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")}};
    desktop.holdAnswers = true;
    const DiscoveredTrack track = song(QStringLiteral("Röyksopp"), QStringLiteral("Eple"));

    ASSERT_TRUE(opener.open(track, StreamingService::spotify));
    testsupport::spin(100);
    EXPECT_EQ(desktop.heldAnswers, 1);
    EXPECT_TRUE(opener.isBusy(track.id));
    EXPECT_EQ(peers.catalogue.requestCount(), 0);

    desktop.releaseAnswers();
    ASSERT_TRUE(lookupEnds(track));
    EXPECT_EQ(desktop.opened, QList {QUrl(QStringLiteral("spotify:track:AbC123"))});
}

// A lookup holds its song by value and the opener weakly: an opener that goes away meanwhile still has the link
// opened.
TEST_F(Opener, ALookupOutlivesItsOpener)
{
    peers.answerLinks({{"spotify", spotifyTrack}});
    desktop.holdAnswers = true;
    auto gone = std::make_unique<TrackLinkOpener>(nullptr);
    ASSERT_TRUE(gone->open(song(QStringLiteral("a-ha"), QStringLiteral("Take On Me")), StreamingService::spotify));
    gone.reset();
    desktop.releaseAnswers();
    EXPECT_TRUE(waitFor([&] { return !desktop.opened.isEmpty(); }, 20000));
    EXPECT_EQ(desktop.opened, QList {QUrl(spotifyTrack)});
}

// QML names a service by its case index or its raw value.
TEST(OpenerServices, ByCaseIndexOrRawValue)
{
    const struct
    {
        QVariant given;
        std::optional<StreamingService> service;
    } cases[] = {
        {0, StreamingService::spotify},
        {1.0, StreamingService::appleMusic},
        {3, StreamingService::youtubeMusic},
        {QStringLiteral("Apple Music"), StreamingService::appleMusic},
        {QStringLiteral("Tidal"), StreamingService::tidal},
        {QVariant::fromValue(StreamingService::tidal), StreamingService::tidal},
        {QStringLiteral("apple music"), std::nullopt},
        {QStringLiteral("Apple"), std::nullopt},
        {QStringLiteral("1"), std::nullopt},
        {4, std::nullopt},
        {-1, std::nullopt},
        {1.5, std::nullopt},
        {true, std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrackLinkOpener::serviceOf(c.given), c.service) << c.given.toString().toStdString();

    testsupport::FakeWorkspace desktop;
    TrackLinkOpener opener {nullptr};
    const DiscoveredTrack track = song(QStringLiteral("a-ha"), QStringLiteral("Take On Me"));
    EXPECT_FALSE(opener.open(track, QVariant(7)));
    EXPECT_FALSE(opener.isBusy(track.id));
}

} // namespace
