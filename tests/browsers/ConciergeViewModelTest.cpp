/*
 * Checks the concierge tab's logic without drawing it: first the static functions that turn a
 * language, a prompt or the search state into texts, then the live model. The ConciergeTab tests
 * let a prompt travel from the view model to the store, over HTTP to a loopback directory, and
 * back as a status, an understood request and station rows. The view model and the row model share
 * one store and never talk to each other directly. A test therefore asks through one, waits for
 * the store's search to end, gives the event loop a turn and then reads the other.
 */
#include "BrowserWorld.h"
#include "ModelWatch.h"
#include "StoreQml.h"

#include "browsers/StationListModel.h"
#include "browsers/concierge/ConciergeViewModel.h"
#include "services/ConciergeParser.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

// Pulls the statically linked QML plugin into the test binary. Without it the linker may drop the
// plugin, and the import of Quillbrassa.Concierge in the last test would not resolve.
Q_IMPORT_QML_PLUGIN(Quillbrassa_ConciergePlugin)

namespace {

using browsertest::BrowserWorld;
using browsertest::ModelWatch;
using browsertest::nextTurn;
using browsertest::station;
using testsupport::DirectoryRecord;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Status = ConciergeViewModel::Status;

TEST(ConciergeTexts, BothLanguagesWhereTheyExistAndNorwegianExamplesInGuillemets)
{
    EXPECT_EQ(ConciergeViewModel::placeholder(false),
        QStringLiteral("Spør Concierge: «Finn en japansk jazzkanal uten for mye prat» …"));
    EXPECT_EQ(ConciergeViewModel::placeholder(true),
        QStringLiteral("Ask Concierge: “Find a Japanese jazz station without much talk” …"));
    EXPECT_EQ(ConciergeViewModel::askLabel(false), QStringLiteral("Finn"));
    EXPECT_EQ(ConciergeViewModel::askLabel(true), QStringLiteral("Find"));
    EXPECT_EQ(ConciergeViewModel::parsedLabel(false), QStringLiteral("FORSTÅTT:"));
    EXPECT_EQ(ConciergeViewModel::parsedLabel(true), QStringLiteral("PARSED:"));

    QStringList labels;
    // Each example is a map of a label and a prompt, the label being the prompt in guillemets. The
    // loop checks that pairing, and the list below pins the wording and the order.
    for (const QVariant &example : ConciergeViewModel::examples()) {
        const QVariantMap map = example.toMap();
        EXPECT_EQ(map.value("label").toString(), "«" + map.value("prompt").toString() + "»");
        labels.append(map.value("label").toString());
    }
    EXPECT_EQ(labels,
        (QStringList {"«Finn en japansk jazzkanal uten for mye prat»",
            "«Finn en radiostasjon som spiller progressiv rock fra 70-tallet»",
            "«Rolig ambient eller lo-fi for fokus uten prat»", "«Fransk elektronika eller jazz med høy lydkvalitet»",
            "«Norsk indie eller rock»"}));

    // A notice passes through as given: the English row of the table expects this same Norwegian
    // sentence. The other states ignore it, so it can be handed to every call.
    const QString notice = QStringLiteral("Conciergen fant ingen eksakte treff.");
    const struct
    {
        Status status;
        bool english;
        const char *text;
    } lines[] = {
        {Status::NoStatus, false, ""},
        {Status::NoStatus, true, ""},
        {Status::Progress, false, "AI Radio Concierge finner beste treff …"},
        {Status::Progress, true, "AI Radio Concierge is finding the best matches …"},
        {Status::Notice, false, "Conciergen fant ingen eksakte treff."},
        {Status::Notice, true, "Conciergen fant ingen eksakte treff."},
        {Status::Instruction, false,
            "Beskriv hva du har lyst til å høre med vanlig norsk eller engelsk — land, sjanger, tiår, lydkvalitet "
            "eller «uten for mye prat»."},
        {Status::Instruction, true,
            "Describe what you want to listen to in plain English or Norwegian — country, genre, decade, audio "
            "quality, or “no talk”."},
    };
    for (const auto &line : lines) {
        EXPECT_EQ(ConciergeViewModel::statusText(line.status, notice, line.english), QString::fromUtf8(line.text))
            << int(line.status) << line.english;
    }
}

TEST(ConciergeTexts, TheStatusLineAndTheAskButton)
{
    // (searching, notice, unfiltered results empty) → the line
    const struct
    {
        bool searching;
        bool notice;
        bool resultsEmpty;
        Status status;
    } lines[] = {
        {true, true, true, Status::Progress},
        {true, false, false, Status::Progress},
        {false, true, true, Status::Notice},
        {false, true, false, Status::Notice},
        {false, false, true, Status::Instruction},
        {false, false, false, Status::NoStatus},
    };
    // The inputs have a precedence: searching beats a notice, and a notice beats empty results.
    // (true, true, true) gives Progress, (false, true, true) gives Notice, and the instruction
    // needs all but the last to be false.
    for (const auto &line : lines) {
        EXPECT_EQ(ConciergeViewModel::status(line.searching, line.notice, line.resultsEmpty), line.status)
            << line.searching << line.notice << line.resultsEmpty;
    }

    // A prompt of nothing but spaces, tabs or line breaks counts as blank, while blanks around a
    // word do no harm. A running search disables the button whatever the prompt.
    const struct
    {
        const char *prompt;
        bool searching;
        bool enabled;
    } prompts[] = {
        {"", false, false},
        {"   ", false, false},
        {" \n\t", false, false},
        {"jazz", false, true},
        {"  jazz  ", false, true},
        {"jazz", true, false},
    };
    for (const auto &p : prompts) {
        EXPECT_EQ(ConciergeViewModel::askEnabled(p.searching, QString::fromUtf8(p.prompt)), p.enabled)
            << '"' << p.prompt << '"' << p.searching;
    }
}

// The tab over a real store and a loopback directory that answers the concierge's queries with stations named by
// X and Y, and a search by the name "ingenting" with none; a search by the name "stille" answers late.
class ConciergeTab : public ::testing::Test
{
protected:
    ConciergeTab()
    {
        // The answer depends on the name parameter alone, so a query without one also gets X and
        // Y. The stream addresses come from the same station() helper the tests use, which lets
        // them look X up in the store later.
        world.directory.setHandler([](const TestHttpServer::Request &request) {
            const QString name = request.queryValue(QStringLiteral("name"));
            TestHttpServer::Response answer = name == u"ingenting"
                ? testsupport::directoryAnswer({})
                : testsupport::directoryAnswer({{QStringLiteral("X"), station(QStringLiteral("X")).streamURL},
                    {QStringLiteral("Y"), station(QStringLiteral("Y"), QStringLiteral("MP3"), 64).streamURL}});
            // The delay holds the search open long enough for a test to look at the state in
            // between.
            if (name == u"stille")
                answer.headDelayMs = 400;
            return answer;
        });
        model.setStore(&world.store());
        rows.setSource(StationListModel::Source::Concierge);
        rows.setStore(&world.store());
    }

