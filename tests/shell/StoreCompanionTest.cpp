/*
 * Checks the layer that makes the store's optional values readable from QML as a flag and a value.
 * A test changes the store, either through its own setters or through RadioStoreTestAccess for
 * state without one, and then reads the companion, whose values must follow at once. Commands run
 * the other way, from the companion into the store. The last test does the same from a loaded
 * view, where bindings take the place of direct calls.
 */
#include "shell/store/StoreCompanion.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"
#include "support/views/ViewWorld.h"

#include "services/ConciergeParser.h"

#include <QQuickImageProvider>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A store that reaches nothing: every service address leads to a closed loopback port and no clock runs.
RadioStore::Environment quietEnvironment()
{
    RadioStore::Environment environment;
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:9"));
    environment.directoryURLs = {nowhere};
    environment.catalogueURL = nowhere;
    environment.linksURL = nowhere;
    environment.clock.tickInterval = std::chrono::milliseconds(0);
    return environment;
}

class StoreCompanionTest : public ::testing::Test
{
protected:
    // The order of these members matters: the private folders must be in place before the store is
    // built, and the store before the companion that is given it. They are destroyed in reverse,
    // so the companion goes first.
    testsupport::TempXdg xdg;
    RadioStore store {quietEnvironment()};
    StoreCompanion companion {store};
};

// Each optional reads as a has-flag and a value; a present but empty text stays apart from an absent one.
TEST_F(StoreCompanionTest, OptionalsReadAsFlagAndValueWithPresentButEmptyKept)
{
    RadioStation station;
    station.name = QStringLiteral("Loopback FM");
    station.streamURL = QStringLiteral("http://127.0.0.1:9/fm");

    EXPECT_FALSE(companion.hasLiveSongTitle());
    // The artist is absent, while the title is present with an empty text. Both read as an empty
    // string below, and only the flags tell them apart.
    RadioStoreTestAccess::onAir(store, station, std::nullopt, QString());
    EXPECT_TRUE(companion.hasCurrent());
    EXPECT_EQ(companion.current().name, QStringLiteral("Loopback FM"));
    EXPECT_FALSE(companion.hasLiveArtist());
    EXPECT_EQ(companion.liveArtist(), QString());
    EXPECT_TRUE(companion.hasLiveSongTitle());
    EXPECT_EQ(companion.liveSongTitle(), QString());
    // The other way round: no station, an artist, and no title, so a flag left over from the first
    // call would show.
    RadioStoreTestAccess::onAir(store, std::nullopt, QStringLiteral("A"), std::nullopt);
    EXPECT_FALSE(companion.hasCurrent());
    // Without a station the companion still returns one, default-built with a null id, so a view
    // can read its fields without a check.
    EXPECT_TRUE(companion.current().id.isNull());
    EXPECT_TRUE(companion.hasLiveArtist());
    EXPECT_FALSE(companion.hasLiveSongTitle());

    PodcastEpisode episode;
    episode.title = QString();
    episode.showTitle = QStringLiteral("Show");
    episode.audioURL = QStringLiteral("https://Example.test/Ep1.MP3");
    RadioStoreTestAccess::setEpisode(store, episode);
    EXPECT_TRUE(companion.hasCurrentEpisode());
    EXPECT_EQ(companion.currentEpisode().showTitle, QStringLiteral("Show"));
    // The episode's id is its audio address in lower case, so spellings that differ only in case
    // give the same id.
    EXPECT_EQ(companion.currentEpisodeId(), QStringLiteral("https://example.test/ep1.mp3"));
    RadioStoreTestAccess::setEpisode(store, std::nullopt);
    EXPECT_FALSE(companion.hasCurrentEpisode());
    EXPECT_EQ(companion.currentEpisodeId(), QString());

    // The three notices get three different states, empty, absent and filled, so a getter that
    // reads its neighbour's value is caught.
    RadioStoreTestAccess::setNotices(
        store, QString(), std::nullopt, QStringLiteral("Fant ingen episoder i denne feeden."));
    EXPECT_TRUE(companion.hasSearchNotice());
    EXPECT_EQ(companion.searchNotice(), QString());
    EXPECT_FALSE(companion.hasConciergeNotice());
    EXPECT_TRUE(companion.hasPodcastNotice());
    EXPECT_EQ(companion.podcastNotice(), QStringLiteral("Fant ingen episoder i denne feeden."));

    // No intent reads as an empty list; there is no separate flag for it.
    EXPECT_EQ(companion.conciergePills(), QStringList());
    const ConciergeIntent intent = ConciergeParser::parse(QStringLiteral("rolig jazz fra 70-tallet uten prat"));
    RadioStoreTestAccess::setConciergeIntent(store, intent);
    EXPECT_EQ(companion.conciergePills(), intent.summaryPills());
    // Without this the comparison above would also hold if both lists were empty.
    EXPECT_FALSE(companion.conciergePills().isEmpty());

    EXPECT_FALSE(companion.hasHistory());
    // A single default-built entry is enough, since the flag depends on the list having an entry
    // and not on what is in it.
    RadioStoreTestAccess::setHistory(store, {HistoryEntry {}});
    EXPECT_TRUE(companion.hasHistory());
}

