/*
 * Checks SleepInhibitor against a mocked logind: repeated requests give one inhibitor, a release
 * removes it, and missing buses leave nothing held. The fixture points the system and session
 * buses at separate private ones and puts the mock on the system one. Tests compare two views, the
 * inhibitor's own isHeld() and the list that logind returns, because the two can change at
 * different moments.
 */
#include "platform/SleepInhibitor.h"
#include "support/DBusMock.h"
#include "support/Wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

constexpr auto reason = "Quillbrassa alarm clock armed";

// Each test is its own process, so the system bus can be pointed at a private one before first use.
class SleepInhibitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
        // No portal on this private session either, so the inhibitor falls back to logind.
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().toUtf8());
        logind = std::make_unique<testsupport::DBusMockTemplate>(
            QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"), bus.address(), true);
        ASSERT_TRUE(logind->isRunning());
    }

    // (what, who, why, mode) of every inhibitor logind holds.
    QList<QStringList> inhibitors()
    {
        const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        QList<QStringList> list;
        // A failed call also gives an empty list, so callers can't tell it from logind holding
        // nothing.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return list;
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            arg.beginStructure();
            // The fields must be read in the order they were sent. The uid and pid are read to get
            // past them and are then dropped.
            arg >> what >> who >> why >> mode >> uid >> pid;
            arg.endStructure();
            list.append({what, who, why, mode});
        }
        arg.endArray();
        return list;
    }

    // Both buses are declared before the mock, so they outlive it on destruction.
    testsupport::PrivateBus bus;
    testsupport::PrivateBus sessionBus;
    std::unique_ptr<testsupport::DBusMockTemplate> logind;
};

TEST_F(SleepInhibitorTest, ArmedTakesOneSleepInhibitorAndDisarmedReleasesIt)
{
    SleepInhibitor inhibitor{QString::fromLatin1(reason)};
    inhibitor.setHeld(true);
    // Repeats the request while the first may still be unanswered; the call after the wait repeats
    // it once the lock is held.
    inhibitor.setHeld(true);
    ASSERT_TRUE(waitFor([&] { return inhibitor.isHeld(); }));
    inhibitor.setHeld(true);
    // Gives a surplus request time to reach logind, where it would show as a second entry.
    testsupport::spin(200);
    const auto held = inhibitors();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first(), (QStringList{"sleep", "Quillbrassa", reason, "block"}));

    inhibitor.setHeld(false);
    EXPECT_FALSE(inhibitor.isHeld());
    // isHeld() turns false at once, but logind's list may lag behind, so it is polled.
    EXPECT_TRUE(waitFor([&] { return inhibitors().isEmpty(); }));
}

TEST_F(SleepInhibitorTest, ReleaseAskedWhileTheRequestIsOnItsWayWins)
{
    SleepInhibitor inhibitor{QString::fromLatin1(reason)};
    inhibitor.setHeld(true);
    // No event loop runs between the two calls, so the release comes before any asynchronous reply
    // to the request can be handled.
    inhibitor.setHeld(false);
    // Long enough for a late reply to arrive, which must not bring the lock back.
    testsupport::spin(500);
    EXPECT_FALSE(inhibitor.isHeld());
    EXPECT_TRUE(waitFor([&] { return inhibitors().isEmpty(); }));
}

// A plain test without the fixture, since that would start working buses and a logind mock.
TEST(SleepInhibitorWithoutServices, NothingIsHeldAndNothingBreaks)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus");
    SleepInhibitor inhibitor{QString::fromLatin1(reason)};
    inhibitor.setHeld(true);
    testsupport::spin(300);
    EXPECT_FALSE(inhibitor.isHeld());
    inhibitor.setHeld(false);
    // Asking again after a failed attempt and a release must be harmless too.
    inhibitor.setHeld(true);
    EXPECT_FALSE(inhibitor.isHeld());
}

} // namespace
