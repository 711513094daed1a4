/*
 * Checks that the first SingleInstance on a bus owns the name and that a later one can signal it,
 * and that without a bus an instance counts as primary. Several launches are played within one
 * process by giving each instance its own named connection to the same private bus.
 */
#include "platform/SingleInstance.h"
#include "support/DBusMock.h"
#include "support/Wait.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString name = QStringLiteral("org.quillbrassa.Quillbrassa");

// Qt hands back the existing connection when a name is reused, so each simulated launch needs a
// distinct connectionName.
QDBusConnection connect(const testsupport::PrivateBus &bus, const char *connectionName)
{
    return QDBusConnection::connectToBus(bus.address(), QString::fromLatin1(connectionName));
}

TEST(SingleInstance, TheFirstOwnsTheNameAndALaterOneActivatesIt)
{
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SingleInstance first(name, connect(bus, "first"));
    ASSERT_TRUE(first.isPrimary());
    QSignalSpy activated(&first, &SingleInstance::activated);

    {
        SingleInstance second(name, connect(bus, "second"));
        EXPECT_FALSE(second.isPrimary());
        EXPECT_TRUE(second.activatePrimary());
    }
    // The signal crosses the bus and is delivered by the event loop, after activatePrimary() has
    // already returned.
    EXPECT_TRUE(testsupport::waitFor([&] { return activated.count() == 1; }));

    // The name stays with the first; a third launch finds it there too.
    SingleInstance third(name, connect(bus, "third"));
    EXPECT_FALSE(third.isPrimary());
    // Qt keeps named connections in a process-wide table until they are disconnected by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    QDBusConnection::disconnectFromBus(QStringLiteral("third"));
}

TEST(SingleInstance, WithoutABusEveryProcessIsTheFirst)
{
    SingleInstance lone(name, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none"));
    EXPECT_TRUE(lone.isPrimary());
    // Being primary here does not mean there is someone to activate: the call reports failure.
    EXPECT_FALSE(lone.activatePrimary());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
