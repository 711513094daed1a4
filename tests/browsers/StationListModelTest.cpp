/*
 * Tests the one model behind the saved, preset, directory and concierge lists: which rows it
 * shows, how they change, and what a click on them does. Each test sets up a store in a
 * BrowserWorld with a local directory server and fake players, builds a model for one source,
 * changes the store and reads the model by role name. The model gathers store changes and applies
 * them on the next turn of the event loop, so nextTurn() stands between a change and the reading
 * of its rows. ModelWatch is attached after the setup has settled, so that its events belong to
 * the tested change alone.
 */
#include "BrowserWorld.h"
#include "ModelWatch.h"

#include "browsers/StationListModel.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QColor>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

// Lets a failed comparison of row lists print station names. googletest finds this function
// through the namespace of its argument, so it has to stand outside the unnamed namespace below.
void PrintTo(const StationListRow &row, std::ostream *out)
{
    *out << row.station.name.toStdString();
}

namespace {

using browsertest::BrowserWorld;
using browsertest::ModelWatch;
using browsertest::nextTurn;
using browsertest::station;
using testsupport::DirectoryRecord;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Source = StationListModel::Source;
using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;
using TimeControl = SystemStreamPlayer::TimeControl;

// A role name that the model does not know maps to role 0, the display role, so a typing error
// shows as a wrong value.
QVariant value(const StationListModel &model, int row, const char *role)
{
    return model.data(model.index(row), model.roleNames().key(role));
}

// Reads through data(), so it gives the rows as the model has them now, even when the store has
// already moved on.
QStringList names(const StationListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(value(model, row, "name").toString());
    return list;
}

// Gives -1 for a name that is not listed and the first row for one listed twice. Tests look rows
// up by name because the order changes with favourites, filters and searches.
int rowOf(const StationListModel &model, const QString &name)
{
    return int(names(model).indexOf(name));
}

// The source is set before the store, so the rows are built once and for the right list. The
// difference test also uses this to make a fresh list to compare an updated one with.
std::unique_ptr<StationListModel> listOf(RadioStore &store, Source source)
{
    auto model = std::make_unique<StationListModel>();
    model->setSource(source);
    model->setStore(&store);
    return model;
}

// The limit is inclusive: with 192 the saved station C, which has exactly 192, stays.
HiFiFilter minimumBitrate(qint64 kbps)
{
    HiFiFilter filter;
    filter.minBitrate = kbps;
    return filter;
}

// Leaves the other conditions at their defaults, so the codec alone decides.
HiFiFilter codecOnly(AudioCodecFilter codec)
{
    HiFiFilter filter;
    filter.codec = codec;
    return filter;
}

// A saved library of five stations: A is the favourite, so the saved list reads A B C D E.
class StationLists : public ::testing::Test
{
public:
    StationLists() { reset(); }

    // A new world on new folders with the five stations saved.
    void reset()
    {
        // The old world is destroyed before the new one is made. The assignment below would by
        // itself build the new world while the old one was still alive.
        m_world.reset();
        m_world = std::make_unique<BrowserWorld>();
        // Given in reverse, so that the order A to E has to come from the model's side and not
        // from the input. The bit rates are spread for the filter cases: a minimum of 192 keeps A
        // (1411), C (192) and D (320) and hides B (128) and E (64).
        world().saveLibrary({
            station(QStringLiteral("E"), QStringLiteral("MP3"), 64),
            station(QStringLiteral("D"), QStringLiteral("MP3"), 320),
            station(QStringLiteral("C"), QStringLiteral("AAC"), 192),
            station(QStringLiteral("B"), QStringLiteral("MP3"), 128),
            station(QStringLiteral("A"), QStringLiteral("FLAC"), 1411, true),
        });
    }

    // The reference ends with the next reset(), and so does the store below. Models made in a loop
    // live inside its body for that reason, so that they are gone before the world they point to.
    BrowserWorld &world() { return *m_world; }
    RadioStore &store() { return world().store(); }

    // Looks the station up in the live library, so the result carries its current favourite mark.
    // An unknown name gives a default station.
    const RadioStation &saved(const QString &name)
    {
        for (const RadioStation &s : store().stations()) {
            if (s.name == name)
                return s;
        }
        static const RadioStation none;
        return none;
    }

    // The directory answers a search by name with the stations named in the query ("X Y Z"); the name "slow"
    // answers after a while. X has a web logo, every other station a local file as its favicon.
    void answerSearchesByName()
    {
        // The stream addresses come from the same helper as the saved stations, so a directory
        // result "A" counts as the saved A. The query "slow W Z" gives W and Z after half a
        // second, since "slow" itself adds no record, and an empty query gives no stations at all.
        world().directory.setHandler([](const Request &request) {
            const QString query = request.queryValue(QStringLiteral("name"));
            QList<DirectoryRecord> records;
            for (const QString &name : query.split(u' ', Qt::SkipEmptyParts)) {
                const QString logo = name == u"X" ? QStringLiteral("http://127.0.0.1:1/x.png")
                                                  : QStringLiteral("file:///etc/") + name + QStringLiteral(".png");
                if (name != u"slow")
                    records.append({name, station(name).streamURL, QStringLiteral("Norway"),
                        QStringLiteral("jazz, rock"), QStringLiteral("MP3"), 128, logo});
            }
            Response answer = testsupport::directoryAnswer(records);
            if (query.contains(u"slow"))
                answer.headDelayMs = 500;
            return answer;
        });
    }

    // Returns only when the loads have ended and tells whether they did in time. Tests that need a
    // load still under way call the store's search() directly.
    bool search(const QString &query)
    {
        store().search(query);
        return world().loadsEnded();
    }

