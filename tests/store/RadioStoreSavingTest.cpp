/*
 * Checks that equalizer and episode position saves go through a writer that does not block the
 * caller, and that the last value survives the store's destruction. Each test holds the writer,
 * makes a hundred changes, sees the disk unchanged, then releases the writer, makes a few more
 * changes and destroys the store at once. What is read back afterwards must be the final value.
 */
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"

#include "platform/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using testsupport::PlaybackWorld;

// Reads the preference itself, not the studio's state. A missing or unreadable value gives an
// empty object.
QJsonObject storedEQ()
{
    return QJsonDocument::fromJson(preferences::value(AudioStudioController::eqKey).toByteArray()).object();
}

QList<float> gainsOf(const QJsonObject &record)
{
    QList<float> gains;
    for (const QJsonValue &gain : record.value(QLatin1String("gains")).toArray())
        gains.append(float(gain.toDouble()));
    return gains;
}

// A drag saves on every pointer move; the saves wait for no disk, and the last one is on disk once the store is
// gone, however soon after the drag that is.
TEST(StoreSaving, BandMovesReturnWhileTheWriterIsHeldAndTheLastRecordLasts)
{
    testsupport::TempXdg xdg;
    PlaybackWorld world;
    auto store = std::make_unique<RadioStore>(world.environment());
    AudioStudioController *studio = store->studio();

    RadioStoreTestAccess::writer(*store).setHeld(true);
    // Bands run 0 to 6 and gains -12 to 12; step 99 sets band 1 to 12.
    for (int i = 0; i < 100; ++i)
        studio->setBand(i % 7, float(i % 25 - 12));
    EXPECT_TRUE(storedEQ().isEmpty()) << "nothing reached the disk while the writer was held";
    RadioStoreTestAccess::writer(*store).setHeld(false);

    for (const float gain : {1.0f, 2.0f, 3.0f, 4.0f, -5.0f})
        studio->setBand(2, gain);
    // Taken before the reset, because the studio is reached through the store.
    const QList<float> last = studio->bandGains();
    ASSERT_EQ(last.value(2), -5.0f);
    store.reset();

    const QJsonObject record = storedEQ();
    EXPECT_EQ(gainsOf(record), last);
    EXPECT_EQ(record.value(QLatin1String("preset")).toString(), QStringLiteral("custom"));
    EXPECT_EQ(record.value(QLatin1String("enabled")).toBool(false), true);
}

TEST(StoreSaving, ScrubberSeeksReturnWhileTheWriterIsHeldAndTheLastPositionLasts)
{
    testsupport::TempXdg xdg;
    PlaybackWorld world;
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Show");
    episode.title = QStringLiteral("One");
    episode.audioURL = QStringLiteral("http://127.0.0.1:1/One.mp3");
    episode.durationSeconds = 600;
    // The -1 tells a missing entry from a saved position of 0.
    const auto savedPosition = [&] {
        return QJsonDocument::fromJson(statefiles::read(xdg, QStringLiteral("PodcastPositions.json")))
            .object()
            .value(episode.id())
            .toDouble(-1);
    };

    auto store = std::make_unique<RadioStore>(world.environment());
    store->playEpisode(episode);
    store->seekEpisode(10);
    // Puts a known 10 on disk, so the held phase has something to compare with.
    RadioStoreTestAccess::writer(*store).waitUntilWritten();
    ASSERT_EQ(savedPosition(), 10.0);

    RadioStoreTestAccess::writer(*store).setHeld(true);
    for (int i = 0; i < 100; ++i)
        store->seekEpisode(100 + i);
    EXPECT_EQ(savedPosition(), 10.0) << "nothing reached the disk while the writer was held";
    RadioStoreTestAccess::writer(*store).setHeld(false);

    // The last target is below the two before it, so keeping the furthest position would fail.
    for (const double target : {300.0, 301.5, 299.25})
        store->seekEpisode(target);
    store.reset();
    EXPECT_EQ(savedPosition(), 299.25);
    world.settle();
}

} // namespace
