#pragma once

#include "base/AppLanguage.h"
#include "base/RawValues.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The station browser's ten tabs, in chip order, as the QML singleton `BrowserTab`: views name a tab as
// `BrowserTab.Saved` and read the chips from here. QML reaches only enumerators that begin with a capital letter.
class BrowserTabs : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BrowserTab)
    QML_SINGLETON
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QVariantList quickFilters READ quickFilters CONSTANT)
    Q_PROPERTY(QStringList quickTopics READ quickTopics CONSTANT)

public:
    enum class Tab { Saved, Oi, Dub, Concierge, Discovery, Local, Popular, Explore, Podcasts, History };
    Q_ENUM(Tab)

    using QObject::QObject;

    // One entry per tab in chip order: {tab, rawValue, icon (a symbol name of the shared table, empty for none),
    // iconSize, iconBold, accented}. The title comes from `title`, so it follows the language.
    static QVariantList chips();
    // The Search tab's shortcut chips: {label, countryCode, tag}, an empty code or tag meaning none.
    static QVariantList quickFilters();
    // The podcasts tab's topic chips.
    static QStringList quickTopics();

    Q_INVOKABLE static QString title(Tab tab, bool english);
    Q_INVOKABLE static QString rawValue(Tab tab);
    // The tab a raw value names exactly, else -1.
    Q_INVOKABLE static int fromRawValue(const QString &raw);
};

using BrowserTab = BrowserTabs::Tab;

// The raw value is the Norwegian title.
template<> struct RawValueTable<BrowserTab>
{
    static constexpr std::array<RawValueRow<BrowserTab>, 10> rows {{
        {BrowserTab::Saved, "Mine kanaler"},
        {BrowserTab::Oi, "Oi!"},
        {BrowserTab::Dub, "Dub!"},
        {BrowserTab::Concierge, "Concierge"},
        {BrowserTab::Discovery, "Oppdaget"},
        {BrowserTab::Local, "Lokale"},
        {BrowserTab::Popular, "Populære"},
        {BrowserTab::Explore, "Søk"},
        {BrowserTab::Podcasts, "Podcaster"},
        {BrowserTab::History, "Historikk"},
    }};
};

namespace browserTab {

QString title(BrowserTab tab, AppLanguage language);

// A chip's glyph: a symbol name of the shared table (empty for none), its pixel size and weight.
struct ChipIcon
{
    QString symbol;
    double size = 0;
    bool bold = false;

    bool operator==(const ChipIcon &) const = default;
};
ChipIcon chipIcon(BrowserTab tab);

// Oi! and Dub! are the accented chips.
inline bool accented(BrowserTab tab)
{
    return tab == BrowserTab::Oi || tab == BrowserTab::Dub;
}

struct QuickFilter
{
    QString label;
    QString countryCode; // empty: none
    QString tag; // empty: none
};
const QList<QuickFilter> &quickFilters();

} // namespace browserTab