    // The player made most recently. Starting a station makes a new one, so ask again after each
    // start; a kept pointer would still mean the earlier player, with its own call counts.
    testsupport::FakeSystemStreamPlayer *player() { return world().playback.latest(); }

private:
    std::unique_ptr<BrowserWorld> m_world;
};

// Every change of what a list shows reaches the view as insertions, removals, moves or data changes of the touched
// rows and roles, one pass per turn of the event loop; never as a reset.
TEST_F(StationLists, ChangesArriveByDifference)
{
    // The numbers follow from the list A B C D E. "Ca" sorts behind C and lands at 3. Marking D
    // moves it from 3 to 1, behind the favourite A, and then its star roles change. The filter
    // hides E at 4 and B at 1, from the bottom up so that the second index still holds, and
    // switching it off inserts them from the top down for the same reason.
    const struct
    {
        const char *name;
        Source source;
        std::function<void(StationLists &)> before;
        std::function<void(StationLists &)> change;
        QStringList events;
    } cases[] = {
        {"add", Source::Saved, {}, [](StationLists &t) { t.store().add(station(QStringLiteral("Ca"))); },
            {"insert 3-3"}},
        {"remove", Source::Saved, {}, [](StationLists &t) { t.store().remove(t.saved(QStringLiteral("C"))); },
            {"remove 2-2"}},
        {"favourite", Source::Saved, {},
            [](StationLists &t) { t.store().toggleFavorite(t.saved(QStringLiteral("D"))); },
            {"move 3 before 1", "data 1-1 [favorite starGlyph starToolTip]"}},
        {"filter on", Source::Saved, {}, [](StationLists &t) { t.store().setHifiFilter(minimumBitrate(192)); },
            {"remove 4-4", "remove 1-1"}},
        {"filter off", Source::Saved, [](StationLists &t) { t.store().setHifiFilter(minimumBitrate(192)); },
            [](StationLists &t) { t.store().setHifiFilter({}); }, {"insert 1-1", "insert 4-4"}},
        {"play", Source::Saved, {}, [](StationLists &t) { t.store().play(t.saved(QStringLiteral("B"))); },
            {"data 0-0 [current fallbackGlyph]", "data 1-1 [connecting current fallbackGlyph overlay pictureOpacity]"}},
        {"playing", Source::Saved, [](StationLists &t) { t.store().play(t.saved(QStringLiteral("B"))); },
            [](StationLists &t) { t.player()->reportTimeControl(TimeControl::Playing); },
            {"data 1-1 [connecting overlay playing]"}},
        {"pause", Source::Saved,
            [](StationLists &t) {
                // The setup has to reach Playing, so that the toggle is a pause. The events leave
                // out the "current" role, because a paused station is still the current one.
                t.store().play(t.saved(QStringLiteral("B")));
                t.player()->reportTimeControl(TimeControl::Playing);
            },
            [](StationLists &t) { t.store().togglePlay(); }, {"data 1-1 [overlay pictureOpacity playing]"}},
        {"preset saved", Source::Oi, {}, [](StationLists &t) { t.store().add(RadioStation::punkPresets().at(2)); },
            {"data 2-2 [saveAccent saveGlyph saveToolTip saved]"}},
        {"overlapping reload", Source::Directory,
            [](StationLists &t) {
                // Starts the list as X Y Z, the state the two overlapping searches below have to
                // be compared with.
                t.answerSearchesByName();
                t.search(QStringLiteral("X Y Z"));
            },
            [](StationLists &t) {
                // The first of two searches and the slower one; it is overtaken before it answers.
                // The list then goes from X Y Z to Y V X: Z is removed at 2, X moves behind Y
                // ("before 2" is the end of the two rows left), and V goes in between at 1.
                t.store().search(QStringLiteral("slow W Z"));
                t.search(QStringLiteral("Y V X"));
                testsupport::spin(700); // the slow answer comes and changes nothing
            },
            {"remove 2-2", "move 0 before 2", "insert 1-1"}},
    };
    for (const auto &c : cases) {
        // Each case starts from a new world, so the row numbers do not depend on the cases before
        // it.
        reset();
        if (c.before)
            c.before(*this);
        const auto model = listOf(store(), c.source);
        // Lets changes left over from the setup reach the model before the watch starts. Otherwise
        // they would be counted with the tested change.
        nextTurn();
        ModelWatch watch(model.get());
        c.change(*this);
        // A single turn has to be enough, which shows that the changes arrive in one pass.
        nextTurn();
        EXPECT_EQ(watch.events, c.events) << c.name;
        // The events alone could match while the rows hold stale data, so the updated rows are
        // also compared with those of a list built from scratch.
        EXPECT_EQ(model->rows(), listOf(store(), c.source)->rows()) << c.name << ": the rows a new list would show";
    }
}

// What the rows show follows the store: each case reads one row's roles before and after a change.
TEST_F(StationLists, RowsShowWhatTheStoreSays)
{
    // Only the roles named in a map are checked. A case without a change describes a fixed state,
    // and its second map stays empty.
    const struct
    {
        const char *name;
        Source source;
        std::function<void(StationLists &)> change;
        const char *row; // the station read
        QVariantMap before;
        QVariantMap after;
    } cases[] = {
        {"a library change flips a directory row's save button", Source::Directory,
            [](StationLists &t) { t.store().add(station(QStringLiteral("X"))); }, "X",
            {{"saved", false}, {"saveGlyph", "plus.circle"}, {"saveAccent", false},
                {"saveToolTip", "Lagre i Mine kanaler"}},
            {{"saved", true}, {"saveGlyph", "checkmark.circle.fill"}, {"saveAccent", true},
                {"saveToolTip", "Fjern fra Mine kanaler"}}},
        {"the saved tab's button always removes", Source::Saved, {}, "B",
            {{"saved", true}, {"saveGlyph", "trash"}, {"saveAccent", false}, {"saveToolTip", "Fjern kanal"},
                {"showsStar", true}},
            {}},
        {"the directory shows no star", Source::Directory, {}, "X", {{"showsStar", false}}, {}},
        {"a favourite fills the star", Source::Saved,
            [](StationLists &t) { t.store().toggleFavorite(t.saved(QStringLiteral("B"))); }, "B",
            {{"favorite", false}, {"starGlyph", "star"}, {"starToolTip", "Merk som favoritt"}},
            {{"favorite", true}, {"starGlyph", "star.fill"}, {"starToolTip", "Fjern fra favoritter"}}},
        {"playing lights the row, dims the picture and shows the pause glyph", Source::Saved,
            [](StationLists &t) {
                // play() alone leaves the station connecting. The fake player has to report
                // Playing before the row counts as playing, which is the difference from the
                // "connecting" case further down.
                t.store().play(t.saved(QStringLiteral("B")));
                t.player()->reportTimeControl(TimeControl::Playing);
            },
            "B",
            {{"current", false}, {"playing", false}, {"connecting", false}, {"fallbackGlyph", "play.fill"},
                {"pictureOpacity", 0.92}, {"overlay", int(StationListModel::Overlay::NoOverlay)}},
            {{"current", true}, {"playing", true}, {"connecting", false}, {"fallbackGlyph", "radio"},
                {"pictureOpacity", 0.45}, {"overlay", int(StationListModel::Overlay::PauseGlyph)}}},
        {"connecting wins over the pause glyph", Source::Saved,
            [](StationLists &t) { t.store().play(t.saved(QStringLiteral("C"))); }, "C", {{"connecting", false}},
            {{"connecting", true}, {"playing", false}, {"current", true},
                {"overlay", int(StationListModel::Overlay::Spinner)}, {"pictureOpacity", 0.45}}},
        {"the first station is current but idle at start", Source::Saved, {}, "A",
            {{"current", true}, {"playing", false}, {"connecting", false}, {"pictureOpacity", 0.92},
                {"overlay", int(StationListModel::Overlay::NoOverlay)}, {"fallbackGlyph", "radio"}},
            {}},
        {"a directory row's logo is its favicon when that is a web address", Source::Directory, {}, "X",
            {{"logoURL", QUrl(QStringLiteral("http://127.0.0.1:1/x.png"))}, {"subtitle", "Norway · jazz, rock"},
                {"formatBadge", "MP3 · 128k"}, {"lossless", false}},
            {}},
        {"a favicon on the local disk gives no logo", Source::Directory, {}, "Y", {{"logoURL", QUrl()}}, {}},
        {"station texts and badges", Source::Saved, {}, "A",
            {{"name", "A"}, {"subtitle", "Nettradio"}, {"formatBadge", "FLAC · 1411k"}, {"lossless", true},
                {"backup", false}, {"logoURL", QUrl()}, {"healthShown", false}, {"healthStatus", "unknown"},
                {"healthToolTip", "Ikke sjekket ennå"}, {"latencyText", ""}},
            {}},
    };
    for (const auto &c : cases) {
        reset();
        // Every case gets the same two search results, X and Y, so the directory list has rows,
        // while the saved cases read the five library stations.
        answerSearchesByName();
        ASSERT_TRUE(search(QStringLiteral("X Y")));
        const auto model = listOf(store(), c.source);
        // Compares both sides as text, so that an enum role matches the plain number in the table
        // and a bool matches "true" or "false". The ASSERT ends only this lambda, so a missing row
        // is reported and the loop goes on.
        const auto read = [&](const QVariantMap &expected) {
            const int row = rowOf(*model, QString::fromUtf8(c.row));
            ASSERT_GE(row, 0) << c.name;
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                const QVariant shown = value(*model, row, it.key().toUtf8().constData());
                EXPECT_EQ(shown.toString(), it.value().toString()) << c.name << ": " << it.key().toStdString();
            }
        };
        // The same model is read before and after the change, so the second reading shows that a
        // live list follows the store.
        read(c.before);
        if (!c.change)
            continue;
        c.change(*this);
        nextTurn();
        read(c.after);
    }
}

