/*
 * Tests the logic behind the filter bar with no window: the controls turn menu positions and ticks
 * into one filter in the store, and read their own state back from it. The station list models and
 * the history model hang on the same store, which is how a filter set by the controls reaches the
 * lists. The tests cover single edits, labels in two languages, and a directory fetch seen through
 * all the lists at once.
 */
#include "BrowserWorld.h"

#include "browsers/HiFiFilterControls.h"
#include "browsers/HistoryListModel.h"
#include "browsers/StationListModel.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserWorld;
using browsertest::nextTurn;

HiFiFilter filter(qint64 minBitrate, AudioCodecFilter codec, bool losslessOnly)
{
    HiFiFilter f;
    f.minBitrate = minBitrate;
    f.codec = codec;
    f.losslessOnly = losslessOnly;
    return f;
}

TEST(HiFiFilterBar, EveryEditWritesTheWholeFilterAndResetShowsWhileItIsActive)
{
    BrowserWorld world;
    HiFiFilterControls controls;
    controls.setStore(&world.store());
    QSignalSpy written(&world.store(), &RadioStore::hifiFilterChanged);
    // Edits build on each other in order, so the 256 from "256k+" is still there after "Ogg". The
    // setters take menu positions: codec 2 is AAC and bitrate 3 is 256. The codec menu has
    // positions 0 to 4, so 5 must write nothing and leave the filter alone.
    const struct
    {
        const char *edit;
        std::function<void()> apply;
        HiFiFilter expected;
        // One store signal per edit is the rule; a step names another number only where it
        // differs.
        int writes = 1;
    } steps[] = {
        {"tick lossless", [&] { controls.setLosslessOnly(true); }, filter(0, AudioCodecFilter::all, true)},
        {"untick lossless", [&] { controls.setLosslessOnly(false); }, filter(0, AudioCodecFilter::all, false)},
        {"AAC", [&] { controls.setCodecIndex(2); }, filter(0, AudioCodecFilter::aac, false)},
        {"Alle", [&] { controls.setCodecIndex(0); }, filter(0, AudioCodecFilter::all, false)},
        {"256k+", [&] { controls.setBitrateIndex(3); }, filter(256, AudioCodecFilter::all, false)},
        {"Ogg", [&] { controls.setCodecIndex(4); }, filter(256, AudioCodecFilter::ogg, false)},
        {"Alle kbps", [&] { controls.setBitrateIndex(0); }, filter(0, AudioCodecFilter::ogg, false)},
        {"Hent FLAC", [&] { controls.fetchLossless(); }, filter(0, AudioCodecFilter::flac, false)},
        {"320k+ and lossless",
            [&] {
                // Two separate edits, hence two writes expected for this step.
                controls.setBitrateIndex(4);
                controls.setLosslessOnly(true);
            },
            filter(320, AudioCodecFilter::flac, true), 2},
        {"Hent FLAC keeps the others", [&] { controls.fetchLossless(); }, filter(320, AudioCodecFilter::flac, true)},
        {"Nullstill", [&] { controls.reset(); }, filter(0, AudioCodecFilter::all, false)},
        {"a codec past the menu", [&] { controls.setCodecIndex(5); }, filter(0, AudioCodecFilter::all, false), 0},
    };
    for (const auto &step : steps) {
        // Forgets the signals of earlier steps, so the count below belongs to this step alone.
        written.clear();
        step.apply();
        EXPECT_EQ(world.store().hifiFilter(), step.expected) << step.edit;
        EXPECT_EQ(written.count(), step.writes) << step.edit << ": one assignment of the whole filter per edit";
        EXPECT_EQ(controls.active(), step.expected.isActive()) << step.edit;
        EXPECT_EQ(controls.losslessOnly(), step.expected.losslessOnly) << step.edit;
        // The codec menu's position is the codec's position in allCases(), so reordering those
        // cases moves the menu choices and breaks the fixed indexes above.
        EXPECT_EQ(controls.codecIndex(), int(audioCodecFilter::allCases().indexOf(step.expected.codec)));
        // Goes back from position to bitrate: a minimum of 256 gives position 3, and entry 3 of
        // the list is 256 again.
        EXPECT_EQ(HiFiFilterControls::bitrates().at(controls.bitrateIndex()), step.expected.minBitrate);
    }
    // 100 lies between the menu's "all" and 128, so no position fits, yet the filter still narrows
    // the lists and counts as active.
    HiFiFilter odd;
    odd.minBitrate = 100;
    world.store().setHifiFilter(odd);
    EXPECT_EQ(controls.bitrateIndex(), -1) << "a minimum no menu choice names";
    EXPECT_TRUE(controls.active());

    // A negative minimum is no minimum: the filter is not at its defaults, yet it narrows nothing.
    HiFiFilter negative;
    negative.minBitrate = -5;
    world.store().setHifiFilter(negative);
    EXPECT_FALSE(controls.active()) << "no reset button for a filter that is not active";
}

