#include "ContentTabs.h"

#include "browsers/concierge/ConciergeViewModel.h"
#include "services/ConciergeParser.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using browsertest::shownIn;
using browsertest::shownText;
using testsupport::DirectoryRecord;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;

const QString instructionNo = QStringLiteral(
    "Beskriv hva du har lyst til å høre med vanlig norsk eller engelsk — land, sjanger, tiår, lydkvalitet eller "
    "«uten for mye prat».");
const QString instructionEn = QStringLiteral(
    "Describe what you want to listen to in plain English or Norwegian — country, genre, decade, audio quality, "
    "or “no talk”.");

// The Concierge tab over a directory that answers every query with two stations.
struct ConciergeWorld
{
    explicit ConciergeWorld(const char *language = "no")
        : view([&](BrowserView &v, viewtest::WorldOptions &options) {
              options.preferences = {{QStringLiteral("appLanguage"), QString::fromLatin1(language)}};
              v.directory.setHandler([](const testsupport::TestHttpServer::Request &) {
                  return testsupport::directoryAnswer({
                      {QStringLiteral("Jazz Tokyo"), QStringLiteral("http://127.0.0.1:1/tokyo.ogg"), {}, {},
                          QStringLiteral("MP3"), 128},
                      {QStringLiteral("Jazz Osaka"), QStringLiteral("http://127.0.0.1:1/osaka.ogg"), {}, {},
                          QStringLiteral("AAC"), 96},
                  });
              });
          }, QSize(780, 680))
    {
        view.tap(BrowserTab::Concierge);
        EXPECT_TRUE(waitFor([&] { return view.list() && view.list()->objectName() == u"conciergeList"; }));
        view.settle();
    }

    QQuickItem *find(const QString &name) { return shownIn(view, view.list(), name); }
    QQuickItem *field() { return view.inRow(find(QStringLiteral("promptField")), QStringLiteral("searchInput")); }
    QQuickItem *ask() { return find(QStringLiteral("askButton")); }
    QString status() { return shownText(view, view.list(), QStringLiteral("statusText")); }
    QStringList pills()
    {
        QStringList shown;
        for (int i = 0; QQuickItem *pill = find(QStringLiteral("pill_%1").arg(i)); ++i)
            shown.append(pill->property("text").toString());
        return shown;
    }
    // Clicks an example chip, scrolled into the strip's view first.
    void pick(int example)
    {
        QQuickItem *chip = find(QStringLiteral("example_%1").arg(example));
        ASSERT_NE(chip, nullptr);
        QMetaObject::invokeMethod(find(QStringLiteral("exampleStrip")), "reveal",
            Q_ARG(QVariant, QVariant::fromValue<QObject *>(chip)));
        click(chip);
    }
    bool asked() { return waitFor([&] { return !view.store().conciergeSearching(); }, 20000); }
    void type(const QString &text)
    {
        click(field());
        viewtest::typeText(view.window(), text);
    }
    // Types a prompt, sends it with Return and waits for its stations.
    bool askWithReturn(const QString &prompt)
    {
        type(prompt);
        viewtest::keyClick(view.window(), Qt::Key_Return);
        const bool done = asked();
        view.settle();
        return done;
    }

    BrowserView view;
};