TEST_F(StationLists, HealthColoursTheDotAndShowsTheLatencyOfAnsweringStations)
{
    // One local server plays all the stations as well as the mirror, and the path decides how each
    // behaves.
    TestHttpServer streams;
    streams.setHandler([](const Request &request) {
        // Refuses every path that begins with "/dead". The slow station answers correctly but
        // after 1.6 seconds, which is long enough to be graded slow and still count as answering,
        // and the mirror answers at once.
        if (request.path.startsWith(u"/dead"))
            return Response::status(404);
        Response ok = Response::ok("");
        if (request.path == u"/slow")
            ok.headDelayMs = 1600;
        return ok;
    });
    // The dead station without a backup gains the directory's working mirror.
    world().directory.setHandler([&](const Request &) {
        return testsupport::directoryAnswer(
            {{QStringLiteral("Dead mirror"), streams.url(QStringLiteral("/mirror")).toString()}});
    });
    // Builds a saved station whose stream is a path on the local server.
    const auto at = [&](const char *name, const char *path) {
        return statefiles::station(QString::fromUtf8(name), streams.url(QString::fromUtf8(path)).toString());
    };
    // Replaces the five stations of the fixture, so the list has just these three rows.
    world().saveLibrary({at("Fast", "/fast"), at("Slow", "/slow"), at("Dead", "/dead")});
    const auto model = listOf(store(), Source::Saved);
    // Set before the watch is attached, so that the recolouring is not among the events. The theme
    // matters here because the dot of a station being checked uses its accent colour.
    model->setTheme(QStringLiteral("neon"));
    ModelWatch watch(model.get());

    store().checkAllStationHealth();
    nextTurn();
    // All three rows must show "checking" after a single turn, before the outcome of any check is
    // known.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(value(*model, row, "healthStatus").toString(), QStringLiteral("checking"));
        EXPECT_EQ(value(*model, row, "healthColor").value<QColor>(), QColor::fromRgbF(0, 0.90f, 1))
            << "the neon accent";
        EXPECT_EQ(value(*model, row, "healthToolTip").toString(), QStringLiteral("Sjekker tilkobling …"));
    }
    ASSERT_TRUE(waitFor([&] { return !store().checkingHealth(); }, 20000));
    nextTurn();

    // The rows are sorted by the list and not in the order they were saved, so each one is looked
    // up by name.
    const int fast = rowOf(*model, QStringLiteral("Fast"));
    const int slow = rowOf(*model, QStringLiteral("Slow"));
    const int dead = rowOf(*model, QStringLiteral("Dead"));
    // The dots of finished checks have fixed colours: green for online, and the two below for slow
    // and offline.
    EXPECT_EQ(value(*model, fast, "healthColor").value<QColor>(), QColor::fromRgbF(0.26f, 0.90f, 0.48f));
    // The measured time differs from run to run, so only its form is checked: the separator, a
    // whole number and "ms".
    EXPECT_TRUE(
        value(*model, fast, "latencyText").toString().contains(QRegularExpression(QStringLiteral("^· \\d+ ms$"))));
    EXPECT_EQ(value(*model, slow, "healthColor").value<QColor>(), QColor(0xFF, 0x9F, 0x0A));
    // A delay of 1600 ms gives a figure such as "· 1612 ms", so the leading 1 is as much as can be
    // relied on.
    EXPECT_TRUE(value(*model, slow, "latencyText").toString().startsWith(u"· 1"));
    EXPECT_EQ(value(*model, dead, "healthColor").value<QColor>(), QColor(0xFF, 0x45, 0x3A));
    // A station that did not answer has no latency to show. Its single check failed, which gives
    // the uptime of 0% in the tool tip.
    EXPECT_EQ(value(*model, dead, "latencyText").toString(), QString());
    EXPECT_EQ(value(*model, dead, "healthToolTip").toString(), QStringLiteral("Offline · Oppetid 0%"));
    EXPECT_TRUE(value(*model, dead, "backup").toBool()) << "the mirror found for it";
    EXPECT_FALSE(watch.structural()) << watch.events.join(u", ").toStdString();
    // The set has to match exactly. "backup" is in it because of the mirror found for the dead
    // station; the sweep at the end of the file, where every station already has a backup, expects
    // the same set without it.
    EXPECT_EQ(watch.changedRoles,
        (QSet<QString> {"healthColor", "healthShown", "healthStatus", "healthToolTip", "latencyText", "backup"}));

    // One signal covers all rows, and it comes at once, without a turn of the event loop.
    model->setTheme(QStringLiteral("punk"));
    EXPECT_EQ(watch.events.last(), QStringLiteral("data 0-2 [healthColor]")) << "a new theme recolours the dots";
}

