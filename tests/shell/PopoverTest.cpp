/*
 * Exercises the sleep and alarm popovers by clicking their buttons and fields and then reading
 * geometry, pixels and RadioStore state. The first tests cover placement, swapping and dismissal,
 * one follows a sleep timer from choice to clearing, and the AlarmPopover fixture starts its tests
 * with two stations and the popover already open. Popovers open and close asynchronously, so tests
 * wait for that change before they read positions or click on. The sleep countdown and the alarm
 * advance through the world's tick(), which lets a test pass a minute without waiting for it.
 */
#include "support/QtPrinters.h"
#include "support/views/ViewWorld.h"

#include "engine/StationOrder.h"
#include "platform/Preferences.h"
#include "shell/theme/BrassaTheme.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

QObject *popover(ViewWorld &world, const char *name)
{
    return world.object(QString::fromLatin1(name));
}

// A name that finds no object counts as closed, so a check for closing tells something only after
// the same name has been seen open.
bool isOpen(ViewWorld &world, const char *name)
{
    QObject *p = popover(world, name);
    return p && p->property("opened").toBool();
}

// Searches the direct visual children of the popup's background and gives null when none carries
// the name. The popup must exist and have a background item.
QQuickItem *arrowOf(QObject *popup)
{
    auto *background = popup->property("background").value<QQuickItem *>();
    for (QQuickItem *child : background->childItems()) {
        if (child->objectName() == QLatin1String("popoverArrow"))
            return child;
    }
    return nullptr;
}

// A point of the main view where nothing takes a click (the empty browser place).
void clickOutside(ViewWorld &world)
{
    // The centre of the region is used, so this works as an outside click only while the open
    // popover does not reach that far.
    QQuickItem *browser = world.item(QStringLiteral("browserRegion"));
    click(browser, QPointF(browser->width() / 2, browser->height() / 2));
}

TEST(Popovers, PixelsPutTheArrowTipOnTheButtonsBottomCentreAndTheBodyInsideTheWindow)
{
    ViewWorld world;
    // This is the main window's minimum size, the tightest room a popover has to fit into.
    world.resize({780, 680});
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    for (const auto &[button, name] :
        {std::pair {"sleepButton", "sleepPopover"}, std::pair {"alarmButton", "alarmPopover"}}) {
        SCOPED_TRACE(name);
        QQuickItem *opener = world.item(QString::fromLatin1(button));
        click(opener);
        ASSERT_TRUE(waitFor([&] { return isOpen(world, name); }));
        QObject *popup = popover(world, name);
        const QRectF body = popupRect(popup);
        const QRectF arrow = sceneRect(arrowOf(popup));
        const QRectF anchor = sceneRect(opener);
        // The tolerance admits a half-pixel shift from centring plus a little floating-point
        // noise.
        EXPECT_NEAR(arrow.center().x(), anchor.center().x(), 0.51);
        EXPECT_NEAR(arrow.top(), anchor.bottom(), 0.01);
        // The arrow reaches one pixel into the body instead of merely touching it: with the body's
        // top at 100, its lower end is at 101, and no gap can show.
        EXPECT_NEAR(arrow.bottom(), body.top() + 1, 0.01);
        // Eight pixels stay clear at the window's sides and bottom: at 780 by 680 the body may
        // reach x = 772 and y = 672.
        EXPECT_GE(body.left(), 8);
        EXPECT_LE(body.right(), world.window()->width() - 8);
        EXPECT_LE(body.bottom(), world.window()->height() - 8);
        // The arrow is drawn in the card's fill just above the body.
        const QImage shot = grab(world.window());
        // The probe sits on the arrow's centre line, two pixels above its wide end, to hit fill
        // and not a slanted side.
        EXPECT_TRUE(near(pixelAt(shot, QPointF(arrow.center().x(), arrow.bottom() - 2)), walnut.panel, 3));
        // The popover is closed before the next round, so that the other button's click starts
        // from a view with nothing open.
        click(opener);
        ASSERT_TRUE(waitFor([&] { return !isOpen(world, name); }));
    }
}

