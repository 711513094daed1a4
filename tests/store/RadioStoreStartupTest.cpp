/*
 * Checks what a RadioStore holds straight after construction for given state files and
 * preferences, and which signals and saves its setters cause. Each test makes a TempXdg, puts any
 * input in place and only then constructs the store, because the expectations look at what it
 * loaded at start-up. Results are read through the store's getters and also from the saved files
 * or preferences, so a value held only in memory does not pass for a saved one.
 */
#include "support/StateFiles.h"
#include "support/QtPrinters.h"

#include "audio/AudioStudioController.h"
#include "base/Observe.h"
#include "store/RadioStore.h"
#include "platform/Preferences.h"
#include "support/TempXdg.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using testsupport::TempXdg;

QStringList names(const QList<RadioStation> &stations)
{
    QStringList list;
    for (const RadioStation &s : stations)
        list.append(s.name);
    return list;
}

QStringList presetNames()
{
    return names(RadioStation::presets());
}

// Reads the alarm from the preferences rather than from a store, which shows what was really
// saved. An unset key gives nullopt, so a test can tell an alarm that was never written from one
// written with default values.
std::optional<AlarmConfig> storedAlarm()
{
    const QVariant value = preferences::value(RadioStore::alarmDefaultsKey);
    if (!value.isValid())
        return std::nullopt;
    return AlarmConfig::fromJson(QJsonDocument::fromJson(value.toByteArray()).object());
}

TEST(RadioStoreStartup, WithNothingSavedStartsFromThePresets)
{
    TempXdg xdg;
    RadioStore store;

    EXPECT_EQ(names(store.stations()), presetNames());
    ASSERT_TRUE(store.current());
    EXPECT_EQ(store.current()->name, QStringLiteral("NRK Jazz"));
    EXPECT_EQ(store.state(), RadioPlaybackState::idle());
    EXPECT_FALSE(store.liveArtist());
    EXPECT_FALSE(store.liveSongTitle());
    EXPECT_TRUE(store.history().isEmpty());
    EXPECT_TRUE(store.podcasts().isEmpty());
    EXPECT_TRUE(store.discoveredTracks().isEmpty());
    EXPECT_TRUE(store.episodePositions().isEmpty());
    EXPECT_TRUE(store.healthRecords().isEmpty());
    EXPECT_DOUBLE_EQ(store.volume(), 0.78);
    EXPECT_TRUE(store.hifiFilter().isDefault());
    EXPECT_FALSE(QFileInfo::exists(xdg.appDataDir())) << "start-up writes no state file";

    // The seed is the first station in library order, not current(), which follows the sorted
    // order. The other fields keep the defaults of AlarmConfig.
    AlarmConfig expected;
    expected.stationURL = QStringLiteral("https://lyd.nrk.no/nrk_radio_p1_ostlandssendingen_aac_h");
    EXPECT_EQ(store.alarm(), expected);
    EXPECT_EQ(storedAlarm(), expected) << "the seeded alarm is saved at once";
    EXPECT_TRUE(QFileInfo::exists(xdg.configHome() + QStringLiteral("/Quillbrassa/Quillbrassa.conf")));
}

struct StationsCase
{
    const char *label;
    const char *json; // nullptr: no file
    std::vector<const char *> expected; // empty with presets = true: the presets
    // Kept apart from an empty `expected` because a library without stations is a valid result:
    // "[]" must load as zero stations, while a missing file gives the presets.
    bool presets = false;
};

class StationsFileRules : public ::testing::TestWithParam<StationsCase>
{
};

TEST_P(StationsFileRules, LoadsOrFallsBack)
{
    const StationsCase &c = GetParam();
    TempXdg xdg;
    if (c.json)
        statefiles::write(xdg, QStringLiteral("Stations.json"), c.json);
    const QByteArray before = statefiles::read(xdg, QStringLiteral("Stations.json"));

    RadioStore store;
    if (c.presets) {
        EXPECT_EQ(names(store.stations()), presetNames());
    } else {
        QStringList expected;
        for (const char *name : c.expected)
            expected.append(QString::fromUtf8(name));
        EXPECT_EQ(names(store.stations()), expected);
    }
    EXPECT_EQ(statefiles::read(xdg, QStringLiteral("Stations.json")), before) << "loading never rewrites the file";
}