// The texts a list shows around or instead of its rows.
TEST_F(StationLists, EmptyStatusAndHintTexts)
{
    using Status = StationListModel::Status;
    // The cases below expect this text and the Oi! text in Norwegian even with English on. The
    // Dub! text is the one that follows the language here.
    const QString savedEmpty = QStringLiteral(
        "Ingen lagrede kanaler ennå. Legg til en kanal eller finn nye under Concierge, Lokale, Populære eller Søk.");
    const QString savedFiltered
        = QStringLiteral("Ingen lagrede kanaler matcher Hi-Fi-filteret. Juster filteret eller klikk «Hent FLAC».");
    const QString oiEmpty = QStringLiteral(
        "Ingen av punk-kanalene matcher gjeldende Hi-Fi-filter. Juster eller nullstill Hi-Fi-filteret.");
    const QString hint
        = QStringLiteral("Søk i tusenvis av nettradiokanaler fra Radio Browser, eller velg en snarvei over.");
    // The two kinds of text belong to different lists: the saved and preset cases may have an
    // empty text but no status line, and the directory cases have a status line but no empty text.
    const struct
    {
        const char *name;
        Source source;
        bool english;
        bool searchHint;
        std::function<void(StationLists &)> setup;
        QString empty;
        Status status;
        QString statusText;
        int rows;
    } cases[] = {
        {"library", Source::Saved, false, false, {}, {}, Status::NoLine, {}, 5},
        {"empty library", Source::Saved, true, false, [](StationLists &t) { t.world().saveLibrary({}); }, savedEmpty,
            Status::NoLine, {}, 0},
        {"empty library, filter on", Source::Saved, false, false,
            [](StationLists &t) {
                // A minimum of 1 counts as an active filter, so the text speaks of the filter even
                // though there is no station it could hide. The case after this one sets -5, which
                // does not count, and gets the plain text.
                t.world().saveLibrary({});
                t.store().setHifiFilter(minimumBitrate(1));
            },
            savedFiltered, Status::NoLine, {}, 0},
        {"empty library, a negative minimum (not active)", Source::Saved, false, false,
            [](StationLists &t) {
                t.world().saveLibrary({});
                t.store().setHifiFilter(minimumBitrate(-5));
            },
            savedEmpty, Status::NoLine, {}, 0},
        {"filter hides every saved station", Source::Saved, false, false,
            [](StationLists &t) { t.store().setHifiFilter(codecOnly(AudioCodecFilter::ogg)); }, savedFiltered,
            Status::NoLine, {}, 0},
        {"Oi! under FLAC", Source::Oi, true, false,
            [](StationLists &t) { t.store().setHifiFilter(codecOnly(AudioCodecFilter::flac)); }, oiEmpty,
            Status::NoLine, {}, 0},
        {"Oi! lossless only", Source::Oi, false, false,
            [](StationLists &t) {
                // A second way to empty the preset list: the text depends on a filter being active
                // and not on which of its conditions it was.
                HiFiFilter lossless;
                lossless.losslessOnly = true;
                t.store().setHifiFilter(lossless);
            },
            oiEmpty, Status::NoLine, {}, 0},
        {"Oi!", Source::Oi, false, false, {}, {}, Status::NoLine, {}, 11},
        {"Dub! under FLAC", Source::Dub, false, false,
            [](StationLists &t) { t.store().setHifiFilter(codecOnly(AudioCodecFilter::flac)); },
            QStringLiteral("Ingen av reggae-kanalene matcher gjeldende Hi-Fi-filter."), Status::NoLine, {}, 0},
        {"Dub! under FLAC in English", Source::Dub, true, false,
            [](StationLists &t) { t.store().setHifiFilter(codecOnly(AudioCodecFilter::flac)); },
            QStringLiteral("No reggae stations match the current Hi-Fi filter."), Status::NoLine, {}, 0},
        {"Dub!", Source::Dub, false, false, {}, {}, Status::NoLine, {}, 10},
        {"search tab before any load", Source::Directory, false, true, {}, {}, Status::Hint, hint, 0},
        {"local before any load", Source::Directory, false, false, {}, {}, Status::NoLine, {}, 0},
        {"loading", Source::Directory, false, true,
            [](StationLists &t) {
                // The answer is held back far longer than the single turn below takes, so the load
                // is still running when the status is read.
                t.world().directory.setHandler([](const Request &) {
                    Response late = testsupport::directoryAnswer({});
                    late.headDelayMs = 3000;
                    return late;
                });
                // Started and deliberately not waited for.
                t.store().loadLocal();
            },
            {}, Status::Loading, QStringLiteral("Henter radiokanaler …"), 0},
        {"nothing found", Source::Directory, false, true,
            [](StationLists &t) {
                // An empty query gets an answer with no stations, which is a success with nothing
                // in it. The notice therefore differs from the one for a server that fails, in the
                // next case.
                t.answerSearchesByName();
                t.search(QString());
            },
            {}, Status::Notice, RadioStore::searchEmptyText, 0},
        {"directory down", Source::Directory, false, true,
            [](StationLists &t) {
                t.world().directory.setHandler([](const Request &) { return Response::status(503); });
                t.search(QStringLiteral("jazz"));
            },
            {}, Status::Notice, RadioStore::searchFailedText, 0},
        {"popular down", Source::Directory, false, false,
            [](StationLists &t) {
                // A failed load of popular stations has a notice of its own, apart from the one
                // for a failed search.
                t.world().directory.setHandler([](const Request &) { return Response::status(503); });
                t.store().loadPopular();
                // loadPopular() returns before the answer is in, so the failure has to be waited
                // for here; search() in the other cases does this itself.
                t.world().loadsEnded();
            },
            {}, Status::Notice, RadioStore::popularFailedText, 0},
        {"the filter hides every result: no hint", Source::Directory, false, true,
            [](StationLists &t) {
                // The search finds X, an MP3 station, and the FLAC filter then hides it. The list
                // is empty, but a load has succeeded, so neither the hint nor a notice may appear.
                t.answerSearchesByName();
                t.search(QStringLiteral("X"));
                t.store().setHifiFilter(codecOnly(AudioCodecFilter::flac));
            },
            {}, Status::NoLine, {}, 0},
    };
    for (const auto &c : cases) {
        reset();
        if (c.setup)
            c.setup(*this);
        // Built by hand and not with listOf(), so that the language, the hint and the source are
        // all in place before the store fills the model.
        auto model = std::make_unique<StationListModel>();
        model->setEnglish(c.english);
        model->setSearchHint(c.searchHint);
        model->setSource(c.source);
        model->setStore(&store());
        nextTurn();
        EXPECT_EQ(model->emptyText(), c.empty) << c.name;
        EXPECT_EQ(model->status(), c.status) << c.name;
        EXPECT_EQ(model->statusText(), c.statusText) << c.name;
        EXPECT_EQ(model->count(), c.rows) << c.name;
    }
}

