/*
 * Checks the about sheet in a running ViewWorld: its texts in both languages, the ways to close
 * it, the addresses its buttons open and its colours in two themes. A test puts language and theme
 * into the preferences before the world is built, opens the sheet with a click, and reads items by
 * object name through their properties. openSheet() comes before any text or pixel is read, since
 * it waits until the content is shown.
 */
#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"
#include "shell/app/AboutLinks.h"
#include "shell/theme/BrassaTheme.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// The preference texts go in as given, so a test can pass one such as "EN" that no segment stands
// for.
WorldOptions options(const QString &languageRaw, const QString &themeRaw = QStringLiteral("walnut"))
{
    WorldOptions o;
    o.preferences = {{QStringLiteral("appLanguage"), languageRaw}, {QStringLiteral("brassaTheme"), themeRaw}};
    return o;
}

// A sheet object that does not exist counts as closed.
bool sheetOpen(ViewWorld &world)
{
    QObject *sheet = world.object(QStringLiteral("aboutSheet"));
    return sheet && sheet->property("opened").toBool();
}

// Waits for the tip button, not only for the click. A failed ASSERT leaves just this function, so
// the calling test runs on after it.
void openSheet(ViewWorld &world)
{
    click(world.item(QStringLiteral("aboutButton")));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("aboutTipButton"))); }));
}

QString textOf(ViewWorld &world, const char *name)
{
    QQuickItem *item = world.item(QString::fromLatin1(name));
    // The marker tells a missing item from one whose text is empty.
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

QString pickerLabel(ViewWorld &world)
{
    return world.item(QStringLiteral("aboutLanguagePicker"))->property("label").toString();
}

TEST(AboutSheet, ShowsItsTextsInBothLanguagesWithTheApplicationVersion)
{
    struct Case
    {
        const char *language;
        const char *version;
        const char *versionLine;
        const char *label;
        const char *close;
        const char *description;
    };
    // With an empty version the sheet shows 2.2.0. "EN" gives the Norwegian texts, because the
    // language is matched exactly. A null description leaves that comparison out.
    const QList<Case> cases = {
        {"no", "2.3.0", "Versjon 2.3.0 · Vellanbrook Labs", "Språk", "Lukk",
            "En varm og leken nettradio- og podcastspiller laget av Vellanbrook Labs. Liker du appen? Du kan støtte "
            "videre utvikling med en kopp kaffe!"},
        {"en", "2.3.0", "Version 2.3.0 · Vellanbrook Labs", "Language", "Close",
            "A warm, playful internet radio and podcast player made by Vellanbrook Labs. Enjoying the app? You can "
            "support further development with a coffee!"},
        {"no", "", "Versjon 2.2.0 · Vellanbrook Labs", "Språk", "Lukk", nullptr},
        {"EN", "2.3.0", "Versjon 2.3.0 · Vellanbrook Labs", "Språk", "Lukk", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.language), QLatin1String(c.version)).toStdString());
        // Set before the world is built, so the sheet has the version of this case from the start.
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        ViewWorld world({}, options(QString::fromLatin1(c.language)));
        openSheet(world);
        EXPECT_EQ(textOf(world, "aboutVersion"), QString::fromUtf8(c.versionLine));
        EXPECT_EQ(pickerLabel(world), QString::fromUtf8(c.label));
        EXPECT_EQ(textOf(world, "aboutCloseButton"), QString::fromUtf8(c.close));
        if (c.description) {
            EXPECT_EQ(textOf(world, "aboutDescription"), QString::fromUtf8(c.description));
        }
        EXPECT_EQ(textOf(world, "aboutTipButton"), QStringLiteral("Buy Me a Coffee"));
        EXPECT_EQ(textOf(world, "aboutLinkButton"), QStringLiteral("vellanbrook.no ↗"));
        // The selected segment is the preference text itself: "EN" selects neither.
        const QByteArray language(c.language);
        EXPECT_EQ(world.item(QStringLiteral("segment_no"))->property("selected").toBool(), language == "no");
        EXPECT_EQ(world.item(QStringLiteral("segment_en"))->property("selected").toBool(), language == "en");
    }
    // The version belongs to the whole process, so it is cleared for the tests that follow.
    QCoreApplication::setApplicationVersion(QString());
}

