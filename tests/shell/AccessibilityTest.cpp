/*
 * Looks at the main window as a screen reader does: it walks Qt's accessible tree, checks the
 * roles and names of what is shown, and performs the press, toggle, increase and decrease actions.
 * controls() filters the tree, and controlNamed() and press() search that result by name, while
 * nodeOf() and expectNode() start from an object name. The effect of an action is read back from
 * the store, the preferences or the view's properties. Names follow the language, so after a press
 * that switches it, later presses have to use the new names.
 */
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Sliders and static text are not in this list, so controls() skips them and press() cannot reach
// them; the tests find those by object name.
const QList<QAccessible::Role> controlRoles = {QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton,
    QAccessible::ComboBox, QAccessible::EditableText};

// Every control the tree holds below the window, with the items they stand for.
QList<AccessibleNode> controls(QQuickWindow *window)
{
    QList<AccessibleNode> found;
    for (const AccessibleNode &node : accessibleNodes(window)) {
        // A node may stand for no object, and a hidden item can still have a node, so both are
        // checked before it counts.
        if (controlRoles.contains(node.role) && node.interface->object()
            && isShown(qobject_cast<QQuickItem *>(node.interface->object())))
            found.append(node);
    }
    return found;
}

// The first match in tree order wins. Where two shown controls share a name, the one meant has to
// be found through its item.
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
    // Prefers the press action and takes toggle for controls that offer no press, such as some
    // that can be checked.
    const QString action = actions->actionNames().contains(QAccessibleActionInterface::pressAction())
        ? QAccessibleActionInterface::pressAction()
        : QAccessibleActionInterface::toggleAction();
    actions->doAction(action);
}

// The minimum count keeps the check from passing on an empty or shortened list, where the loop
// would find nothing to complain about. A nameless control is reported with its role, position and
// class, since it has no name to print.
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

// Goes through the popovers, the sheet and the alert in one world, and checks the controls again
// after each has come up.
TEST(Accessibility, EveryControlOfTheHeaderPopoversSheetAndAlertHasAName)
{
    ViewWorld world;
    world.resize({780, 680});
    expectEveryControlNamed(world, "header", 12);
    for (const char *name :
        {"Overrask!", "Hi-Fi", "Sleep timer", "Radiovekkerklokke", "Valnøtt", "Tokyo Pop", "NO", "Om Quillbrassa"})
        EXPECT_TRUE(controlNamed(world.window(), QString::fromUtf8(name))) << name;

    // Opened through the view's property, so this test does not depend on the header buttons
    // working.
    world.mainView()->setProperty("showingSleepPopover", true);
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_90"))); }));
    // Started before the check because the button that switches the timer off is looked for below.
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

    // Banner and alert are raised straight from the store, so no failing stream or random choice
    // is needed.
    world.store().setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: Loopback A"));
    world.store().setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("problemOkButton"))); }));
    expectEveryControlNamed(world, "alert and banner", 17);
    EXPECT_TRUE(controlNamed(world.window(), QStringLiteral("OK")));
}