TEST(HiFiFilterBar, MenusAndLabelsInBothLanguages)
{
    // The codec choices, title and two menu labels are static and have no language to follow. The
    // other texts depend on the instance; of the bitrate choices only the first changes with it.
    HiFiFilterControls controls;
    EXPECT_EQ(HiFiFilterControls::codecChoices(), (QStringList {"Alle", "FLAC", "AAC", "MP3", "Ogg"}));
    EXPECT_EQ((QStringList {
                  HiFiFilterControls::title(), HiFiFilterControls::codecLabel(), HiFiFilterControls::bitrateLabel()}),
        (QStringList {"HI-FI", "Format", "Bitrate"}));
    EXPECT_EQ(controls.bitrateChoices(), (QStringList {"Alle kbps", "128k+", "192k+", "256k+", "320k+"}));
    EXPECT_EQ((QStringList {controls.losslessLabel(), controls.fetchLabel(), controls.resetLabel()}),
        (QStringList {"Tapsfri (FLAC)", "Hent FLAC", "Nullstill"}));
    QSignalSpy changed(&controls, &HiFiFilterControls::englishChanged);
    controls.setEnglish(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controls.bitrateChoices(), (QStringList {"All kbps", "128k+", "192k+", "256k+", "320k+"}));
    EXPECT_EQ((QStringList {controls.losslessLabel(), controls.fetchLabel(), controls.resetLabel()}),
        (QStringList {"Lossless (FLAC)", "Fetch FLAC", "Reset"}));
}

// "Hent FLAC" loads the directory's FLAC stations; the saved, Oi! and Dub! lists then show FLAC stations only,
// the history is never filtered, and the filter holds whether or not a bar is there to show it.
TEST(HiFiFilterBar, FetchingFlacFiltersTheStationListsButNotTheHistory)
{
    BrowserWorld world;
    RadioStation flac = browsertest::station(QStringLiteral("Lossless"), QStringLiteral("FLAC"), 1411);
    world.saveLibrary({flac, browsertest::station(QStringLiteral("Lossy"))});
    HistoryEntry heard;
    heard.stationName = QStringLiteral("Lossy");
    heard.streamURL = QStringLiteral("http://127.0.0.1:1/lossy.ogg");
    // The library and history files are in place before world.store() is first called; the rows
    // expected of the saved list and the history come from them.
    statefiles::write(world.xdg, QStringLiteral("History.json"), QJsonDocument(QJsonArray {heard.toJson()}).toJson());
    world.directory.setHandler([](const testsupport::TestHttpServer::Request &) {
        return testsupport::directoryAnswer({{QStringLiteral("Found"), QStringLiteral("http://127.0.0.1:1/found.flac"),
            {}, {}, QStringLiteral("FLAC"), 900}});
    });
    RadioStore &store = world.store();
    // Gives each source a model of its own on the shared store. Models are QObjects and cannot be
    // copied, so they are handed out by pointer.
    const auto list = [&](StationListModel::Source source) {
        auto model = std::make_unique<StationListModel>();
        model->setSource(source);
        model->setStore(&store);
        return model;
    };
    const auto saved = list(StationListModel::Source::Saved);
    const auto oi = list(StationListModel::Source::Oi);
    const auto dub = list(StationListModel::Source::Dub);
    const auto directory = list(StationListModel::Source::Directory);
    HistoryListModel history;
    history.setStore(&store);

    {
        // The controls are destroyed at the end of this block, while the search is still running.
        // The filter and the search belong to the store and must outlive them.
        HiFiFilterControls bar;
        bar.setStore(&store);
        bar.fetchLossless();
    }
    EXPECT_TRUE(store.searching());
    ASSERT_TRUE(world.loadsEnded());
    ASSERT_EQ(world.directory.requestCount(), 1);
    EXPECT_EQ(world.directory.requests().first().queryValue(QStringLiteral("codec")), QStringLiteral("FLAC"));
    // Lets the models catch up with the store in another turn of the event loop before their rows
    // are counted.
    nextTurn();
    // Two stations were saved, and only the FLAC one passes the filter.
    EXPECT_EQ(saved->count(), 1);
    EXPECT_EQ(saved->data(saved->index(0), StationListModel::NameRole).toString(), QStringLiteral("Lossless"));
    EXPECT_EQ(oi->count(), 0);
    EXPECT_EQ(dub->count(), 0);
    EXPECT_EQ(directory->count(), 1);
    EXPECT_EQ(history.count(), 1) << "the history is not filtered";
}

} // namespace