TEST(AboutSheet, ChoosingEnglishWritesTheChoiceAndSwitchesTheOpenSheet)
{
    ViewWorld world({}, options(QStringLiteral("no")));
    openSheet(world);
    // The sheet stays open during the switch, so the checks below show that its texts follow the
    // language without being opened again.
    click(world.item(QStringLiteral("segment_en")));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    EXPECT_TRUE(sheetOpen(world));
    EXPECT_EQ(pickerLabel(world), QStringLiteral("Language"));
    EXPECT_EQ(textOf(world, "aboutCloseButton"), QStringLiteral("Close"));
    // The Norwegian line starts with "Versjon", so this prefix is enough to tell the languages
    // apart.
    EXPECT_TRUE(textOf(world, "aboutVersion").startsWith(QStringLiteral("Version ")));
    EXPECT_TRUE(world.item(QStringLiteral("segment_en"))->property("selected").toBool());
}

TEST(AboutSheet, EscapeAndTheCloseButtonCloseIt)
{
    for (const char *how : {"escape", "close"}) {
        SCOPED_TRACE(how);
        ViewWorld world;
        // Escape is sent to the window, which has to be active to pass the key on.
        ASSERT_TRUE(activate(world.window()));
        openSheet(world);
        // Converted because comparing two const char pointers would compare addresses, not text.
        if (QByteArray(how) == "escape")
            keyClick(world.window(), Qt::Key_Escape);
        else
            click(world.item(QStringLiteral("aboutCloseButton")));
        EXPECT_TRUE(waitFor([&] { return !sheetOpen(world); }));
        // The view's own flag has to go back to false as well, not just the popup; the sheet is
        // opened a second time right after this.
        EXPECT_FALSE(world.mainView()->property("showingAboutSheet").toBool());
        // A press outside a sheet does nothing.
        openSheet(world);
        QQuickItem *browser = world.item(QStringLiteral("browserRegion"));
        // The point lies in the middle of the browser region, 10 above its bottom edge, where the
        // sheet does not reach.
        click(browser, QPointF(browser->width() / 2, browser->height() - 10));
        // Leaves time for a wrong close to happen before the check.
        spin(100);
        EXPECT_TRUE(sheetOpen(world));
    }
}

TEST(AboutSheet, TheButtonsOpenOurAddressesTheLinkByTheLanguageAtClickTime)
{
    // Created before the world so that it is in place for each click and outlives the view.
    testsupport::FakeWorkspace workspace;
    ViewWorld world({}, options(QStringLiteral("no")));
    openSheet(world);
    click(world.item(QStringLiteral("aboutTipButton")));
    click(world.item(QStringLiteral("aboutLinkButton")));
    // The language changes between two clicks on the same button, so the second address can be
    // right only if it is chosen at the click.
    click(world.item(QStringLiteral("segment_en")));
    click(world.item(QStringLiteral("aboutLinkButton")));
    EXPECT_EQ(workspace.opened,
        (QList<QUrl> {QUrl(QString::fromLatin1(aboutLinks::tipPage)),
            QUrl(QString::fromLatin1(aboutLinks::makerPageNorwegian)),
            QUrl(QString::fromLatin1(aboutLinks::makerPageEnglish))}));
    EXPECT_TRUE(sheetOpen(world));
}

TEST(AboutSheet, TheTipButtonLooksTheSameInEveryTheme)
{
    for (const char *theme : {"walnut", "neon"}) {
        SCOPED_TRACE(theme);
        ViewWorld world({}, options(QStringLiteral("no"), QString::fromLatin1(theme)));
        openSheet(world);
        QQuickItem *tip = world.item(QStringLiteral("aboutTipButton"));
        const QImage shot = grab(world.window());
        // Samples 12 in from the left edge at half height, beside the label. The colour is about
        // (255, 222, 0), with a small tolerance for rounding.
        EXPECT_TRUE(near(pixel(shot, tip, {12, tip->height() / 2}), QColor::fromRgbF(1, 0.87f, 0), 2));
        // Its label is the dark brown, whatever the theme: some pixel of the text's middle row has that ink.
        bool inked = false;
        // Goes along the middle row and stops at the first dark pixel. The tolerance of 24 is
        // wider than for the flat areas because glyph edges are blended with the yellow behind
        // them.
        for (int x = 0; x < int(tip->width()) && !inked; ++x)
            inked = near(pixel(shot, tip, {qreal(x), tip->height() / 2}), QColor::fromRgbF(0.12f, 0.08f, 0.02f), 24);
        EXPECT_TRUE(inked);
        // The rest follows the theme: the sheet's canvas.
        const QRectF sheet = popupRect(world.object(QStringLiteral("aboutSheet")));
        // Takes a point at the middle of the sheet, 6 below its top edge, and compares it with the
        // palette of the theme under test.
        EXPECT_TRUE(near(pixelAt(shot, sheet.topLeft() + QPointF(sheet.width() / 2, 6)),
            brassaTheme::palette(brassaTheme::fromPreference(QString::fromLatin1(theme))).canvasBackground, 2));
    }
}

} // namespace