// Near the window's bottom a popover opens above its button, the arrow's tip on the button's top centre; a button
// near the right edge keeps the body 8 pixels inside.
TEST(Popovers, PixelsShowItAboveItsButtonWhenTheRoomBelowIsShort)
{
    ViewWorld world;
    // The popover belongs to the button, so parent.parent is the rectangle that holds the flag.
    // onClosed writes the flag back, which keeps it right when something other than the button
    // closes the popover. The button begins 80 pixels above the bottom, too little room for 300
    // pixels of content below it.
    QQuickItem *view
        = world.loadView("import QtQuick\n"
                         "import Quillbrassa.Theme\n"
                         "import Quillbrassa.Controls\n"
                         "Rectangle {\n"
                         "    color: Theme.canvasBackground\n"
                         "    property bool showing: false\n"
                         "    PlainButton {\n"
                         "        objectName: \"opener\"; text: \"EQ\"; x: parent.width - 60; y: parent.height - 80\n"
                         "        onClicked: parent.showing = !parent.showing\n"
                         "        Popover {\n"
                         "            objectName: \"popover\"\n"
                         "            visible: parent.parent.showing\n"
                         "            onClosed: parent.parent.showing = false\n"
                         "            content: Component { Item { implicitWidth: 320; implicitHeight: 300 } }\n"
                         "        }\n"
                         "    }\n"
                         "}\n");
    ASSERT_NE(view, nullptr);
    QQuickItem *opener = world.item(QStringLiteral("opener"));
    click(opener);
    QObject *popup = world.object(QStringLiteral("popover"));
    ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
    EXPECT_TRUE(popup->property("opensUpward").toBool());
    const QRectF body = popupRect(popup);
    const QRectF arrow = sceneRect(arrowOf(popup));
    const QRectF anchor = sceneRect(opener);
    EXPECT_NEAR(arrow.center().x(), anchor.center().x(), 0.51);
    EXPECT_NEAR(arrow.bottom(), anchor.top(), 0.01);
    // The mirror image of the downward case: the tip is now the arrow's bottom, and its wide end
    // overlaps the body's last pixel row.
    EXPECT_NEAR(arrow.top(), body.bottom() - 1, 0.01);
    // The button starts at x = 720, so a 320-pixel body centred on it would run past 880. It is
    // moved left until its right side rests at 772, while the arrow stays on the button.
    EXPECT_NEAR(body.right(), 780 - 8, 0.51);
    // Moving the body must not shrink it, and no padding is added to the content's implicit size.
    EXPECT_EQ(body.size(), QSizeF(320, 300));
    const QImage shot = grab(world.viewWindow());
    EXPECT_TRUE(near(pixelAt(shot, QPointF(arrow.center().x(), arrow.top() + 2)),
        brassaTheme::palette(BrassaTheme::walnut).panel, 3));
}

TEST(Popovers, ASecondClickClosesForGoodAndTheOtherButtonSwaps)
{
    ViewWorld world;
    QQuickItem *view = world.mainView();
    QQuickItem *sleep = world.item(QStringLiteral("sleepButton"));
    click(sleep);
    ASSERT_TRUE(waitFor([&] { return isOpen(world, "sleepPopover"); }));
    EXPECT_TRUE(view->property("showingSleepPopover").toBool());
    // This click also lands outside the popover. If the press closed it and the release then
    // toggled it, it would open again, so a first closed state is not enough: 300 ms of events
    // follow before the second look.
    click(sleep);
    EXPECT_TRUE(waitFor([&] { return !isOpen(world, "sleepPopover"); }));
    spin(300);
    EXPECT_FALSE(isOpen(world, "sleepPopover"));
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());

    click(sleep);
    ASSERT_TRUE(waitFor([&] { return isOpen(world, "sleepPopover"); }));
    click(world.item(QStringLiteral("alarmButton")));
    // One click has to close the one and open the other. Both conditions share a wait, so the
    // order in which they come true does not matter.
    EXPECT_TRUE(waitFor([&] { return isOpen(world, "alarmPopover") && !isOpen(world, "sleepPopover"); }));
    // The view's flags and the popups' own opened state are separate values, so both are checked
    // after a swap.
    EXPECT_FALSE(view->property("showingSleepPopover").toBool());
    EXPECT_TRUE(view->property("showingAlarmPopover").toBool());
}

