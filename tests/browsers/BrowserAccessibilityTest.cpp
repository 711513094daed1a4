/*
 * Checks what assistive technology is told about the browser: the role, name and description of
 * its controls, and whether a row can be pressed through the accessibility interface. The nodes
 * are gathered from the window and narrowed to visible items below a given one, then searched by
 * role and name. Anything to be checked must therefore be on screen before the nodes are
 * collected.
 */
#include "BrowserView.h"

#include "base/TextUtil.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

using browsertest::BrowserView;
using testsupport::waitFor;
using viewtest::AccessibleNode;
using viewtest::isShown;

// The nodes a screen reader finds below the browser (or the sheet), shown on screen.
QList<AccessibleNode> nodesIn(BrowserView &view, QQuickItem *below)
{
    QList<AccessibleNode> found;
    for (const AccessibleNode &node : viewtest::accessibleNodes(view.window())) {
        // The object behind a node need not be an item; for others the cast gives null and the
        // node is passed over.
        auto *item = qobject_cast<QQuickItem *>(node.interface->object());
        if (item && isShown(item) && (below == item || below->isAncestorOf(item)))
            found.append(node);
    }
    return found;
}

// Returns the first node in which both role and name match, or nothing if there is none.
std::optional<AccessibleNode> named(const QList<AccessibleNode> &nodes, QAccessible::Role role, const QString &name)
{
    for (const AccessibleNode &node : nodes) {
        if (node.role == role && node.name == name)
            return node;
    }
    return std::nullopt;
}

// Every button, field, box and menu of the browser has a name; a row is one button named by its station with the
// subtitle as its description, pressed as a click; its star, its save-or-remove button and its health dot carry
// their help texts as names.
TEST(BrowserAccessibility, RowsAndTheirButtonsAreNamedAndPressable)
{
    // Country and tags make up the subtitle, expected further down as the description "Norway ·
    // jazz".
    RadioStation jazz = browsertest::station(QStringLiteral("Jazz FM"));
    jazz.country = QStringLiteral("Norway");
    jazz.tags = QStringLiteral("jazz");
    BrowserView view(browsertest::withStations({jazz, browsertest::station(QStringLiteral("Kos FM"))}));
    StationHealthRecord online;
    online.status = HealthStatus::online;
    online.latencyMs = 120;
    online.checksTotal = 2;
    online.checksSucceeded = 2;
    // The record is filed under the key made from the stream address, which ties it to Jazz FM;
    // Kos FM gets no record.
    RadioStoreTestAccess::setHealthRecords(view.store(), {{text::stationKey(jazz.streamURL), online}});
    // nodesIn() leaves out hidden items, so the filter bar has to be shown before its controls can
    // be found.
    view.mainView()->setProperty("showHiFiBar", true);
    ASSERT_TRUE(waitFor([&] { return isShown(view.item(QStringLiteral("hifiFilterBar"))); }));
    view.settle();

    const QList<AccessibleNode> nodes = nodesIn(view, view.browser());
    const QList<QAccessible::Role> controls
        = {QAccessible::Button, QAccessible::CheckBox, QAccessible::ComboBox, QAccessible::EditableText};
    int named_ = 0;
    for (const AccessibleNode &node : nodes) {
        if (!controls.contains(node.role))
            continue;
        ++named_;
        EXPECT_FALSE(node.name.trimmed().isEmpty())
            << "role " << node.role << " " << node.interface->object()->metaObject()->className();
    }
    // The sum is 22, with two rows of three buttons each as one part. Without this lower limit the
    // loop above would also pass if it had found no controls.
    EXPECT_GE(named_, 10 + 2 + 2 * 3 + 4);

    const std::optional<AccessibleNode> row = named(nodes, QAccessible::Button, QStringLiteral("Jazz FM"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->description, QStringLiteral("Norway · jazz"));
    // Both rows have such buttons, and a match in either is enough.
    EXPECT_TRUE(named(nodes, QAccessible::Button, QStringLiteral("Merk som favoritt")));
    EXPECT_TRUE(named(nodes, QAccessible::Button, QStringLiteral("Fjern kanal")));
    // The expected name comes from the record itself, so this follows its wording.
    EXPECT_TRUE(named(nodes, QAccessible::Indicator, online.summaryTooltip()));
    for (const char *name : {"Status", "Legg til", "Tapsfri (FLAC)", "Format", "Bitrate", "Hent FLAC"}) {
        const auto hasName = [&](const AccessibleNode &node) { return node.name == QString::fromUtf8(name); };
        EXPECT_TRUE(std::any_of(nodes.cbegin(), nodes.cend(), hasName)) << name;
    }

    QAccessibleActionInterface *actions = row->interface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing by way of the interface must do what a click on the row does: make the station
    // current and start it.
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(view.store().current().has_value());
    EXPECT_EQ(view.store().current()->name, QStringLiteral("Jazz FM"));
    EXPECT_TRUE(view.store().state().isActive());
}

TEST(BrowserAccessibility, HistoryRowsTheSearchFieldAndTheSheetsInputsAreNamed)
{
    BrowserView view;
    // Playing a station puts it into the history, which gives the History tab its row.
    view.store().play(view.store().sortedStations().first());
    view.tap(BrowserTab::History);
    view.settle();
    EXPECT_TRUE(named(nodesIn(view, view.browser()), QAccessible::Button, QStringLiteral("Loopback A")))
        << "a history row is named by what it shows";

    view.tap(BrowserTab::Explore);
    EXPECT_TRUE(named(nodesIn(view, view.browser()), QAccessible::EditableText,
        QStringLiteral("Søk etter kanal, sjanger eller land \u2026")));

    view.mainView()->setProperty("showingAddSheet", true);
    QQuickItem *first = nullptr;
    // The lambda assigns the pointer on each poll, so it is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (first = view.item(QStringLiteral("addStationInput_name"))) != nullptr; }));
    // nodesIn() needs an item that encloses all the fields. Climbing three parents from the first
    // field depends on how the sheet nests its items.
    QQuickItem *sheet = first->parentItem()->parentItem()->parentItem();
    const QList<AccessibleNode> nodes = nodesIn(view, sheet);
    for (const char *label : {"Kanalnavn", "Strøm-URL", "Land (valgfritt)", "Sjanger / stikkord (valgfritt)"}) {
        EXPECT_TRUE(named(nodes, QAccessible::EditableText, QString::fromUtf8(label))) << label;
    }
    const std::optional<AccessibleNode> url = named(nodes, QAccessible::EditableText, QStringLiteral("Strøm-URL"));
    ASSERT_TRUE(url);
    // The field's placeholder serves as its description.
    EXPECT_EQ(url->description, QStringLiteral("https://..."));
}

} // namespace