TEST_F(StoreCompanionTest, CommandsClearTheProblemTheBannerAndTheSelectedShow)
{
    // Set on the store itself, so the reads below show that the companion keeps no separate state
    // that would have to be filled first.
    store.setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    store.setRouletteBanner(QStringLiteral("🎲 Scanner eteren verden rundt …"));
    PodcastShow show;
    show.title = QStringLiteral("Krim");
    show.feedURL = QStringLiteral("https://example.test/feed");
    store.setSelectedPodcast(show);
    EXPECT_TRUE(companion.hasProblem());
    EXPECT_EQ(companion.rouletteBanner(), QStringLiteral("🎲 Scanner eteren verden rundt …"));
    EXPECT_EQ(companion.selectedPodcast().title, QStringLiteral("Krim"));

    companion.clearProblem();
    companion.clearRouletteBanner();
    companion.clearSelectedPodcast();
    // Checked on the store as well as the companion: a command that only hid the value from the
    // views would pass the second check but not this one.
    EXPECT_FALSE(store.problem().has_value());
    EXPECT_FALSE(store.rouletteBanner().has_value());
    EXPECT_FALSE(store.selectedPodcast().has_value());
    EXPECT_FALSE(companion.hasProblem() || companion.hasRouletteBanner() || companion.hasSelectedPodcast());
}

