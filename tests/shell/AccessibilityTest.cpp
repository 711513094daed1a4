#include "support/QtPrinters.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

const QList<QAccessible::Role> controlRoles = {QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton,
    QAccessible::ComboBox, QAccessible::EditableText};

// Every control the tree holds below the window, with the items they stand for.
QList<AccessibleNode> controls(QQuickWindow *window)
{
    QList<AccessibleNode> found;
    for (const AccessibleNode &node : accessibleNodes(window)) {
        if (controlRoles.contains(node.role) && node.interface->object()
            && isShown(qobject_cast<QQuickItem *>(node.interface->object())))
            found.append(node);
    }
    return found;
}

std::optional<AccessibleNode> controlNamed(QQuickWindow *window, const QString &name)
{
    for (const AccessibleNode &node : controls(window)) {
        if (node.name == name)
            return node;
    }
    return std::nullopt;
}

// Presses the control a screen reader finds by this name, as Orca's "activate" does.
void press(ViewWorld &world, const QString &name)
{
    const std::optional<AccessibleNode> node = controlNamed(world.window(), name);
    ASSERT_TRUE(node) << name.toStdString();
    QAccessibleActionInterface *actions = node->interface->actionInterface();
    ASSERT_NE(actions, nullptr) << name.toStdString();
    const QString action = actions->actionNames().contains(QAccessibleActionInterface::pressAction())
        ? QAccessibleActionInterface::pressAction()
        : QAccessibleActionInterface::toggleAction();
    actions->doAction(action);
}

void expectEveryControlNamed(ViewWorld &world, const char *where, int atLeast)
{
    SCOPED_TRACE(where);
    const QList<AccessibleNode> found = controls(world.window());
    EXPECT_GE(found.size(), atLeast);
    for (const AccessibleNode &node : found)
        EXPECT_FALSE(node.name.trimmed().isEmpty())
            << "role " << node.role << " at " << node.rect.x() << "," << node.rect.y() << " "
            << node.interface->object()->metaObject()->className();
}

TEST(Accessibility, EveryControlOfTheHeaderPopoversSheetAndAlertHasAName)
{
    ViewWorld world;
    world.resize({780, 680});
    expectEveryControlNamed(world, "header", 12);
    for (const char *name :
        {"Overrask!", "Hi-Fi", "Sleep timer", "Radiovekkerklokke", "Valnøtt", "Tokyo Pop", "NO", "Om Quillbrassa"})
        EXPECT_TRUE(controlNamed(world.window(), QString::fromUtf8(name))) << name;

    world.mainView()->setProperty("showingSleepPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_90"))); }));
    world.store().setSleepTimer(15);
    expectEveryControlNamed(world, "sleep popover", 17);
    EXPECT_TRUE(controlNamed(world.window(), QStringLiteral("90 min")));
    EXPECT_TRUE(controlNamed(world.window(), QStringLiteral("Slå av sleep timer")));

    world.mainView()->setProperty("showingAlarmPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("alarmTimeField"))); }));
    expectEveryControlNamed(world, "alarm popover", 15);
    for (const char *name : {"Tidspunkt", "Kanal", "Gjenta daglig"})
        EXPECT_TRUE(controlNamed(world.window(), QString::fromUtf8(name))) << name;

    world.mainView()->setProperty("showingAboutSheet", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("aboutTipButton"))); }));
    expectEveryControlNamed(world, "about sheet", 16);
    for (const char *name : {"Norsk", "English", "Buy Me a Coffee", "vellanbrook.no ↗", "Lukk"})
        EXPECT_TRUE(controlNamed(world.window(), QString::fromUtf8(name))) << name;

    world.store().setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: Loopback A"));
    world.store().setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("problemOkButton"))); }));
    expectEveryControlNamed(world, "alert and banner", 17);
    EXPECT_TRUE(controlNamed(world.window(), QStringLiteral("OK")));
}

TEST(Accessibility, APressActionDoesWhatAClickDoes)
{
    ViewWorld world;
    world.resize({1280, 820});
    QQuickItem *view = world.mainView();
    RadioStore &store = world.store();

    press(world, QStringLiteral("Hi-Fi"));
    EXPECT_TRUE(view->property("showHiFiBar").toBool());
    press(world, QStringLiteral("Punk '77"));
    EXPECT_EQ(preferences::value(QStringLiteral("brassaTheme")).toString(), QStringLiteral("punk"));
    press(world, QStringLiteral("NO"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    press(world, QStringLiteral("EN"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("no"));

    press(world, QStringLiteral("Sleep timer"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_45"))); }));
    press(world, QStringLiteral("45 min"));
    EXPECT_EQ(store.sleepRemainingSeconds(), 45 * 60);
    press(world, QStringLiteral("Slå av sleep timer"));
    EXPECT_FALSE(store.sleepRemainingSeconds().has_value());
    press(world, QStringLiteral("Sleep timer"));
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());

    press(world, QStringLiteral("Radiovekkerklokke"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("alarmSwitch"))); }));
    // The button and the switch share the name; the switch is the one inside the popover.
    const QQuickItem *toggle = world.item(QStringLiteral("alarmSwitch"));
    const std::optional<AccessibleNode> switchNode = accessibleNodeFor(world.window(), toggle);
    ASSERT_TRUE(switchNode);
    switchNode->interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(store.alarm().enabled);
    EXPECT_TRUE(world.power().held);
    press(world, QStringLiteral("Gjenta daglig"));
    EXPECT_FALSE(store.alarm().repeatDaily);

    press(world, QStringLiteral("Om Quillbrassa"));
    EXPECT_TRUE(view->property("showingAboutSheet").toBool());
    EXPECT_FALSE(view->property("showingAlarmPopover").toBool());
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("aboutTipButton"))); }));
    press(world, QStringLiteral("English"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    ASSERT_TRUE(waitFor([&] { return controlNamed(world.window(), QStringLiteral("Close")).has_value(); }));
    press(world, QStringLiteral("Close"));
    EXPECT_FALSE(view->property("showingAboutSheet").toBool());

    store.setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("problemOkButton"))); }));
    press(world, QStringLiteral("OK"));
    EXPECT_FALSE(store.problem().has_value());

    store.setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: Loopback A"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("rouletteBannerClose"))); }));
    press(world, QStringLiteral("Close"));
    EXPECT_FALSE(store.rouletteBanner().has_value());
}

} // namespace