TEST_F(StationLists, TheOiAndDubHeadersSpeakBothLanguagesAndSearchForMore)
{
    // The button under each header starts a real search, so the directory needs an answer ready.
    answerSearchesByName();
    // The word searched for is the same in both languages; just the texts around it change. The
    // saved list has no header, so all five of its texts are empty.
    const struct
    {
        Source source;
        bool english;
        QStringList texts; // flag, title, subtitle, button, query
    } cases[] = {
        {Source::Oi, false,
            {"🇬🇧", "OI! — PUNK '77 KANALER",
                "Forhåndsinnstilte punk-, Oi!-, hardcore- og ska-punk-stasjoner — klare til å vrenges opp.",
                "Flere punk-kanaler", "punk"}},
        {Source::Oi, true,
            {"🇬🇧", "OI! — PUNK '77 STATIONS", "Curated punk, Oi!, hardcore, and ska-punk stations — ready to crank up.",
                "More punk stations", "punk"}},
        {Source::Dub, false,
            {"🇯🇲", "DUB! — KINGSTON REGGAE & DUB",
                "Forhåndsinnstilte roots reggae-, dub-, rocksteady- og ska-kanaler rett fra lydsystemet.",
                "Flere reggae-kanaler", "reggae"}},
        {Source::Dub, true,
            {"🇯🇲", "DUB! — KINGSTON REGGAE & DUB",
                "Curated roots reggae, dub, rocksteady, and ska stations straight from the sound system.",
                "More reggae stations", "reggae"}},
        {Source::Saved, false, {"", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        auto model = listOf(store(), c.source);
        // Set after the store this time, so the texts also have to follow a language change in a
        // live model.
        model->setEnglish(c.english);
        nextTurn();
        EXPECT_EQ((QStringList {model->headerFlag(), model->headerTitle(), model->headerSubtitle(),
                      model->moreStationsText(), model->moreStationsQuery()}),
            c.texts);
        // A list without a query has no button to try.
        if (c.texts.last().isEmpty())
            continue;
        // The cases share one world, so requests from the case before have to be dropped for the
        // count of exactly one to hold.
        world().directory.clearRequests();
        model->searchMoreStations();
        ASSERT_TRUE(world().loadsEnded());
        ASSERT_EQ(world().directory.requestCount(), 1);
        // Checks the raw query as well as the name, since a parameter sent with an empty value
        // would otherwise pass for one that was left out.
        const Request sent = world().directory.requests().first();
        EXPECT_EQ(sent.queryValue(QStringLiteral("name")), c.texts.last());
        EXPECT_FALSE(sent.rawQuery.contains("countrycode")) << "no country code";
        EXPECT_FALSE(sent.rawQuery.contains("tag")) << "no tag";
    }
}

// Clicks, stars and save buttons per list. A click on the current station pauses and resumes it in the saved and
// preset lists, and starts it anew in the directory list; "current" is what the store says at the click.
TEST_F(StationLists, RowActionsFollowTheirList)
{
    answerSearchesByName();
    // A is both in the library and among the results, while X is a result only. The save buttons
    // at the end need one of each.
    ASSERT_TRUE(search(QStringLiteral("A X")));
    const auto savedList = listOf(store(), Source::Saved);
    const auto oiList = listOf(store(), Source::Oi);
    const auto directory = listOf(store(), Source::Directory);

    savedList->activate(rowOf(*savedList, QStringLiteral("B")));
    ASSERT_EQ(store().current()->name, QStringLiteral("B"));
    // Counted after B has started. If the count is the same after the pause and the resume, both
    // acted on the same player and no new stream was opened.
    const int made = int(world().playback.made.size());
    // The click pauses only a station that plays, so the fake player has to report it first.
    player()->reportTimeControl(TimeControl::Playing);
    savedList->activate(rowOf(*savedList, QStringLiteral("B")));
    EXPECT_EQ(player()->pauseCalls, 1) << "the saved list pauses the current station";
    savedList->activate(rowOf(*savedList, QStringLiteral("B")));
    EXPECT_EQ(player()->playCalls, 1) << "and resumes it";
    EXPECT_EQ(world().playback.made.size(), made);

    // The row still says B is current, but the store has moved on: the click plays B again.
    store().play(saved(QStringLiteral("C")));
    // No turn has passed since C was started, so the row is still out of date at this point. A
    // click that trusted the row would toggle C and not start B.
    savedList->activate(rowOf(*savedList, QStringLiteral("B")));
    EXPECT_EQ(store().current()->name, QStringLiteral("B"));
    nextTurn();

    // Starts A from the directory so that the second click meets a current, playing station, the
    // same position in which the saved list paused.
    directory->activate(rowOf(*directory, QStringLiteral("A")));
    player()->reportTimeControl(TimeControl::Playing);
    const int before = int(world().playback.made.size());
    directory->activate(rowOf(*directory, QStringLiteral("A")));
    EXPECT_EQ(world().playback.made.size(), before + 1) << "the directory starts the current station anew";
    // Back to connecting: the second click opened the stream afresh and did not toggle it.
    EXPECT_EQ(store().state(), RadioPlaybackState::connecting());

    // A preset made current while the fake player plays (playing a preset itself would reach its real host).
    const RadioStation punk = RadioStation::punkPresets().at(0);
    player()->reportTimeControl(TimeControl::Playing);
    // Puts the preset on the air with neither artist nor title. The latest player stays the one
    // from the directory click, so its pause count starts at 0.
    RadioStoreTestAccess::onAir(store(), punk, std::nullopt, std::nullopt);
    // Starting a station would add to the history, so an unchanged length shows that the click was
    // a pause and nothing more.
    const qsizetype history = store().history().size();
    oiList->activate(0);
    EXPECT_EQ(player()->pauseCalls, 1) << "the Oi! list pauses its current station";
    EXPECT_EQ(store().history().size(), history) << "nothing started";

    // Save buttons: directory and preset rows save or remove by the mark they show; the saved list removes.
    nextTurn();
    // The button acts on the mark the row shows, so a turn has to pass between a change in the
    // library and the next click on the same row. That is why nextTurn() comes before this click
    // and again between the two.
    directory->saveOrRemove(rowOf(*directory, QStringLiteral("X")));
    // The station asked about is built anew from its name. It counts as saved because it stands
    // for the same stream, not because it is the same record.
    EXPECT_TRUE(store().isSaved(station(QStringLiteral("X"))));
    nextTurn();
    directory->saveOrRemove(rowOf(*directory, QStringLiteral("X")));
    EXPECT_FALSE(store().isSaved(station(QStringLiteral("X"))));
    // A has been in the library from the start and not through this list, yet the row still shows
    // it as saved, and the click removes it.
    directory->saveOrRemove(rowOf(*directory, QStringLiteral("A")));
    EXPECT_FALSE(store().isSaved(station(QStringLiteral("A")))) << "a saved directory row is removed";
    oiList->saveOrRemove(0);
    EXPECT_TRUE(store().isSaved(punk));
    nextTurn();
    oiList->saveOrRemove(0);
    EXPECT_FALSE(store().isSaved(punk));
    // In the saved list the button has just one meaning, so here a single click is enough.
    savedList->saveOrRemove(rowOf(*savedList, QStringLiteral("E")));
    EXPECT_FALSE(store().isSaved(station(QStringLiteral("E"))));

    // The directory has no star.
    nextTurn();
    // Compares the whole library and not just one mark, so that any side effect of the click would
    // show.
    const QList<RadioStation> library = store().stations();
    directory->toggleFavorite(0);
    EXPECT_EQ(store().stations(), library);
    savedList->toggleFavorite(rowOf(*savedList, QStringLiteral("C")));
    EXPECT_TRUE(saved(QStringLiteral("C")).isFavorite);
}

// A preset's star shows the saved copy's mark, the one its click flips; an unsaved preset's star does nothing.
TEST_F(StationLists, APresetStarShowsTheSavedCopy)
{
    // The preset list keeps the order of the presets, so index 3 is also row 3; the name is
    // checked below to make sure.
    const RadioStation preset = RadioStation::reggaePresets().at(3);
    const auto dubList = listOf(store(), Source::Dub);
    const int row = 3;
    ASSERT_EQ(value(*dubList, row, "name").toString(), preset.name);
    ASSERT_FALSE(value(*dubList, row, "favorite").toBool());

    // The file is compared byte for byte after the click, to show that an unsaved preset is
    // neither marked nor quietly added to the library.
    const QByteArray before = statefiles::read(world().xdg, QStringLiteral("Stations.json"));
    dubList->toggleFavorite(row);
    nextTurn();
    EXPECT_FALSE(value(*dubList, row, "favorite").toBool());
    EXPECT_EQ(statefiles::read(world().xdg, QStringLiteral("Stations.json")), before) << "nothing saved";

    // The mark is set on a copy. The preset itself stays unmarked, so a filled star can come only
    // from the saved station.
    RadioStation favourite = preset;
    favourite.isFavorite = true;
    store().add(favourite);
    nextTurn();
    EXPECT_TRUE(value(*dubList, row, "favorite").toBool()) << "a saved favourite shows a filled star";
    EXPECT_EQ(value(*dubList, row, "starGlyph").toString(), QStringLiteral("star.fill"));
    EXPECT_EQ(value(*dubList, row, "starToolTip").toString(), QStringLiteral("Fjern fra favoritter"));

    // The row has to change after each of these two clicks, off and then on again, which shows
    // that it follows the saved copy and not the value it was added with.
    dubList->toggleFavorite(row);
    nextTurn();
    EXPECT_FALSE(value(*dubList, row, "favorite").toBool()) << "the click flips the saved copy";
    EXPECT_EQ(value(*dubList, row, "starToolTip").toString(), QStringLiteral("Merk som favoritt"));
    dubList->toggleFavorite(row);
    nextTurn();
    EXPECT_TRUE(value(*dubList, row, "favorite").toBool());
    // Looks in the library itself, so the mark was really changed there and not just in the row.
    EXPECT_TRUE(saved(preset.name).isFavorite);
}

// Only the latest directory load publishes and ends the progress line; the rows of the last results stay under
// the progress line until then.
TEST_F(StationLists, TheLatestLoadEndsTheProgressLine)
{
    using Status = StationListModel::Status;
    answerSearchesByName();
    ASSERT_TRUE(search(QStringLiteral("X")));
    const auto directory = listOf(store(), Source::Directory);

    // Two loads overlap: "Y" is answered at once, and "slow Z" half a second later. Neither is
    // waited for.
    store().search(QStringLiteral("Y"));
    store().search(QStringLiteral("slow Z"));
    nextTurn();
    EXPECT_EQ(directory->status(), Status::Loading);
    EXPECT_EQ(names(*directory), QStringList {"X"});
    // The request for X from the setup counts too, so three means that both of the later searches
    // have reached the server.
    ASSERT_TRUE(world().directory.waitForRequests(3));
    // Shorter than the half second of the slow answer, so at this point the first load is over and
    // the second is not.
    testsupport::spin(200); // "Y" has ended meanwhile
    EXPECT_EQ(directory->status(), Status::Loading) << "an earlier load does not end the line";
    EXPECT_EQ(names(*directory), QStringList {"X"});
    ASSERT_TRUE(world().loadsEnded());
    nextTurn();
    EXPECT_EQ(directory->status(), Status::NoLine);
    // Y's results were dropped even though they came first; "slow" gives no station, so Z is the
    // one row.
    EXPECT_EQ(names(*directory), QStringList {"Z"});
}

// A view builds the model before it sets its properties: the rows come once, for the source it set.
TEST_F(StationLists, AModelMadeInQmlFillsOnceWithItsSource)
{
    QQmlEngine engine;
    // The QML modules are kept in the program's resources, so the engine has to look there to find
    // the import.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The object below refers to the store by this name, so it has to be known before the object
    // is completed.
    engine.rootContext()->setContextProperty(QStringLiteral("testStore"), &store());
    QQmlComponent component(&engine);
    // The two extra properties read enum values by their QML names, and the end of the test
    // compares them with the C++ values.
    component.setData(R"(
        import QtQml
        import Quillbrassa.Browsers
        StationListModel {
            property int spinner: StationListModel.Spinner
            property int loading: StationListModel.Loading
            store: testStore; source: StationListModel.Dub; english: true
        }
    )",
        QUrl());
    // Stops before the object is complete, so that the watch can be attached before any rows
    // arrive. The caller owns the object, and it is declared after the engine so that it goes
    // first.
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *model = qobject_cast<StationListModel *>(object.get());
    ASSERT_TRUE(model);
    ModelWatch watch(model);
    component.completeCreate();
    // The store is written before the source, so a model that filled as soon as it had a store
    // would fill twice, the first time for its default source.
    EXPECT_EQ(watch.events, QStringList {"reset"});
    EXPECT_EQ(model->count(), 10);
    EXPECT_EQ(model->moreStationsText(), QStringLiteral("More reggae stations"));
    EXPECT_EQ(model->property("spinner").toInt(), int(StationListModel::Overlay::Spinner));
    EXPECT_EQ(model->property("loading").toInt(), int(StationListModel::Status::Loading));
}

// The concierge's results are new records on every request: rows pair by station id, and a click always plays.
TEST_F(StationLists, ConciergeRowsPairByStationIdAndAlwaysPlay)
{
    // Both requests get the same two stations with the same addresses, so that any difference
    // between them lies in the ids.
    world().directory.setHandler([](const Request &) {
        return testsupport::directoryAnswer({{QStringLiteral("X"), station(QStringLiteral("X")).streamURL},
            {QStringLiteral("Y"), station(QStringLiteral("Y")).streamURL}});
    });
    // Waits for the request to end and tells whether it did, so the same steps can be asserted
    // twice.
    const auto ask = [&] {
        store().askConcierge(QStringLiteral("jazz fra Norge"));
        return waitFor([&] { return !store().conciergeSearching(); });
    };
    ASSERT_TRUE(ask());
    const auto concierge = listOf(store(), Source::Concierge);
    ASSERT_EQ(concierge->count(), 2);
    EXPECT_FALSE(value(*concierge, 0, "showsStar").toBool());
    ModelWatch watch(concierge.get());
    ASSERT_TRUE(ask());
    nextTurn();
    // Names and addresses are the same as before, but each answer makes records with new ids, and
    // nothing pairs. The two neighbouring rows are reported as one range for each event.
    EXPECT_EQ(watch.events, (QStringList {"remove 0-1", "insert 0-1"})) << "new ids are new rows";

    // Looked up after the second request, since that request replaced the rows.
    const int x = rowOf(*concierge, QStringLiteral("X"));
    concierge->activate(x);
    player()->reportTimeControl(TimeControl::Playing);
    const qsizetype made = world().playback.made.size();
    // The station is current and playing by now. The saved list would pause it, but this list
    // opens it again with a new player.
    concierge->activate(x);
    EXPECT_EQ(world().playback.made.size(), made + 1) << "the current station starts anew";
    concierge->saveOrRemove(x);
    EXPECT_TRUE(store().isSaved(station(QStringLiteral("X"))));
}

// A library of 10,000 stations on a few loopback hosts through a whole health sweep: every row keeps its place,
// and only the health roles change.
TEST(StationListSweep, TenThousandStationsKeepTheirRows)
{
    constexpr int stationCount = 10'000;
    // Spreads the checks over several servers, so that one server does not have to take all the
    // connections.
    constexpr int hostCount = 8;
    BrowserWorld world;
    std::vector<std::unique_ptr<TestHttpServer>> hosts;
    for (int i = 0; i < hostCount; ++i) {
        hosts.push_back(std::make_unique<TestHttpServer>());
        hosts.back()->setHandler([](const Request &request) {
            // Every tenth station, those whose number ends in 7, refuses to answer. That is 1000
            // of the 10,000, and the loop at the end recognises them by the same digit.
            return request.path.endsWith(u"7") ? Response::status(404) : Response::ok("");
        });
    }
    QList<RadioStation> library;
    for (int i = 0; i < stationCount; ++i) {
        // The number is padded to five digits, so that sorting by name is sorting by number:
        // "Station 00010" comes after "Station 00009". Station 10 is on host 2, since 10 % 8 is 2.
        RadioStation s = statefiles::station(QStringLiteral("Station %1").arg(i, 5, 10, QLatin1Char('0')),
            hosts[std::size_t(i % hostCount)]->url(QStringLiteral("/live/%1").arg(i)).toString());
        s.fallbackURLs = {QStringLiteral("https://backup.example/%1").arg(i)}; // no look-ups for the dead
        library.append(s);
    }
    world.saveLibrary(library);
    const auto model = listOf(world.store(), Source::Saved);
    ASSERT_EQ(model->count(), stationCount);
    // A copy from before the sweep, which later changes in the model do not touch.
    const QList<StationListRow> before = model->rows();
    // Attached when the list is already filled, so its first fill is not counted as a structural
    // change.
    ModelWatch watch(model.get());
    QSignalSpy published(&world.store(), &RadioStore::healthRecordsChanged);

    QElapsedTimer clock;
    clock.start();
    world.store().checkAllStationHealth();
    // The limit is generous because the time depends on the machine. It is there to stop a sweep
    // that hangs and not to measure speed.
    ASSERT_TRUE(waitFor([&] { return !world.store().checkingHealth(); }, 180'000));
    nextTurn();
    // The time and the signal counts are printed for the reader and not checked, since they differ
    // from machine to machine.
    std::printf("sweep of %d stations: %lld ms, %lld health publications, %d data signals\n", stationCount,
        qint64(clock.elapsed()), qint64(published.count()), int(watch.count(u"data")));

    EXPECT_FALSE(watch.structural());
    // An exact set: a role that should not depend on health would fail the test even if it changed
    // in just one of the 10,000 rows.
    EXPECT_EQ(watch.changedRoles,
        (QSet<QString> {"healthColor", "healthShown", "healthStatus", "healthToolTip", "latencyText"}));
    ASSERT_EQ(model->count(), stationCount);
    for (int row = 0; row < stationCount; ++row) {
        // Stops at the first row that moved, because one displaced row would otherwise report an
        // error for each row after it.
        ASSERT_EQ(model->rows().at(row).station.id, before.at(row).station.id) << row;
        const QString status = value(*model, row, "healthStatus").toString();
        // A machine busy enough to keep probes waiting past their time-out grades more stations offline.
        if (before.at(row).station.streamURL.endsWith(u'7'))
            ASSERT_EQ(status, QStringLiteral("offline")) << row;
        else
            ASSERT_TRUE(status == u"online" || status == u"offline" || status == u"slow") << row;
    }
}

} // namespace