TEST_F(StoreCompanionTest, EveryValueNotifiesOnTheStoresSignal)
{
    struct Case
    {
        // Kept as the text that SIGNAL() makes, so signals of any signature fit in one table.
        const char *signal;
        std::function<void()> change;
    };
    // The rows share one store and run from top to bottom, so each must change its value from what
    // the rows above left. onAir sets station, artist and title together: the artist's row also
    // takes away the station that the row before it put on air.
    const QList<Case> cases = {
        {SIGNAL(problemChanged()), [&] { store.setProblem(QStringLiteral("x")); }},
        {SIGNAL(rouletteBannerChanged()), [&] { store.setRouletteBanner(QStringLiteral("x")); }},
        {SIGNAL(sleepChanged()), [&] { store.setSleepTimer(30); }},
        {SIGNAL(currentChanged()), [&] { RadioStoreTestAccess::onAir(store, RadioStation {}, {}, {}); }},
        {SIGNAL(liveArtistChanged()), [&] { RadioStoreTestAccess::onAir(store, {}, QStringLiteral("a"), {}); }},
        {SIGNAL(liveSongTitleChanged()), [&] { RadioStoreTestAccess::onAir(store, {}, {}, QStringLiteral("t")); }},
        {SIGNAL(currentEpisodeChanged()), [&] { RadioStoreTestAccess::setEpisode(store, PodcastEpisode {}); }},
        {SIGNAL(transportTextChanged()),
            [&] { RadioStoreTestAccess::setState(store, RadioPlaybackState::reconnecting(2)); }},
        {SIGNAL(artworkChanged()),
            [&] { RadioStoreTestAccess::setArtwork(store, QImage(4, 4, QImage::Format_RGB32)); }},
        {SIGNAL(searchNoticeChanged()), [&] { RadioStoreTestAccess::setNotices(store, QStringLiteral("x"), {}, {}); }},
        {SIGNAL(conciergeNoticeChanged()),
            [&] { RadioStoreTestAccess::setNotices(store, {}, QStringLiteral("x"), {}); }},
        {SIGNAL(podcastNoticeChanged()), [&] { RadioStoreTestAccess::setNotices(store, {}, {}, QStringLiteral("x")); }},
        {SIGNAL(conciergeIntentChanged()),
            [&] { RadioStoreTestAccess::setConciergeIntent(store, ConciergeIntent {}); }},
        {SIGNAL(selectedPodcastChanged()), [&] { store.setSelectedPodcast(PodcastShow {}); }},
        {SIGNAL(historyChanged()), [&] { RadioStoreTestAccess::setHistory(store, {HistoryEntry {}}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        // A new spy for each row counts only that row's change. A signal name that the companion
        // doesn't have gives a spy that stays at 0, so a misspelt row fails instead of passing
        // unseen.
        QSignalSpy spy(&companion, c.signal);
        c.change();
        // At least one and not exactly one, because a change may notify more than once without
        // harm to a binding.
        EXPECT_GE(spy.count(), 1);
    }
}

// The artwork's address changes with every picture, and the provider serves the one shown now.
TEST_F(StoreCompanionTest, ArtworkComesThroughTheProviderAtANewAddressPerPicture)
{
    EXPECT_FALSE(companion.hasArtwork());
    EXPECT_TRUE(companion.artworkSource().isEmpty());
    // The caller owns the provider here, since no QML engine is given it to delete.
    std::unique_ptr<QQuickImageProvider> provider(companion.createArtworkProvider());

    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    RadioStoreTestAccess::setArtwork(store, red);
    // Kept to compare with the second picture's address: QML loads an image again when its address
    // changes, so the same address would leave the old picture on screen.
    const QUrl first = companion.artworkSource();
    EXPECT_EQ(first.scheme(), QStringLiteral("image"));
    EXPECT_EQ(first.host(), StoreCompanion::artworkProviderId);
    QSize size;
    EXPECT_EQ(provider->requestImage(first.path().mid(1), &size, {}).pixelColor(0, 0), QColor(Qt::red));
    // The provider has to report the picture's own size through the pointer, here 8 wide and 4
    // high.
    EXPECT_EQ(size, QSize(8, 4));

    // The copy shares its pixels with red until fill writes to it; then it gets its own, and red
    // stays as it was.
    QImage blue = red;
    blue.fill(Qt::blue);
    RadioStoreTestAccess::setArtwork(store, blue);
    EXPECT_NE(companion.artworkSource(), first);
    EXPECT_EQ(
        provider->requestImage(companion.artworkSource().path().mid(1), &size, {}).pixelColor(0, 0), QColor(Qt::blue));

    RadioStoreTestAccess::setArtwork(store, QImage());
    EXPECT_FALSE(companion.hasArtwork());
    EXPECT_TRUE(companion.artworkSource().isEmpty());
    // With the artwork gone the provider returns a null image, even when it is asked with an id
    // that some view might still hold.
    EXPECT_TRUE(provider->requestImage(QStringLiteral("9"), &size, {}).isNull());
}

// From QML: the optionals through the companion, and a key of a gadget written through `Store` as one setAlarm.
TEST(StoreInQml, ViewsReadTheCompanionAndWriteOneAlarmKeyAsOneAssignment)
{
    viewtest::ViewWorld world;
    QQuickItem *view = world.loadView("import QtQuick\n"
                                      "import Quillbrassa.Store\n"
                                      "Item {\n"
                                      "    property bool hasTitle: StoreCompanion.hasLiveSongTitle\n"
                                      "    property string title: StoreCompanion.liveSongTitle\n"
                                      "    property string station: StoreCompanion.current.name\n"
                                      "    property bool playing: Store.state.isPlaying\n"
                                      "    property bool active: Store.hifiFilter.isActive\n"
                                      "    function setHour() { Store.alarm.hour = 6 }\n"
                                      "}\n");
    ASSERT_NE(view, nullptr);
    // This is the store behind the view's `Store` and StoreCompanion, so changes made here reach
    // the bindings above.
    RadioStore &store = world.store();
    RadioStation station;
    station.name = QStringLiteral("Loopback FM");
    RadioStoreTestAccess::onAir(store, station, std::nullopt, QString());
    EXPECT_TRUE(view->property("hasTitle").toBool());
    // An empty string alone could also mean that there is no title; in QML only hasTitle tells the
    // two apart.
    EXPECT_EQ(view->property("title").toString(), QString());
    EXPECT_EQ(view->property("station").toString(), QStringLiteral("Loopback FM"));
    RadioStoreTestAccess::onAir(store, station, std::nullopt, std::nullopt);
    EXPECT_FALSE(view->property("hasTitle").toBool());
    // A station on air doesn't mean that it plays: onAir leaves the playback state alone.
    EXPECT_FALSE(view->property("playing").toBool());
    // A bit rate below zero sets no limit, so with all codecs allowed the filter counts as
    // inactive; 128 further down makes it active.
    store.setHifiFilter(HiFiFilter {-5, AudioCodecFilter::all, false});
    EXPECT_FALSE(view->property("active").toBool());
    store.setHifiFilter(HiFiFilter {128, AudioCodecFilter::all, false});
    EXPECT_TRUE(view->property("active").toBool());

    AlarmConfig alarm = store.alarm();
    // Minute and repeat are set beforehand so that it shows if writing the hour alone loses them.
    alarm.minute = 45;
    alarm.repeatDaily = false;
    store.setAlarm(alarm);
    // Created after setAlarm above, so that call is not counted.
    QSignalSpy changes(&store, &RadioStore::alarmChanged);
    // QML reads the whole alarm, changes the hour in its copy and writes the copy back. That makes
    // one assignment and one signal, with minute 45 and the repeat flag carried along.
    QMetaObject::invokeMethod(view, "setHour");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.alarm().hour, 6);
    EXPECT_EQ(store.alarm().minute, 45);
    EXPECT_FALSE(store.alarm().repeatDaily);
}

} // namespace