TEST(Popovers, AClickOutsideAndEscapeCloseIt)
{
    for (const char *how : {"outside", "escape"}) {
        SCOPED_TRACE(how);
        ViewWorld world;
        // Escape goes to the window as a key, which needs it to be active.
        ASSERT_TRUE(activate(world.window()));
        click(world.item(QStringLiteral("alarmButton")));
        ASSERT_TRUE(waitFor([&] { return isOpen(world, "alarmPopover"); }));
        // Wrapped in QByteArray to compare the text; == on two char pointers would compare
        // addresses.
        if (QByteArray(how) == "outside")
            clickOutside(world);
        else
            keyClick(world.window(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !isOpen(world, "alarmPopover"); }));
        // The flag has to follow a close that the button did not cause.
        EXPECT_FALSE(world.mainView()->property("showingAlarmPopover").toBool());
    }
}

TEST(SleepPopover, AChoiceStartsTheTimerWhichCountsDownAndTheOffButtonClearsIt)
{
    ViewWorld world;
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    click(world.item(QStringLiteral("sleepButton")));
    ASSERT_TRUE(waitFor([&] { return isShown(world.item(QStringLiteral("sleepChoice_30"))); }));
    EXPECT_FALSE(isShown(world.item(QStringLiteral("sleepOffButton"))));
    QStringList labels;
    for (const int minutes : {15, 30, 45, 60, 90})
        labels << world.item(QStringLiteral("sleepChoice_%1").arg(minutes))->property("text").toString();
    EXPECT_EQ(labels, (QStringList {"15 min", "30 min", "45 min", "60 min", "90 min"}));

    // 30 minutes are 1800 seconds, shown as 30:00. One tick later 1799 are left, shown as 29:59.
    click(world.item(QStringLiteral("sleepChoice_30")));
    EXPECT_EQ(world.store().sleepRemainingSeconds(), 1800);
    QQuickItem *remaining = world.item(QStringLiteral("sleepRemaining"));
    EXPECT_TRUE(isShown(remaining));
    EXPECT_EQ(remaining->property("text").toString(), QStringLiteral("30:00"));
    EXPECT_EQ(remaining->property("color").value<QColor>().rgb(), walnut.accent.rgb());
    // The header button doubles as a display: while the timer runs it shows the same time in the
    // same accent colour as the popover.
    QQuickItem *header = world.item(QStringLiteral("sleepButton"));
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("30:00"));
    EXPECT_EQ(header->property("ink").value<QColor>().rgb(), walnut.accent.rgb());

    world.tick();
    EXPECT_EQ(remaining->property("text").toString(), QStringLiteral("29:59"));
    // The countdown updates the popover in place; neither the choice nor the tick may close it.
    EXPECT_TRUE(isOpen(world, "sleepPopover"));

    QQuickItem *off = world.item(QStringLiteral("sleepOffButton"));
    ASSERT_TRUE(isShown(off));
    click(off);
    // The remaining time is optional: a cleared timer is an absent value, not zero seconds.
    EXPECT_FALSE(world.store().sleepRemainingSeconds().has_value());
    EXPECT_FALSE(isShown(remaining));
    EXPECT_FALSE(isShown(off));
    EXPECT_EQ(header->property("text").toString(), QString());
}

class AlarmPopover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WorldOptions options;
        // The capital B in Bravo.mp3 matters: the picker test sets the same address in lower case
        // and expects no match. Both addresses are on the loopback host, so an alarm that rings
        // contacts no outside server.
        options.stations = QList<RadioStation> {
            station("Alpha", "http://127.0.0.1:9/alpha.mp3"), station("Bravo", "http://127.0.0.1:9/Bravo.mp3")};
        world = std::make_unique<ViewWorld>(RadioStore::Environment {}, options);
        ASSERT_TRUE(activate(world->window()));
        open();
    }

    static RadioStation station(const char *name, const char *url)
    {
        RadioStation s;
        s.name = QString::fromLatin1(name);
        s.streamURL = QString::fromLatin1(url);
        return s;
    }

    // The button toggles, so this must be called while the popover is closed; it returns once the
    // time field is visible. A failed ASSERT leaves this helper but does not stop the test that
    // called it.
    void open()
    {
        click(world->item(QStringLiteral("alarmButton")));
        ASSERT_TRUE(waitFor([&] { return isShown(world->item(QStringLiteral("alarmTimeField"))); }));
    }

    // Clicks the same toggling button as open(), so the popover has to be open beforehand.
    void close()
    {
        click(world->item(QStringLiteral("alarmButton")));
        ASSERT_TRUE(waitFor([&] { return !isOpen(*world, "alarmPopover"); }));
    }

    // Types into the time field after selecting what it holds.
    void typeTime(const QString &text)
    {
        QQuickItem *field = world->item(QStringLiteral("alarmTimeField"));
        click(field);
        // Without focus the select-all and the typed characters would miss the field. The text is
        // not committed here: that takes Return or closing the popover.
        ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
        keyClick(world->window(), Qt::Key_A, Qt::ControlModifier);
        typeText(world->window(), text);
    }

    QString fieldText() { return world->item(QStringLiteral("alarmTimeField"))->property("text").toString(); }

    RadioStore &store() { return world->store(); }

    // Null until SetUp() has built it; the helpers dereference it without a check.
    std::unique_ptr<ViewWorld> world;
};

