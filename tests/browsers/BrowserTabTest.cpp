/*
 * Pins down the tab table as C++ and QML see it: order, stored raw values, titles in two
 * languages, chip icons, and the search and podcast shortcuts. The C++ tests compare whole tables,
 * while the QML test builds a small object whose bindings call the same data through the engine.
 * The last test reads the bundled font files directly and leaves the tabs aside.
 */
#include "browsers/BrowserTab.h"
#include "platform/ResourceBundle.h"
#include "shell/controls/SymbolTable.h"
#include "shell/theme/BrassaFonts.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QRawFont>
#include <gtest/gtest.h>

// A statically linked QML module registers its types only if its plugin is imported into the
// executable; without this the import in the QML test below would fail. The macro has to stand
// outside any namespace.
Q_IMPORT_QML_PLUGIN(Quillbrassa_BrowsersPlugin)

namespace {

TEST(BrowserTab, TenTabsInChipOrderWithTitlesAndRawValues)
{
    // The order of the rows is itself under test, as row i is compared with the i-th enum case.
    const struct
    {
        BrowserTab tab;
        const char *raw;
        const char *english;
        browserTab::ChipIcon icon;
    } rows[] = {
        {BrowserTab::Saved, "Mine kanaler", "My Stations", {}},
        {BrowserTab::Oi, "Oi!", "Oi!", {"bolt.fill", 10.5, true}},
        {BrowserTab::Dub, "Dub!", "Dub!", {"speaker.wave.3.fill", 10, true}},
        {BrowserTab::Concierge, "Concierge", "Concierge", {"wand.and.stars", 10.5, false}},
        {BrowserTab::Discovery, "Oppdaget", "Discovered", {"heart.fill", 9.5, false}},
        {BrowserTab::Local, "Lokale", "Local", {}},
        {BrowserTab::Popular, "Populære", "Popular", {}},
        {BrowserTab::Explore, "Søk", "Search", {}},
        {BrowserTab::Podcasts, "Podcaster", "Podcasts", {}},
        {BrowserTab::History, "Historikk", "History", {}},
    };
    // A fatal check, because the loop below indexes allCases by row and would run past its end if
    // a case were missing.
    ASSERT_EQ(allCases<BrowserTab>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        EXPECT_EQ(allCases<BrowserTab>().at(qsizetype(i)), row.tab);
        EXPECT_EQ(rawValue(row.tab), QString::fromUtf8(row.raw));
        EXPECT_EQ(fromRawValue<BrowserTab>(QString::fromUtf8(row.raw)), row.tab) << "raw values round-trip";
        // The raw value doubles as the Norwegian title, so changing that wording also changes the
        // value that fromRawValue accepts.
        EXPECT_EQ(browserTab::title(row.tab, AppLanguage::no), QString::fromUtf8(row.raw));
        EXPECT_EQ(browserTab::title(row.tab, AppLanguage::en), QString::fromUtf8(row.english));
        EXPECT_EQ(browserTab::chipIcon(row.tab), row.icon) << row.raw;
        // Tabs without an icon have an empty symbol and nothing to look up.
        if (!row.icon.symbol.isEmpty()) {
            EXPECT_TRUE(symbolTable::codepoint(row.icon.symbol)) << "in the shared symbol table: " << row.raw;
        }
        EXPECT_EQ(browserTab::accented(row.tab), row.tab == BrowserTab::Oi || row.tab == BrowserTab::Dub);
    }
    // The lookup is exact: different case, a trailing space, an English title or an enumerator's
    // name gives no tab.
    for (const char *other : {"", "mine kanaler", "Mine kanaler ", "Søk ", "My Stations", "saved", "oi"})
        EXPECT_EQ(fromRawValue<BrowserTab>(QString::fromUtf8(other)), std::nullopt) << other;
}

TEST(BrowserTab, SearchShortcutsAndPodcastTopics)
{
    QStringList shown;
    // Flattens a filter to label/country/tag, so one comparison covers content and order.
    // "Norge/NO/" filters by country with no tag, "Punk//punk" by tag with no country.
    for (const browserTab::QuickFilter &filter : browserTab::quickFilters())
        shown.append(filter.label + QLatin1Char('/') + filter.countryCode + QLatin1Char('/') + filter.tag);
    EXPECT_EQ(shown,
        (QStringList {"Norge/NO/", "Punk//punk", "Reggae//reggae", "J-Pop//jpop", "Anime//anime", "Jazz//jazz",
            "Klassisk//classical", "Rock//rock", "Ambient//ambient", "Nyheter//news", "Lo-Fi//lofi"}));
    EXPECT_EQ(BrowserTabs::quickTopics(), (QStringList {"NRK", "Teknologi", "Musikk", "Historie", "Krim", "Fotball"}));
}

TEST(BrowserTab, QmlNamesTabsAndReadsChipsTitlesAndRawValues)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The bindings are evaluated when the object is created, and the typed properties convert enum
    // values to int for the checks below.
    component.setData(R"(
        import QtQml
        import Quillbrassa.Browsers
        QtObject {
            property int saved: BrowserTab.Saved
            property int history: BrowserTab.History
            property string english: BrowserTab.title(BrowserTab.Discovery, true)
            property string norwegian: BrowserTab.title(BrowserTab.Discovery, false)
            property string raw: BrowserTab.rawValue(BrowserTab.Explore)
            property int fromRaw: BrowserTab.fromRawValue("Historikk")
            property int none: BrowserTab.fromRawValue("History")
            property int chips: BrowserTab.chips.length
            property string firstIcon: BrowserTab.chips[1].icon
            property string firstFilter: BrowserTab.quickFilters[0].countryCode
        })",
        QUrl());
    // Creation returns null on a QML error, and the component then holds the reason. Declared
    // after the engine and the component, the object is destroyed before both.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("saved").toInt(), 0);
    EXPECT_EQ(object->property("history").toInt(), int(BrowserTab::History));
    EXPECT_EQ(object->property("english").toString(), QStringLiteral("Discovered"));
    EXPECT_EQ(object->property("norwegian").toString(), QStringLiteral("Oppdaget"));
    EXPECT_EQ(object->property("raw").toString(), QStringLiteral("Søk"));
    EXPECT_EQ(object->property("fromRaw").toInt(), int(BrowserTab::History));
    // "History" is the English title, not the raw value "Historikk"; the missing result that C++
    // gives as nullopt reaches QML as -1.
    EXPECT_EQ(object->property("none").toInt(), -1);
    EXPECT_EQ(object->property("chips").toInt(), 10);
    // Index 1 is the Oi! chip, the first in order with an icon.
    EXPECT_EQ(object->property("firstIcon").toString(), QStringLiteral("bolt.fill"));
    EXPECT_EQ(object->property("firstFilter").toString(), QStringLiteral("NO"));
}

// The Oi! and Dub! header titles are black monospaced: the app's own fonts hold JetBrains Mono ExtraBold.
TEST(BrowserFonts, TheHeaderTitleFaceIsBundled)
{
    // The search roots are shared state, so they are set just for this lookup and cleared once the
    // folder's path is known.
    resourceBundle::setSearchRoots({QStringLiteral(QB_BINARY_DIR "/resources")});
    const QDir folder(resourceBundle::folder(QStringLiteral("fonts")));
    resourceBundle::setSearchRoots({});
    QStringList styles;
    for (const QString &file : folder.entryList({QStringLiteral("*.ttf")})) {
        // QRawFont loads the file itself, not the font database, so a face installed on the
        // machine cannot satisfy the check. The size of 12 has no bearing on the names.
        const QRawFont face(folder.filePath(file), 12);
        if (face.familyName() == BrassaFonts::mono())
            styles.append(face.styleName());
    }
    EXPECT_TRUE(styles.contains(QStringLiteral("ExtraBold"))) << styles.join(u", ").toStdString();
}

} // namespace