// The presses build on each other: each one starts from the language, popover and store state the
// previous ones left.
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
    // The button shows the present language and switches to the other one. Pressing "NO" writes
    // "en" and renames the button to "EN", which is why the next press uses that name.
    press(world, QStringLiteral("NO"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    press(world, QStringLiteral("EN"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("no"));

    press(world, QStringLiteral("Sleep timer"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_45"))); }));
    press(world, QStringLiteral("45 min"));
    // The choice is in minutes and the store counts seconds, so 45 min gives 2700.
    EXPECT_EQ(store.sleepRemainingSeconds(), 45 * 60);
    press(world, QStringLiteral("Slå av sleep timer"));
    // An empty optional means that no timer runs; a remaining time of 0 would not pass.
    EXPECT_FALSE(store.sleepRemainingSeconds().has_value());
    // The popover is still open from the first press, so the same button closes it now.
    press(world, QStringLiteral("Sleep timer"));
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());

    press(world, QStringLiteral("Radiovekkerklokke"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("alarmSwitch"))); }));
    // The button and the switch share the name; the switch is the one inside the popover.
    const QQuickItem *toggle = world.item(QStringLiteral("alarmSwitch"));
    // Finds the node through its item, because press() would take the first control with the
    // shared name.
    const std::optional<AccessibleNode> switchNode = accessibleNodeFor(world.window(), toggle);
    ASSERT_TRUE(switchNode);
    switchNode->interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(store.alarm().enabled);
    // Switching the alarm on also has to take the hold on the power service.
    EXPECT_TRUE(world.power().held);
    press(world, QStringLiteral("Gjenta daglig"));
    EXPECT_FALSE(store.alarm().repeatDaily);

    // Pressed while the alarm popover is open: the sheet has to open and the popover has to close.
    press(world, QStringLiteral("Om Quillbrassa"));
    EXPECT_TRUE(view->property("showingAboutSheet").toBool());
    EXPECT_FALSE(view->property("showingAlarmPopover").toBool());
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("aboutTipButton"))); }));
    press(world, QStringLiteral("English"));
    EXPECT_EQ(preferences::value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
    // The switch to English renames the sheet's "Lukk" button, so the test waits for the new name
    // before it presses it.
    ASSERT_TRUE(waitFor([&] { return controlNamed(world.window(), QStringLiteral("Close")).has_value(); }));
    press(world, QStringLiteral("Close"));
    EXPECT_FALSE(view->property("showingAboutSheet").toBool());

    store.setProblem(QStringLiteral("Ugyldig radiostrøm-adresse."));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("problemOkButton"))); }));
    press(world, QStringLiteral("OK"));
    EXPECT_FALSE(store.problem().has_value());

    // The language is still English, so the banner's button is named "Close" as the sheet's was.
    // The sheet has been closed by now and hidden items are filtered out, so the name leads to the
    // banner.
    store.setRouletteBanner(QStringLiteral("🎲 Tilfeldig stopp: Loopback A"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("rouletteBannerClose"))); }));
    press(world, QStringLiteral("Close"));
    EXPECT_FALSE(store.rouletteBanner().has_value());
}

} // namespace

namespace {

// Gives nothing both when no item has this object name and when the tree holds no node for it.
std::optional<AccessibleNode> nodeOf(ViewWorld &world, const char *objectName)
{
    QQuickItem *item = world.item(QString::fromLatin1(objectName));
    return item ? accessibleNodeFor(world.window(), item) : std::nullopt;
}

// Role and name have to match exactly. The ASSERT comes first because the node is read right after
// it.
void expectNode(ViewWorld &world, const char *objectName, QAccessible::Role role, const QString &name)
{
    SCOPED_TRACE(objectName);
    const std::optional<AccessibleNode> node = nodeOf(world, objectName);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role, role);
    EXPECT_EQ(node->name, name);
}

// The transport bar, the studio controls, both popovers and the visualizer: buttons by their text or help text,
// sliders by what they set; the level meter is hidden.
TEST(Accessibility, TheTransportBarStudioControlsAndPopoversAreNamed)
{
    ViewWorld world;
    world.resize({1280, 820});
    // Puts the title "Song" on the current station through the store's test access, so the
    // transport title has a text to be named by without a real stream.
    RadioStoreTestAccess::onAir(world.store(), world.store().current(), std::nullopt, QStringLiteral("Song"));
    const struct
    {
        // Several names come from help texts that include the keyboard shortcut, so changing a
        // shortcut or a help text also changes what is expected here.
        const char *objectName;
        QAccessible::Role role;
        const char *name;
    } bar[] = {
        {"backButton", QAccessible::Button, "Forrige kanal (Ctrl+←)"},
        {"playButton", QAccessible::Button, "Spill av (Mellomrom)"},
        {"forwardButton", QAccessible::Button, "Neste kanal (Ctrl+→)"},
        {"saveSongButton", QAccessible::Button, "Lagre låt i Oppdaget (Spotify / Apple Music / Tidal / YouTube)"},
        {"muteButton", QAccessible::Button, "Demp eller slå på lyd"},
        {"volumeSlider", QAccessible::Slider, "Volum"},
        {"recordButton", QAccessible::Button, "REC"},
        {"eqButton", QAccessible::Button, "EQ"},
        {"ambienceButton", QAccessible::Button, "Ambience-mikser (regn, vinyl, peis, kafé, pub)"},
        {"visualizerButton", QAccessible::Button, "Vis/skjul sanntids visualizer (Spektrum / VU / Oscilloskop)"},
        {"visualizerMode_0", QAccessible::Button, "Spektrum"},
        {"visualizerMode_2", QAccessible::Button, "Oscilloskop"},
        {"transportTitle", QAccessible::StaticText, "Song"},
    };
    for (const auto &c : bar)
        expectNode(world, c.objectName, c.role, QString::fromUtf8(c.name));
    EXPECT_FALSE(nodeOf(world, "liveMiniVU"));
    expectEveryControlNamed(world, "transport bar", 20);

    world.mainView()->setProperty("showingEQPopover", true);
    // The bands are numbered from 0, so eqBand_6 is the last of the seven, and its being shown
    // means the row is up.
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("eqBand_6"))); }));
    expectNode(world, "eqSwitch", QAccessible::CheckBox, QStringLiteral("7-bånds EQ & Filter"));
    expectNode(world, "eqPreset_0", QAccessible::Button, QStringLiteral("Hi-Fi Flat"));
    // The band sliders are named by their frequency label alone: "60" for the first and "15k" for
    // the last.
    expectNode(world, "eqBand_0", QAccessible::Slider, QStringLiteral("60"));
    expectNode(world, "eqBand_6", QAccessible::Slider, QStringLiteral("15k"));
    expectNode(world, "driveSlider", QAccessible::Slider, QStringLiteral("Analog varme / crunch"));
    expectEveryControlNamed(world, "EQ popover", 27);

    world.mainView()->setProperty("showingAmbiencePopover", true);
    // The master slider serves as the sign that the ambience popover is shown; only then are its
    // controls looked up.
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("ambienceMaster"))); }));
    expectNode(world, "ambienceMuteButton", QAccessible::Button, QStringLiteral("Demp"));
    expectNode(world, "ambiencePreset_cozy_fire", QAccessible::Button, QStringLiteral("Peiskos"));
    expectNode(world, "ambienceLevel_0", QAccessible::Slider, QStringLiteral("Regn mot ruta"));
    expectNode(world, "ambienceMaster", QAccessible::Slider, QStringLiteral("Master-nivå"));
    expectEveryControlNamed(world, "ambience popover", 24);
}