// Damaged structure and unusable addresses are treated differently. When the file is not an array,
// or one record lacks streamURL or has a name that is not a string, the whole file is given up for
// the presets, so the good record A in OneRecordWithoutStreamURL goes too. A well-formed record
// with an unusable address is dropped alone: of the four in InvalidAddressesDropped, Ftp and
// NoHost go while Blanks and Escaped stay. OnlyInvalidAddresses therefore ends as an empty
// library.
INSTANTIATE_TEST_SUITE_P(Cases, StationsFileRules,
    ::testing::Values(StationsCase {"Missing", nullptr, {}, true}, StationsCase {"NotJson", "[{\"name\":", {}, true},
        StationsCase {"ObjectNotArray", R"({"name":"A","streamURL":"http://a.example"})", {}, true},
        StationsCase {
            "OneRecordWithoutStreamURL", R"([{"name":"A","streamURL":"http://a.example"},{"name":"B"}])", {}, true},
        StationsCase {"NameOfWrongType", R"([{"name":7,"streamURL":"http://a.example"}])", {}, true},
        StationsCase {"EmptyArray", "[]", {}},
        StationsCase {"OnlyInvalidAddresses", R"([{"name":"A","streamURL":"ftp://a.example"}])", {}},
        StationsCase {"InvalidAddressesDropped",
            R"([{"name":"Ftp","streamURL":"ftp://a.example/live"},)"
            R"({"name":"Blanks","streamURL":"  https://b.example/live \n"},)"
            R"({"name":"NoHost","streamURL":"http://"},)"
            R"({"name":"Escaped","streamURL":"https:\/\/c.example\/live"}])",
            {"Blanks", "Escaped"}}),
    [](const auto &info) { return std::string(info.param.label); });

// The keys tried here fall back one by one and cost neither the record nor the file. In Odd the
// bitrate "128" is a string and gives 0, "yes" is not a boolean and gives false, and the country 5
// gives an empty text.
TEST(RadioStoreStartup, StationRecordsTakeDefaultsForMissingOrMistypedKeys)
{
    TempXdg xdg;
    statefiles::write(xdg, QStringLiteral("Stations.json"),
        R"([{"name":"Minimal","streamURL":" https://m.example/live "},)"
        R"({"name":"Odd","streamURL":"https://o.example","id":"not-a-uuid","bitrate":"128",)"
        R"("isFavorite":"yes","country":5,"fallbackURLs":["https://f.example",3]}])");
    RadioStore store;
    ASSERT_EQ(store.stations().size(), 2);
    const RadioStation &minimal = store.stations().at(0);
    EXPECT_EQ(minimal.streamURL, QStringLiteral(" https://m.example/live ")) << "kept as stored";
    // A missing id is replaced by a non-null one, and so is the text in Odd that is no UUID.
    EXPECT_FALSE(minimal.id.isNull());
    EXPECT_TRUE(minimal.country.isEmpty());
    EXPECT_EQ(minimal.bitrate, 0);
    EXPECT_FALSE(minimal.isFavorite);
    EXPECT_TRUE(minimal.fallbackURLs.isEmpty());
    const RadioStation &odd = store.stations().at(1);
    EXPECT_FALSE(odd.id.isNull());
    EXPECT_EQ(odd.bitrate, 0);
    EXPECT_FALSE(odd.isFavorite);
    EXPECT_TRUE(odd.country.isEmpty());
    EXPECT_TRUE(odd.fallbackURLs.isEmpty());
}

TEST(RadioStoreStartup, EmptyLibraryHasNoCurrentStationAndKeepsTheAlarmUnseeded)
{
    TempXdg xdg;
    statefiles::write(xdg, QStringLiteral("Stations.json"), "[]");
    RadioStore store;
    EXPECT_TRUE(store.stations().isEmpty());
    EXPECT_FALSE(store.current());
    EXPECT_EQ(store.alarm(), AlarmConfig {});
    EXPECT_FALSE(storedAlarm()) << "nothing to seed, nothing written";
}

TEST(RadioStoreStartup, AlarmRecordRules)
{
    // The blanks show that the seed is copied untrimmed, and Zulu standing before Alfa shows that
    // it follows the stored order, not the alphabet.
    const QString first = QStringLiteral(" https://first.example/live ");
    const QByteArray library = statefiles::stationsJson({statefiles::station(QStringLiteral("Zulu"), first),
        statefiles::station(QStringLiteral("Alfa"), QStringLiteral("https://alfa.example"))});
    // A stored record is taken whole or not at all. With every key present and an empty
    // stationURL, 6:15 and the other settings stay and only the address is filled in; without
    // repeatDaily the given 6:15 is lost as well and the alarm is 7:30.
    const struct
    {
        const char *stored; // nullptr: none
        bool seeded; // the alarm takes the first stored station (untrimmed) and is saved
        AlarmConfig expected;
    } cases[] = {
        {nullptr, true, {false, 7, 30, first, true}},
        {R"({"enabled":true,"hour":6,"minute":15,"stationURL":"","repeatDaily":false})", true,
            {true, 6, 15, first, false}},
        // A record missing a key is the default alarm.
        {R"({"enabled":true,"hour":6,"minute":15,"stationURL":"https://x.example"})", true,
            {false, 7, 30, first, true}},
        {"not json", true, {false, 7, 30, first, true}},
        // A chosen station stays even when the library does not hold it, and nothing is written back.
        {R"({ "enabled" : true, "hour" : 5, "minute" : 0, "stationURL" : "https://gone.example", "repeatDaily" : true })",
            false, {true, 5, 0, QStringLiteral("https://gone.example"), true}},
    };
    for (const auto &c : cases) {
        TempXdg xdg;
        statefiles::write(xdg, QStringLiteral("Stations.json"), library);
        if (c.stored)
            preferences::setValue(RadioStore::alarmDefaultsKey, QByteArray(c.stored));
        RadioStore store;
        EXPECT_EQ(store.alarm(), c.expected) << (c.stored ? c.stored : "none");
        // A seeded alarm is compared after parsing, so its text form is free. The other case
        // compares raw bytes: its unusual spacing would be lost if the store wrote the same values
        // back in its own format.
        if (c.seeded)
            EXPECT_EQ(storedAlarm(), c.expected) << (c.stored ? c.stored : "none");
        else
            EXPECT_EQ(preferences::value(RadioStore::alarmDefaultsKey).toByteArray(), QByteArray(c.stored));
    }
}

TEST(RadioStoreStartup, OtherCollectionsLoadOrStayEmptyEachOnItsOwn)
{
    TempXdg xdg;
    statefiles::write(xdg, QStringLiteral("History.json"), "[{\"id\":\"broken\"}]");
    statefiles::write(xdg, QStringLiteral("Podcasts.json"),
        R"([{"title":"Lørdagsrådet","author":"NRK","feedURL":"https://feed.example/rss",)"
        R"("artworkURL":"","genre":"Talk","extra":1}])");
    statefiles::write(xdg, QStringLiteral("PodcastPositions.json"),
        R"({"HTTPS://EP.EXAMPLE/ONE.MP3":12.5,"https://ep.example/two.mp3":3})");
    statefiles::write(xdg, QStringLiteral("DiscoveredTracks.json"), R"({"not":"an array"})");
    statefiles::write(xdg, QStringLiteral("StationHealth.json"),
        R"({"https://a.example":{"status":"slow","latencyMs":900,"checksTotal":4,)"
        R"("checksSucceeded":3,"lastChecked":100.25}})");

    RadioStore store;
    EXPECT_TRUE(store.history().isEmpty());
    ASSERT_EQ(store.podcasts().size(), 1);
    EXPECT_EQ(store.podcasts().first().title, QStringLiteral("Lørdagsrådet"));
    EXPECT_EQ(store.episodePositions().size(), 2);
    EXPECT_DOUBLE_EQ(store.episodePositions().value(QStringLiteral("HTTPS://EP.EXAMPLE/ONE.MP3")), 12.5)
        << "keys are taken as they are";
    EXPECT_FALSE(store.episodePositions().contains(QStringLiteral("https://ep.example/one.mp3")));
    EXPECT_TRUE(store.discoveredTracks().isEmpty());
    const StationHealthRecord record = store.healthRecords().value(QStringLiteral("https://a.example"));
    EXPECT_EQ(record.status, HealthStatus::slow);
    EXPECT_EQ(record.latencyMs, 900);
    // lastChecked is stored as seconds with a fraction, counted from a point 978307200 s after the
    // Unix epoch: 100.25 becomes 978307300 s and 250 ms.
    EXPECT_EQ(record.lastChecked, QDateTime::fromMSecsSinceEpoch((978307200LL + 100) * 1000 + 250, Qt::UTC));
    EXPECT_EQ(names(store.stations()), presetNames()) << "one file's failure leaves the others alone";
}

TEST(RadioStoreStartup, CurrentIsTheFirstInTheLocalizedOrder)
{
    TempXdg xdg;
    // The store sorts in the user's locale, which tests set through the default locale.
    struct DefaultLocale
    {
        // Initialised before the constructor body runs, so it holds the locale that was the
        // default until then. The destructor puts it back even when an ASSERT leaves the test
        // early.
        QLocale previous;
        DefaultLocale() { QLocale::setDefault(QLocale(QStringLiteral("nb_NO"))); }
        ~DefaultLocale() { QLocale::setDefault(previous); }
    } norwegian;
    statefiles::write(xdg, QStringLiteral("Stations.json"),
        statefiles::stationsJson({
            statefiles::station(QStringLiteral("Øst"), QStringLiteral("https://ost.example"), true),
            statefiles::station(QStringLiteral("Alfa"), QStringLiteral("https://alfa.example")),
            statefiles::station(QStringLiteral("Zulu"), QStringLiteral("https://zulu.example"), true),
        }));
    RadioStore store;

    // Two rules meet here. Zulu and Øst, written with true, come before Alfa in spite of the
    // alphabet; between those two, Norwegian puts Ø after Z, where a locale that sorts Ø with O
    // would have Øst first.
    EXPECT_EQ(names(store.sortedStations()), (QStringList {"Zulu", "Øst", "Alfa"}));
    ASSERT_TRUE(store.current());
    EXPECT_EQ(store.current()->name, QStringLiteral("Zulu"));
    EXPECT_EQ(names(store.stations()), (QStringList {"Øst", "Alfa", "Zulu"})) << "the library keeps its order";
}

TEST(RadioStoreStartup, PublishedPropertiesNotifyOnEveryAssignment)
{
    TempXdg xdg;
    RadioStore store;

    QList<double> seen;
    observe(&store, &RadioStore::volume, &RadioStore::volumeChanged, &store, [&](double v) { seen.append(v); });
    store.setVolume(0.5);
    store.setVolume(0.5);
    // observe() calls back at once with the current value, which gives the 0.78; the two calls
    // with 0.5 then give one entry each. A setter that returned early on an equal value would lose
    // the last one.
    EXPECT_EQ(seen, (QList<double> {0.78, 0.5, 0.5}));

    QSignalSpy problems(&store, &RadioStore::problemChanged);
    store.setProblem(std::nullopt);
    store.setProblem(std::nullopt);
    EXPECT_EQ(problems.count(), 2);

    QSignalSpy alarms(&store, &RadioStore::alarmChanged);
    AlarmConfig armed = store.alarm();
    armed.enabled = true;
    store.setAlarm(armed);
    store.setAlarm(armed);
    EXPECT_EQ(alarms.count(), 2);
    EXPECT_EQ(storedAlarm(), armed) << "every assignment is saved";

    QSignalSpy drive(store.studio(), &AudioStudioController::driveMixChanged);
    store.studio()->setDriveMix(0);
    EXPECT_EQ(drive.count(), 1);
}

} // namespace