    // An idle store satisfies this at once, so it means something only after a request. That works
    // because the store is already searching when ask() returns.
    bool ended()
    {
        return waitFor([&] { return !world.store().conciergeSearching(); });
    }
    // Before the first request there is no intent, and a default one stands in for it.
    QStringList pills() { return world.store().conciergeIntent().value_or(ConciergeIntent {}).summaryPills(); }

    // The world is declared first so that it outlives the two models, which are given a pointer to
    // its store.
    BrowserWorld world;
    ConciergeViewModel model;
    StationListModel rows;
};

TEST_F(ConciergeTab, FirstVisitAndABlankPrompt)
{
    EXPECT_EQ(model.prompt(), QString());
    EXPECT_FALSE(model.clearShown());
    EXPECT_FALSE(model.askEnabled());
    EXPECT_EQ(model.status(), Status::Instruction);
    EXPECT_FALSE(world.store().conciergeIntent()) << "no chips before the first request";

    // The spy covers both the blank prompt and the refused ask, which must stay silent even though
    // the clear button now shows. The later "x" makes asking possible and accounts for the single
    // signal.
    QSignalSpy changed(&model, &ConciergeViewModel::changed);
    model.setPrompt(QStringLiteral("   "));
    EXPECT_TRUE(model.clearShown());
    EXPECT_FALSE(model.askEnabled());
    model.ask();
    // Proving that nothing was sent takes some waiting: a request started by mistake needs time to
    // reach the directory.
    testsupport::spin(100);
    EXPECT_FALSE(world.store().conciergeSearching());
    EXPECT_EQ(model.status(), Status::Instruction) << "no progress, no notice";
    EXPECT_EQ(world.directory.requestCount(), 0);
    EXPECT_TRUE(changed.isEmpty());

    model.setPrompt(QStringLiteral("x"));
    EXPECT_TRUE(model.askEnabled());
    EXPECT_EQ(changed.size(), 1);
    model.clear();
    EXPECT_EQ(model.prompt(), QString());
    EXPECT_FALSE(model.askEnabled());
}

// An example fills the field and asks at once; the chips are what the parser understood of it.
TEST_F(ConciergeTab, EachExampleAsksWithItsOwnText)
{
    for (int i = 0; i < ConciergeViewModel::examplePrompts().size(); ++i) {
        const QString example = ConciergeViewModel::examplePrompts().at(i);
        model.askExample(i);
        EXPECT_EQ(model.prompt(), example);
        // These checks run before the event loop turns, so the search must start inside
        // askExample() itself.
        EXPECT_TRUE(world.store().conciergeSearching());
        EXPECT_EQ(model.status(), Status::Progress);
        EXPECT_FALSE(model.askEnabled());
        ASSERT_TRUE(ended());
        // The expected chips come from the same parser, so this checks that the example's text
        // reached it whole. The next line rules out two empty lists agreeing.
        EXPECT_EQ(pills(), ConciergeParser::parse(example).summaryPills()) << example.toStdString();
        EXPECT_FALSE(pills().isEmpty());
        EXPECT_EQ(model.status(), Status::NoStatus) << "rows, no line";
    }
    // There are five examples, so 5 is one past the last index. The call must be ignored, leaving
    // the prompt from the final round.
    model.askExample(5);
    EXPECT_EQ(model.prompt(), ConciergeViewModel::examplePrompts().last());
}

// A request in flight keeps the previous chips and rows under the progress line; nothing found shows the notice and
// the request's own chips.
TEST_F(ConciergeTab, ProgressKeepsTheLastAnswerAndNothingFoundSaysSo)
{
    model.setPrompt(QStringLiteral("japansk jazz"));
    model.ask();
    ASSERT_TRUE(ended());
    // The rows are read after a further turn of the event loop, while pills() asks the store
    // directly and needs none.
    nextTurn();
    const QStringList before = pills();
    ASSERT_EQ(rows.count(), 2);

    model.setPrompt(QStringLiteral("stille"));
    model.ask();
    nextTurn();
    EXPECT_EQ(model.status(), Status::Progress);
    // The store swaps the understood request when the answer arrives, not when the question is
    // sent, so these are still the chips of "japansk jazz".
    EXPECT_EQ(pills(), before);
    EXPECT_EQ(rows.count(), 2);
    ASSERT_TRUE(ended());

    model.setPrompt(QStringLiteral("ingenting"));
    model.ask();
    ASSERT_TRUE(ended());
    nextTurn();
    EXPECT_EQ(model.status(), Status::Notice);
    EXPECT_EQ(model.statusText(), RadioStore::conciergeEmptyText);
    EXPECT_EQ(pills(), QStringList {"ingenting"});
    EXPECT_EQ(rows.count(), 0);

    // Markup in the prompt is a free-text pill as typed; the view shows it as plain text.
    model.setPrompt(QStringLiteral("<b>x</b>"));
    model.ask();
    ASSERT_TRUE(ended());
    EXPECT_EQ(pills(), QStringList {"<b>x</b>"});
}

// The rows: the shared station rows without a star; a click always plays, save adds or removes what the row shows.
// Results the Hi-Fi filter hides leave neither rows nor a line.
TEST_F(ConciergeTab, RowsPlayAndSaveAndAFilterHidingAllLeavesNoLine)
{
    model.setPrompt(QStringLiteral("jazz"));
    model.ask();
    ASSERT_TRUE(ended());
    nextTurn();
    // The watch starts once the rows are in place, so it sees just what saving and playing do.
    // Nothing structural may happen until it is checked, which also keeps the index x below
    // usable.
    ModelWatch watch(&rows);
    ASSERT_EQ(rows.count(), 2);
    // The order of the two results is not assumed; X is looked up and its row used throughout.
    const int row = rows.data(rows.index(0), StationListModel::NameRole) == QStringLiteral("X") ? 0 : 1;
    const QModelIndex x = rows.index(row);
    EXPECT_EQ(rows.data(x, StationListModel::NameRole).toString(), QStringLiteral("X"));
    EXPECT_FALSE(rows.data(x, StationListModel::ShowsStarRole).toBool());
    EXPECT_EQ(rows.data(x, StationListModel::SaveToolTipRole).toString(), QStringLiteral("Lagre i Mine kanaler"));

    // The same call saves and then removes. The store changes at once, whereas the row's role and
    // tooltip are read a turn later.
    rows.saveOrRemove(row);
    EXPECT_TRUE(world.store().isSaved(station(QStringLiteral("X"))));
    nextTurn();
    EXPECT_TRUE(rows.data(x, StationListModel::SavedRole).toBool());
    EXPECT_EQ(rows.data(x, StationListModel::SaveToolTipRole).toString(), QStringLiteral("Fjern fra Mine kanaler"));
    rows.saveOrRemove(row);
    EXPECT_FALSE(world.store().isSaved(station(QStringLiteral("X"))));
    nextTurn();
    EXPECT_FALSE(rows.data(x, StationListModel::SavedRole).toBool());

    rows.activate(row);
    EXPECT_EQ(world.store().current()->name, QStringLiteral("X"));
    // The player has to report that it is playing, or the second click would not test a station
    // already on air. One more player made means a new start.
    world.playback.latest()->reportTimeControl(SystemStreamPlayer::TimeControl::Playing);
    const qsizetype made = world.playback.made.size();
    rows.activate(row);
    EXPECT_EQ(world.playback.made.size(), made + 1) << "the playing station starts again, never pauses";
    EXPECT_FALSE(watch.structural());

    // Neither station is lossless, so the filter hides both. The status looks at the unfiltered
    // results, which are still there, and so does not fall back to the instruction.
    HiFiFilter lossless;
    lossless.losslessOnly = true;
    world.store().setHifiFilter(lossless);
    nextTurn();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.emptyText(), QString());
    EXPECT_EQ(model.status(), Status::NoStatus);
    EXPECT_EQ(model.statusText(), QString());
}

// A view makes the model with an empty prompt each visit and reads its enumerations.
TEST_F(ConciergeTab, QmlMakesAFreshModelPerVisit)
{
    // This prompt belongs to the fixture's model and must not show up in the one QML makes,
    // although both use the same store.
    model.setPrompt(QStringLiteral("jazz"));
    browsertest::StoreQml qml(world.store(), R"(
        import QtQml
        import Quillbrassa.Concierge
        ConciergeViewModel {
            property int instruction: ConciergeViewModel.Instruction
            store: testStore; english: true
        }
    )");
    // The caller owns what create() returns. Declared after qml, the object is destroyed before
    // the component that made it.
    std::unique_ptr<QObject> object(qml.component.create());
    ASSERT_TRUE(object) << qml.component.errorString().toStdString();
    auto *visit = qobject_cast<ConciergeViewModel *>(object.get());
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->prompt(), QString());
    EXPECT_EQ(visit->placeholder(), ConciergeViewModel::placeholder(true));
    EXPECT_EQ(visit->status(), Status::Instruction);
    // The QML source read the enumerator by name into an int property, so equality shows the
    // enumeration is visible to QML with its C++ value.
    EXPECT_EQ(visit->property("instruction").toInt(), int(Status::Instruction));
}

} // namespace
