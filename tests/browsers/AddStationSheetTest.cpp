/*
 * Drives the sheet for adding a station through the real window with clicks and keys, and checks
 * what reaches the store and the stations file. The helpers find the fields by object name, open
 * the sheet and type into it. Each step waits for the focus or for the sheet's state, because
 * typed keys go to whatever item has the focus. Within a test one view serves several openings, so
 * the checks also show what one opening leaves behind for the next.
 */
#include "BrowserView.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using testsupport::waitFor;
using viewtest::click;
using viewtest::isShown;
using viewtest::keyClick;
using viewtest::typeText;

// The endings of the fields' object names, in the order in which fill() takes its texts.
const char *const inputs[] = {"name", "streamURL", "country", "tags"};

QQuickItem *input(BrowserView &view, const char *name)
{
    return view.item(QStringLiteral("addStationInput_") + QLatin1String(name));
}

// Gives false while there is no sheet object, so it can be polled before the first opening.
bool sheetOpen(BrowserView &view)
{
    QObject *sheet = view.world().object(QStringLiteral("addStationSheet"));
    return sheet && sheet->property("opened").toBool();
}

// Opens the sheet with the Add button and waits for the focus in its first field.
void open(BrowserView &view)
{
    click(view.item(QStringLiteral("addStationButton")));
    // The field is looked up again on each poll and tested for null, since it need not exist when
    // the waiting starts.
    ASSERT_TRUE(
        waitFor([&] { return sheetOpen(view) && input(view, "name") && input(view, "name")->hasActiveFocus(); }));
}

// Types the four inputs, each into its field.
void fill(BrowserView &view, const QStringList &texts)
{
    for (int i = 0; i < 4; ++i) {
        QQuickItem *field = input(view, inputs[i]);
        // The keys below are sent to the window, not to the field, so the field must have the
        // focus first.
        click(field);
        ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
        // Removes any text already there, so that what is typed becomes the whole content.
        field->setProperty("text", QString());
        typeText(view.window(), texts.at(i));
    }
}

// Returns the raw bytes, so a comparison also notices a file rewritten with the same stations in
// another form.
QByteArray stationsFile(BrowserView &view)
{
    return statefiles::read(view.world().xdg(), QStringLiteral("Stations.json"));
}

// What the inputs give: the check's message with every input kept, or a saved favourite of the trimmed inputs.
TEST(AddStationSheet, InputsSaveATrimmedFavouriteOrSayWhatIsMissing)
{
    const struct
    {
        const char *what;
        QStringList typed;
        // Return and Enter are separate keys in Qt, the second being the one on the keypad; the
        // rows submit with both.
        Qt::Key key;
        QString error; // empty: saved and closed
    } cases[] = {
        {"a name of blanks, a bad address", {"   ", "ftp://x", "", ""}, Qt::Key_Return,
            QStringLiteral("Skriv inn et kanalnavn.")},
        {"another scheme", {"Jazz", "ftp://127.0.0.1/jazz", "", ""}, Qt::Key_Return,
            QStringLiteral("Skriv inn en gyldig http://- eller https://-adresse.")},
        {"no scheme", {"Jazz", "radio.example/stream", "", ""}, Qt::Key_Enter,
            QStringLiteral("Skriv inn en gyldig http://- eller https://-adresse.")},
        {"blanks around every input", {"  Jazz Radio  ", " HTTP://127.0.0.1:1/jazz.ogg ", " Norway ", " Jazz, Bop "},
            Qt::Key_Return, {}},
        {"only a name and an address", {"Bare", "https://127.0.0.1:1/bare.ogg", "", ""}, Qt::Key_Enter, {}},
    };
    BrowserView view;
    ASSERT_TRUE(viewtest::activate(view.window()));
    // The rows share one view, so each must leave the sheet closed for the next, and stations
    // saved by earlier rows stay in the store.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open(view);
        // After a row that ended with a message, this also shows that a new opening starts without
        // it.
        EXPECT_FALSE(isShown(view.item(QStringLiteral("addStationError"))));
        fill(view, c.typed);
        // Counted anew for each row, because the successful rows add to the store.
        const qsizetype before = view.store().stations().size();
        keyClick(view.window(), c.key);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(sheetOpen(view));
            QQuickItem *error = view.item(QStringLiteral("addStationError"));
            EXPECT_TRUE(isShown(error));
            EXPECT_EQ(error->property("text").toString(), c.error);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(input(view, inputs[i])->property("text").toString(), c.typed.at(i)) << "kept as typed";
            }
            EXPECT_EQ(view.store().stations().size(), before);
            // The message stays while the inputs change, until the next attempt.
            typeText(view.window(), QStringLiteral("x"));
            EXPECT_TRUE(isShown(error));
            // Closes the sheet, which a refused save leaves open, so that the next row can press
            // the Add button.
            keyClick(view.window(), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([&] { return !sheetOpen(view); }));
            continue;
        }
        EXPECT_TRUE(waitFor([&] { return !sheetOpen(view); }));
        EXPECT_FALSE(view.mainView()->property("showingAddSheet").toBool());
        ASSERT_EQ(view.store().stations().size(), before + 1);
        // A new station is appended, so the last one is the one just saved.
        const RadioStation saved = view.store().stations().last();
        // "  Jazz Radio  " is stored as "Jazz Radio"; the other three texts are trimmed in the
        // same way.
        EXPECT_EQ(saved.name, c.typed.at(0).trimmed());
        EXPECT_EQ(saved.streamURL, c.typed.at(1).trimmed());
        EXPECT_EQ(saved.country, c.typed.at(2).trimmed());
        EXPECT_EQ(saved.tags, c.typed.at(3).trimmed());
        EXPECT_TRUE(saved.isFavorite);
        // The sheet has no field for these, so they stay empty or zero.
        EXPECT_TRUE(saved.codec.isEmpty());
        EXPECT_EQ(saved.bitrate, 0);
        EXPECT_TRUE(saved.faviconURL.isEmpty());
        EXPECT_TRUE(saved.fallbackURLs.isEmpty());
    }
    // The new favourites lead the saved list, without a format badge.
    view.settle();
    EXPECT_EQ(view.rowNames().mid(0, 2), (QStringList {"Bare", "Jazz Radio"}));
    EXPECT_FALSE(isShown(view.inRow(view.row(0), QStringLiteral("rowFormatBadge"))));
    EXPECT_EQ(view.inRow(view.row(0), QStringLiteral("rowSubtitle"))->property("text").toString(),
        QStringLiteral("Nettradio"));
}