TEST_F(AlarmPopover, TheSwitchSavesTheAlarmAndTakesOrReleasesThePowerAssertion)
{
    QQuickItem *toggle = world->item(QStringLiteral("alarmSwitch"));
    EXPECT_FALSE(toggle->property("checked").toBool());
    click(toggle);
    EXPECT_TRUE(store().alarm().enabled);
    EXPECT_TRUE(world->power().held);
    EXPECT_TRUE(toggle->property("checked").toBool());
    // The alarm is stored as JSON text under one key. It is parsed from the preferences and not
    // asked of the store, so this shows that the switch itself caused the write.
    const QJsonObject saved
        = QJsonDocument::fromJson(preferences::value(RadioStore::alarmDefaultsKey).toString().toUtf8()).object();
    EXPECT_EQ(saved.value(QStringLiteral("enabled")).toBool(), true);
    EXPECT_EQ(world->item(QStringLiteral("alarmButton"))->property("text").toString(), QStringLiteral("07:30"));

    click(toggle);
    EXPECT_FALSE(store().alarm().enabled);
    EXPECT_FALSE(world->power().held);
    // The counters catch a doubled take or release, which the held flag alone would not reveal.
    EXPECT_EQ(world->power().takes, 1);
    EXPECT_EQ(world->power().releases, 1);
}

TEST_F(AlarmPopover, AValidTimeCommitsHourThenMinuteAndReopensAsSaved)
{
    EXPECT_EQ(fieldText(), QStringLiteral("07:30"));
    QSignalSpy changes(&store(), &RadioStore::alarmChanged);
    typeTime(QStringLiteral("06:45"));
    // Typing leaves the alarm alone until Return commits it.
    EXPECT_EQ(changes.count(), 0);
    keyClick(world->window(), Qt::Key_Return);
    // Hour and minute are written one after the other, and each write announces a change: from
    // 07:30 to 06:45 both differ, so two signals arrive. A listener to the first sees one new part
    // beside one old one.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(store().alarm().hour, 6);
    EXPECT_EQ(store().alarm().minute, 45);
    close();
    open();
    EXPECT_EQ(fieldText(), QStringLiteral("06:45"));
}

TEST_F(AlarmPopover, AHalfTypedOrImpossibleTimeWritesNothing)
{
    struct Case
    {
        const char *typed;
        const char *leave;
    };
    // 6: lacks its minutes, 25:99 and 2400 are out of range, 645 has too few digits without a
    // colon, and 7:5 has a single minute digit. The ways of leaving vary so that Return, Escape
    // and an outside click each meet a rejected text.
    for (const Case c : {Case {"6:", "outside"}, Case {"25:99", "return"}, Case {"645", "return"},
             Case {"2400", "escape"}, Case {"7:5", "outside"}}) {
        SCOPED_TRACE(c.typed);
        // Some ways of leaving close the popover. It is opened only when needed, because another
        // click on the button would close one that is still open.
        if (!isOpen(*world, "alarmPopover"))
            open();
        // A new spy for each text starts its count at zero.
        QSignalSpy changes(&store(), &RadioStore::alarmChanged);
        typeTime(QString::fromLatin1(c.typed));
        const QByteArray leave(c.leave);
        if (leave == "outside")
            clickOutside(*world);
        else if (leave == "escape")
            keyClick(world->window(), Qt::Key_Escape);
        else
            keyClick(world->window(), Qt::Key_Return);
        spin(50);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(store().alarm().hour, 7);
        EXPECT_EQ(store().alarm().minute, 30);
        // While the popover stays open, the field must have gone back to the saved time instead of
        // keeping the rejected text.
        if (isOpen(*world, "alarmPopover")) {
            EXPECT_EQ(fieldText(), QStringLiteral("07:30"));
        }
    }
}