// A screen reader's press works like a click on the transport bar and studio buttons, and its steps move the
// sliders as a drag would.
TEST(Accessibility, TransportAndStudioActionsDoWhatThePointerDoes)
{
    ViewWorld world;
    world.resize({1280, 820});
    RadioStore &store = world.store();
    QQuickItem *view = world.mainView();
    // Going to the next station also starts it, so the play button has changed its name from
    // "Spill av" to "Pause" by the time of the next press.
    press(world, QStringLiteral("Neste kanal (Ctrl+→)"));
    EXPECT_EQ(store.current()->name, QStringLiteral("Loopback B"));
    EXPECT_TRUE(store.state().isActive());
    press(world, QStringLiteral("Pause (Mellomrom)"));
    EXPECT_FALSE(store.state().isActive());
    press(world, QStringLiteral("Demp eller slå på lyd"));
    EXPECT_EQ(store.volume(), 0);
    press(world, QStringLiteral("Vis/skjul sanntids visualizer (Spektrum / VU / Oscilloskop)"));
    EXPECT_FALSE(view->property("showVisualizer").toBool());

    // Performs one action on an item found by object name, which is how the sliders are reached.
    // The action interface is checked before use because an accessible object need not have one.
    const auto step = [&](const char *objectName, const QString &action) {
        const std::optional<AccessibleNode> node = nodeOf(world, objectName);
        ASSERT_TRUE(node) << objectName;
        ASSERT_TRUE(node->interface->actionInterface()) << objectName;
        node->interface->actionInterface()->doAction(action);
    };
    step("volumeSlider", QAccessibleActionInterface::increaseAction());
    // Muting left the volume at 0, so one step up gives 0.1. The tolerance allows for
    // floating-point rounding.
    EXPECT_NEAR(store.volume(), 0.1, 1e-9);

    press(world, QStringLiteral("EQ"));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("eqBand_3"))); }));
    // Two steps up and one down move the gain from 0 to 2 and back to 1, one unit per step. These
    // values are exact as floats, so they are compared without a tolerance.
    step("eqBand_3", QAccessibleActionInterface::increaseAction());
    step("eqBand_3", QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(store.studio()->bandGains().value(3), 2.0f);
    step("eqBand_3", QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(store.studio()->bandGains().value(3), 1.0f);
    // The EQ popover is still open, which is what makes the preset button findable by name.
    press(world, QStringLiteral("Bass Boost"));
    EXPECT_EQ(store.studio()->activePreset(), EQPreset::bassBoost);
}

} // namespace