// First visit: an empty field with the placeholder, a disabled ask button, the five examples, no understood
// request, the instruction and no rows, in either language (the examples stay Norwegian).
TEST(ConciergeView, FirstVisitInBothLanguages)
{
    const struct
    {
        const char *language;
        const char *placeholder;
        const char *ask;
        QString instruction;
    } cases[] = {
        {"no", "Spør Concierge: «Finn en japansk jazzkanal uten for mye prat» …", "Finn", instructionNo},
        {"en", "Ask Concierge: “Find a Japanese jazz station without much talk” …", "Find", instructionEn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ConciergeWorld world(c.language);
        EXPECT_EQ(world.field()->property("text").toString(), QString());
        EXPECT_EQ(world.field()->property("placeholderText").toString(), QString::fromUtf8(c.placeholder));
        EXPECT_EQ(world.ask()->property("text").toString(), QString::fromUtf8(c.ask));
        EXPECT_FALSE(world.ask()->isEnabled());
        QStringList examples;
        for (int i = 0; QQuickItem *chip = world.find(QStringLiteral("example_%1").arg(i)); ++i)
            examples.append(chip->property("text").toString());
        QStringList expected;
        for (const QString &prompt : ConciergeViewModel::examplePrompts())
            expected.append("«" + prompt + "»");
        EXPECT_EQ(examples, expected);
        EXPECT_EQ(world.find(QStringLiteral("parsedLine")), nullptr);
        EXPECT_EQ(world.status(), c.instruction);
        EXPECT_EQ(world.view.rowCount(), 0);
    }
}

// Blanks and Return: the clear button shows, the ask button stays disabled and nothing is asked or shown.
TEST(ConciergeView, ABlankPromptSendsNothing)
{
    ConciergeWorld world;
    world.type(QStringLiteral("   "));
    EXPECT_TRUE(isShown(world.view.inRow(world.find(QStringLiteral("promptField")), "searchClearButton")));
    EXPECT_FALSE(world.ask()->isEnabled());
    viewtest::keyClick(world.view.window(), Qt::Key_Return);
    testsupport::spin(200);
    EXPECT_EQ(world.view.directory.requestCount(), 0);
    EXPECT_FALSE(world.view.store().conciergeSearching());
    EXPECT_EQ(world.status(), instructionNo);
    EXPECT_EQ(world.find(QStringLiteral("parsedLine")), nullptr);

    click(world.view.inRow(world.find(QStringLiteral("promptField")), "searchClearButton"));
    EXPECT_EQ(world.field()->property("text").toString(), QString());
}

// Each example fills the field and is asked at once; the chips show what the parser understood of it, above the
// found stations.
TEST(ConciergeView, EachExampleShowsItsChips)
{
    ConciergeWorld world;
    const QStringList prompts = ConciergeViewModel::examplePrompts();
    for (int i = 0; i < prompts.size(); ++i) {
        SCOPED_TRACE(prompts.at(i).toStdString());
        world.pick(i);
        EXPECT_EQ(world.field()->property("text").toString(), prompts.at(i));
        ASSERT_TRUE(world.asked());
        world.view.settle();
        EXPECT_EQ(world.pills(), ConciergeParser::parse(prompts.at(i)).summaryPills());
        EXPECT_EQ(world.status(), QString()) << "stations found: no line";
        EXPECT_EQ(shownText(world.view, world.view.list(), QStringLiteral("parsedLabel")), QStringLiteral("FORSTÅTT:"));
        EXPECT_EQ(world.view.rowNames(), (QStringList {"Jazz Tokyo", "Jazz Osaka"}));
    }
}

// A result row plays on every click, the current one too, and its button saves, then removes.
TEST(ConciergeView, ResultRowsPlayAndSave)
{
    ConciergeWorld world;
    ASSERT_TRUE(world.askWithReturn(QStringLiteral("japansk jazz")));
    ASSERT_EQ(world.view.rowCount(), 2);
    RadioStore &store = world.view.store();

    const qsizetype before = world.view.playback.made.size();
    click(world.view.inRow(world.view.row(0), QStringLiteral("rowMainArea")));
    ASSERT_TRUE(waitFor([&] { return store.current() && store.current()->name == u"Jazz Tokyo"; }));
    world.view.reportPlaying();
    click(world.view.inRow(world.view.row(0), QStringLiteral("rowMainArea")));
    EXPECT_TRUE(waitFor([&] { return world.view.playback.made.size() == before + 2; }))
        << "started again, not paused";

    const auto saved = [&] { return store.isSaved(store.conciergeResults().at(1)); };
    EXPECT_FALSE(saved());
    click(world.view.inRow(world.view.row(1), QStringLiteral("rowSave")));
    EXPECT_TRUE(waitFor(saved));
    world.view.settle();
    click(world.view.inRow(world.view.row(1), QStringLiteral("rowSave")));
    EXPECT_TRUE(waitFor([&] { return !saved(); }));
}

// The prompt sits in the list's header: while it has the focus, the list's keys and its ring stay out of it.
TEST(ConciergeView, ThePromptKeepsTheListsKeysAndRingAway)
{
    ConciergeWorld world;
    ASSERT_TRUE(world.askWithReturn(QStringLiteral("japansk jazz")));
    ASSERT_EQ(world.view.rowCount(), 2);
    click(world.view.inRow(world.view.row(0), QStringLiteral("rowMainArea")));
    click(world.field());
    ASSERT_TRUE(world.field()->hasActiveFocus());
    const int current = world.view.list()->property("currentIndex").toInt();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up}) {
        viewtest::keyClick(world.view.window(), key);
        EXPECT_EQ(world.view.list()->property("currentIndex").toInt(), current) << key;
    }
    for (int row = 0; row < world.view.rowCount(); ++row)
        EXPECT_FALSE(world.view.row(row)->property("keyboardCurrent").toBool()) << row;
    EXPECT_TRUE(world.field()->hasActiveFocus());
}

// A prompt of markup is a request like any other: its free-text chip shows the text as written.
TEST(ConciergeView, MarkupInThePromptShowsLiterally)
{
    ConciergeWorld world;
    world.type(QStringLiteral("<b>x</b>"));
    click(world.ask());
    ASSERT_TRUE(world.asked());
    world.view.settle();
    ASSERT_EQ(world.pills(), QStringList {"<b>x</b>"});
    QQuickItem *text = world.view.inRow(world.find(QStringLiteral("pill_0")), QStringLiteral("pillText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
}

// The field is read by its placeholder, the ask button and the examples by their texts, rows by their stations.
TEST(ConciergeView, AccessibleNames)
{
    ConciergeWorld world("en");
    QQuickWindow *window = world.view.window();
    EXPECT_EQ(browsertest::readOut(window, world.field()),
        std::pair(QAccessible::EditableText,
            QStringLiteral("Ask Concierge: “Find a Japanese jazz station without much talk” …")));
    EXPECT_EQ(browsertest::readOut(window, world.ask()), std::pair(QAccessible::Button, QStringLiteral("Find")));
    EXPECT_EQ(browsertest::readOut(window, world.find(QStringLiteral("example_4"))),
        std::pair(QAccessible::Button, QStringLiteral("«Norsk indie eller rock»")));
    world.pick(0);
    ASSERT_TRUE(world.asked());
    world.view.settle();
    EXPECT_EQ(browsertest::readOut(window, world.view.row(0)), std::pair(QAccessible::Button, QStringLiteral("Jazz Tokyo")));
}

} // namespace