TEST_F(AlarmPopover, ClosingThePopoverCommitsTheTypedTime)
{
    QSignalSpy changes(&store(), &RadioStore::alarmChanged);
    // Four digits without a colon are split in the middle: 0615 gives hour 6 and minute 15. Both
    // differ from 07:30, hence two signals once the popover closes.
    typeTime(QStringLiteral("0615"));
    clickOutside(*world);
    ASSERT_TRUE(waitFor([&] { return !isOpen(*world, "alarmPopover"); }));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(store().alarm().hour, 6);
    EXPECT_EQ(store().alarm().minute, 15);
}

TEST_F(AlarmPopover, AStationPickedWritesItsExactAddressAndACaseOnlyDifferenceSelectsNothing)
{
    QQuickItem *picker = world->item(QStringLiteral("alarmStationPicker"));
    // With no station chosen, the store gave the alarm the library's first.
    EXPECT_EQ(store().alarm().stationURL, QStringLiteral("http://127.0.0.1:9/alpha.mp3"));
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0);
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("Alpha"));

    // setAlarm() takes the whole configuration, so a copy is changed in one field. The lower-case
    // bravo.mp3 equals no station's address, and the picker goes to -1 instead of settling on
    // Bravo at index 1.
    AlarmConfig alarm = store().alarm();
    alarm.stationURL = QStringLiteral("http://127.0.0.1:9/bravo.mp3");
    store().setAlarm(alarm);
    EXPECT_EQ(picker->property("currentIndex").toInt(), -1);

    click(picker);
    QObject *list = picker->property("popup").value<QObject *>();
    ASSERT_TRUE(waitFor([&] { return list->property("opened").toBool(); }));
    QQuickItem *bravo = nullptr;
    // The rows may not exist in the first moments after opening, so the search runs again on each
    // poll, and bravo points to the row found by the latest one.
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> rows = findItems(world->window(), [](QQuickItem *item) {
            return item->inherits("QQuickItemDelegate") && item->property("text").toString() == QLatin1String("Bravo");
        });
        bravo = rows.isEmpty() ? nullptr : rows.first();
        return isShown(bravo);
    }));
    click(bravo);
    // The pick replaces the lower-case address with the station's own spelling, which makes index
    // 1 match again.
    EXPECT_EQ(store().alarm().stationURL, QStringLiteral("http://127.0.0.1:9/Bravo.mp3"));
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
}

TEST_F(AlarmPopover, AOneShotAlarmRingingWhileOpenTurnsTheSwitchOffAndALaterTimeCommitLeavesItOff)
{
    AlarmConfig alarm = store().alarm();
    alarm.enabled = true;
    alarm.repeatDaily = false;
    // The alarm is set one minute ahead of the world's clock, so 60 seconds of ticks reach it.
    // Adding 1 without a carry into the hour supposes that the clock stands before minute 59.
    alarm.hour = world->now.time().hour();
    alarm.minute = world->now.time().minute() + 1;
    store().setAlarm(alarm);
    QQuickItem *toggle = world->item(QStringLiteral("alarmSwitch"));
    EXPECT_TRUE(toggle->property("checked").toBool());

    world->tick(60);
    // A one-shot alarm disables itself when it rings, and the switch has to follow without a
    // click.
    EXPECT_FALSE(store().alarm().enabled);
    EXPECT_FALSE(toggle->property("checked").toBool());

    // The commit may touch the time alone. Writing back a copy held from before the ring would
    // switch the alarm on again.
    typeTime(QStringLiteral("06:45"));
    keyClick(world->window(), Qt::Key_Return);
    EXPECT_EQ(store().alarm().hour, 6);
    EXPECT_FALSE(store().alarm().enabled);
    EXPECT_FALSE(toggle->property("checked").toBool());
}

TEST_F(AlarmPopover, TheRepeatBoxWritesItsKey)
{
    QQuickItem *repeat = world->item(QStringLiteral("alarmRepeatCheckBox"));
    EXPECT_TRUE(repeat->property("checked").toBool());
    click(repeat);
    EXPECT_FALSE(store().alarm().repeatDaily);
    // Unchanged at 7: the box writes its own field and leaves the time as it was.
    EXPECT_EQ(store().alarm().hour, 7);
    click(repeat);
    EXPECT_TRUE(store().alarm().repeatDaily);
}

} // namespace
