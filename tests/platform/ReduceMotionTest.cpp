/*
 * Drives DesktopReduceMotion from its two sources, a mocked settings portal and GSettings, and
 * checks both the current state and the number of change signals. The fixture starts a private
 * session bus and points the process at it; a test that needs the portal then starts the mock on
 * that bus. Changes arrive through the event loop, so the tests poll for an expected change and
 * spin for a fixed time where none should come.
 */
#include "platform/DesktopReduceMotion.h"
#include "support/DBusMock.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QSignalSpy>
#include <gio/gio.h>
#include <gtest/gtest.h>

using testsupport::spin;
using testsupport::waitFor;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalTemplate = QStringLiteral(QB_SOURCE_DIR "/tests/support/dbusmock/portal_settings.py");

// Each test is its own process: the session bus and the GSettings folders are set before first use.
class ReduceMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }

    void startPortal(const QByteArray &parameters)
    {
        // Assigning a new mock destroys any earlier one. An ASSERT here returns from this helper
        // only, not from the calling test.
        portal = std::make_unique<testsupport::DBusMockTemplate>(
            portalTemplate, portalService, bus.address(), false, parameters);
        ASSERT_TRUE(portal->isRunning());
    }

    static void setPortalSetting(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage call
            = QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("SetSetting"));
        // QDBusVariant makes the last argument a D-Bus variant, whatever type the value itself
        // has.
        call << group << key << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Members are destroyed in reverse order, so the portal mock goes away before the bus it runs
    // on.
    testsupport::PrivateBus bus;
    std::unique_ptr<testsupport::DBusMockTemplate> portal;
};

TEST_F(ReduceMotionTest, FollowsThePortalsAnimationSettingLive)
{
    // The setting has the opposite sense to the result: animations disabled means that motion is
    // reduced.
    startPortal(R"({"settings": [["org.gnome.desktop.interface", "enable-animations", false]]})");
    DesktopReduceMotion motion;
    EXPECT_TRUE(waitFor([&] { return motion.isReduced(); }));

    QSignalSpy changes(&motion, &ReduceMotion::reducedChanged);
    setPortalSetting(DesktopReduceMotion::settingsNamespace, DesktopReduceMotion::animationsKey, true);
    EXPECT_TRUE(waitFor([&] { return !motion.isReduced(); }));
    // Other keys and namespaces, and a repeat of the same value, change nothing.
    setPortalSetting(DesktopReduceMotion::settingsNamespace, QStringLiteral("gtk-theme"), QStringLiteral("Adwaita"));
    // False would mean reduced motion if the namespace were ignored, so this call would flip the
    // state.
    setPortalSetting(QStringLiteral("org.gnome.desktop.a11y"), DesktopReduceMotion::animationsKey, false);
    setPortalSetting(DesktopReduceMotion::settingsNamespace, DesktopReduceMotion::animationsKey, true);
    // Gives a wrongly accepted change time to arrive before the state and count are read.
    spin(200);
    EXPECT_FALSE(motion.isReduced());
    // The one signal is the switch to true above; the three calls after it added none.
    EXPECT_EQ(changes.count(), 1);

    setPortalSetting(DesktopReduceMotion::settingsNamespace, DesktopReduceMotion::animationsKey, false);
    EXPECT_TRUE(waitFor([&] { return motion.isReduced(); }));
    EXPECT_EQ(changes.count(), 2);
    // EXPECT does not stop the test, so this guards last() against an empty list.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().value(0).toBool(), true);
}

// With no portal, or one that does not know the key, the same key comes from GSettings (the memory backend here).
TEST_F(ReduceMotionTest, WithoutThePortalsAnswerGSettingsIsFollowed)
{
    // The first pass has no portal at all and the second has one that answers without the key; the
    // reset at the end of the pass removes it.
    for (const bool portalWithoutKey : {false, true}) {
        SCOPED_TRACE(portalWithoutKey ? "portal without the key" : "no portal");
        if (portalWithoutKey)
            startPortal(R"({"settings": []})");
        GSettings *settings = g_settings_new("org.gnome.desktop.interface");
        // Starts each pass from the not reduced state, before the watcher exists.
        g_settings_set_boolean(settings, "enable-animations", TRUE);

        DesktopReduceMotion motion;
        QSignalSpy changes(&motion, &ReduceMotion::reducedChanged);
        // Leaves time for the portal lookup to fail and the fallback to take over.
        spin(300);
        EXPECT_FALSE(motion.isReduced());
        g_settings_set_boolean(settings, "enable-animations", FALSE);
        EXPECT_TRUE(waitFor([&] { return motion.isReduced(); }));
        g_settings_set_boolean(settings, "enable-animations", TRUE);
        EXPECT_TRUE(waitFor([&] { return !motion.isReduced(); }));
        // One signal for FALSE and one for TRUE; settling on the initial value sent none.
        EXPECT_EQ(changes.count(), 2);
        g_object_unref(settings);
        portal.reset();
    }
}

TEST_F(ReduceMotionTest, WithoutPortalOrSchemaMotionIsNeverReduced)
{
    // No folder this process may read holds a compiled schema.
    testsupport::TempXdg xdg;
    const QString empty = xdg.dataHome() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    // GLib looks for compiled schemas in both places, and builds its default schema source once,
    // so both variables must be set before the first GSettings use.
    qputenv("GSETTINGS_SCHEMA_DIR", empty.toUtf8());
    qputenv("XDG_DATA_DIRS", empty.toUtf8());

    DesktopReduceMotion motion;
    QSignalSpy changes(&motion, &ReduceMotion::reducedChanged);
    spin(300);
    EXPECT_FALSE(motion.isReduced());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
