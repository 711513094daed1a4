/*
 * Supplies the browser's tabs, titles, icons, shortcut filters and topics. The functions in
 * browserTab hold typed data, and the static methods of BrowserTabs repack it as lists, maps, ints
 * and strings that QML can read. Titles follow the language, while raw values do not, so a tab is
 * recognised by the same string in both.
 */
#include "browsers/BrowserTab.h"

#include <QVariantMap>

namespace browserTab {

QString title(BrowserTab tab, AppLanguage language)
{
    // A new tab needs a row here and one in RawValueTable. That table has its own copy of the
    // Norwegian titles, so rewording one here leaves the raw value as it was.
    static constexpr std::array<appLanguage::LabelRow<BrowserTab>, 10> titles {{
        {BrowserTab::Saved, "Mine kanaler", "My Stations"},
        {BrowserTab::Oi, "Oi!", "Oi!"},
        {BrowserTab::Dub, "Dub!", "Dub!"},
        {BrowserTab::Concierge, "Concierge", "Concierge"},
        {BrowserTab::Discovery, "Oppdaget", "Discovered"},
        {BrowserTab::Local, "Lokale", "Local"},
        {BrowserTab::Popular, "Populære", "Popular"},
        {BrowserTab::Explore, "Søk", "Search"},
        {BrowserTab::Podcasts, "Podcaster", "Podcasts"},
        {BrowserTab::History, "Historikk", "History"},
    }};
    return appLanguage::label(titles, tab, language);
}

ChipIcon chipIcon(BrowserTab tab)
{
    switch (tab) {
    case BrowserTab::Oi:
        return {QStringLiteral("bolt.fill"), 10.5, true};
    case BrowserTab::Dub:
        return {QStringLiteral("speaker.wave.3.fill"), 10, true};
    case BrowserTab::Concierge:
        return {QStringLiteral("wand.and.stars"), 10.5, false};
    case BrowserTab::Discovery:
        return {QStringLiteral("heart.fill"), 9.5, false};
    // The six tabs without a glyph get an empty symbol, size 0 and no bold.
    default:
        return {};
    }
}

// The list is built on first use and lives until the program ends, so callers may keep the
// reference. Each row sets either a country or a tag, and the tag can differ from the label:
// "Klassisk" searches for "classical".
const QList<QuickFilter> &quickFilters()
{
    static const QList<QuickFilter> rows {
        {QStringLiteral("Norge"), QStringLiteral("NO"), {}},
        {QStringLiteral("Punk"), {}, QStringLiteral("punk")},
        {QStringLiteral("Reggae"), {}, QStringLiteral("reggae")},
        {QStringLiteral("J-Pop"), {}, QStringLiteral("jpop")},
        {QStringLiteral("Anime"), {}, QStringLiteral("anime")},
        {QStringLiteral("Jazz"), {}, QStringLiteral("jazz")},
        {QStringLiteral("Klassisk"), {}, QStringLiteral("classical")},
        {QStringLiteral("Rock"), {}, QStringLiteral("rock")},
        {QStringLiteral("Ambient"), {}, QStringLiteral("ambient")},
        {QStringLiteral("Nyheter"), {}, QStringLiteral("news")},
        {QStringLiteral("Lo-Fi"), {}, QStringLiteral("lofi")},
    };
    return rows;
}

} // namespace browserTab

QVariantList BrowserTabs::chips()
{
    QVariantList chips;
    for (const BrowserTab tab : allCases<BrowserTab>()) {
        const browserTab::ChipIcon icon = browserTab::chipIcon(tab);
        chips.append(QVariantMap {
            {QStringLiteral("tab"), int(tab)},
            {QStringLiteral("rawValue"), ::rawValue(tab)},
            {QStringLiteral("icon"), icon.symbol},
            {QStringLiteral("iconSize"), icon.size},
            {QStringLiteral("iconBold"), icon.bold},
            {QStringLiteral("accented"), browserTab::accented(tab)},
        });
    }
    return chips;
}

QVariantList BrowserTabs::quickFilters()
{
    QVariantList filters;
    for (const browserTab::QuickFilter &row : browserTab::quickFilters()) {
        filters.append(QVariantMap {
            {QStringLiteral("label"), row.label},
            {QStringLiteral("countryCode"), row.countryCode},
            {QStringLiteral("tag"), row.tag},
        });
    }
    return filters;
}

QStringList BrowserTabs::quickTopics()
{
    return {QStringLiteral("NRK"), QStringLiteral("Teknologi"), QStringLiteral("Musikk"), QStringLiteral("Historie"),
        QStringLiteral("Krim"), QStringLiteral("Fotball")};
}

QString BrowserTabs::title(Tab tab, bool english)
{
    return browserTab::title(tab, english ? AppLanguage::en : AppLanguage::no);
}

QString BrowserTabs::rawValue(Tab tab)
{
    // Without the leading `::` the member would find itself and recurse without end.
    return ::rawValue(tab);
}

int BrowserTabs::fromRawValue(const QString &raw)
{
    const std::optional<BrowserTab> tab = ::fromRawValue<BrowserTab>(raw);
    // 0 is a real tab (Saved), so a failed lookup needs a value outside the enum. "Søk" gives 7,
    // but the English title "Search" gives -1.
    return tab ? int(*tab) : -1;
}