// Escape and "Avbryt" close the sheet and save nothing; every opening starts empty with the focus in "Kanalnavn",
// from the Add button and from Ctrl+N.
TEST(AddStationSheet, EscapeAndAvbrytCloseWithoutSavingAndEachOpeningStartsEmpty)
{
    BrowserView view;
    ASSERT_TRUE(viewtest::activate(view.window()));
    const QByteArray before = stationsFile(view);
    for (const char *how : {"escape", "avbryt", "ctrl+n then escape"}) {
        SCOPED_TRACE(how);
        if (QByteArray(how).startsWith("ctrl+n")) {
            keyClick(view.window(), Qt::Key_N, Qt::ControlModifier);
            ASSERT_TRUE(waitFor([&] { return sheetOpen(view) && input(view, "name")->hasActiveFocus(); }));
        } else {
            open(view);
        }
        // From the second round on, the round before has left "Jazz" and an address behind, so
        // empty fields show that they were reset.
        for (const char *name : inputs) {
            EXPECT_TRUE(input(view, name)->property("text").toString().isEmpty()) << name;
        }
        // A valid name and address: if closing did save, the station count and the file would
        // change.
        fill(view, {QStringLiteral("Jazz"), QStringLiteral("http://127.0.0.1:1/j.ogg"), QString(), QString()});
        if (QByteArray(how) == "avbryt")
            click(view.item(QStringLiteral("addStationCancel")));
        else
            keyClick(view.window(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !sheetOpen(view); }));
        EXPECT_FALSE(view.mainView()->property("showingAddSheet").toBool());
    }
    // Two is the number of stations the view starts with.
    EXPECT_EQ(view.store().stations().size(), 2);
    EXPECT_EQ(stationsFile(view), before);
}

// A station whose address is already saved closes the sheet and adds nothing: the file stays byte for byte.
TEST(AddStationSheet, ADuplicateClosesTheSheetAndLeavesStationsJsonAsItWas)
{
    BrowserView view;
    ASSERT_TRUE(viewtest::activate(view.window()));
    const QByteArray before = stationsFile(view);
    // Guards the comparison at the end, which two empty reads would also satisfy.
    ASSERT_FALSE(before.isEmpty());
    const QString saved = view.store().stations().first().streamURL;
    open(view);
    // The same station: the address in other letters, with blanks around it.
    const QString again = QStringLiteral(" ") + saved.toUpper() + QStringLiteral(" ");
    // The name is a new one, so the address alone makes this a duplicate.
    fill(view, {QStringLiteral("Same again"), again, QString(), QString()});
    click(view.item(QStringLiteral("addStationSave")));
    EXPECT_TRUE(waitFor([&] { return !sheetOpen(view); }));
    EXPECT_EQ(view.store().stations().size(), 2);
    EXPECT_EQ(stationsFile(view), before);
}

} // namespace
