/*
 * Runs a private D-Bus daemon and a python-dbusmock process as children for tests. A PrivateBus
 * comes first, and its address is handed to the DBusMockTemplate, which waits until the mocked
 * service owns its bus name. Failed starts do not throw: the constructors just return early.
 */
#include "support/DBusMock.h"

#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

namespace testsupport {

PrivateBus::PrivateBus()
{
    const QString socket = m_dir.path() + QStringLiteral("/bus");
    // With --nofork the daemon stays this object's direct child, so the destructor can stop it. It
    // prints its address to standard output, where it is read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:path=") + socket});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Also ends when the daemon has exited, which saves waiting out the five seconds. The address
    // is then empty if no line was printed.
    waitFor([this] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        // Waits again after a kill so that the process is collected before the QProcess goes away.
        m_daemon.waitForFinished(1000);
    }
}

DBusMockTemplate::DBusMockTemplate(const QString &templateName, const QString &busName, const QString &busAddress,
                                   bool system, const QByteArray &parameters)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(system ? QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS") : QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               busAddress);
    m_mock.setProcessEnvironment(env);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock")};
    if (system)
        args << QStringLiteral("--system");
    args << QStringLiteral("--template") << templateName;
    if (!parameters.isEmpty())
        args << QStringLiteral("--parameters") << QString::fromUtf8(parameters);
    // Debian's interpreter carries python3-dbusmock; another python3 earlier on PATH may not.
    m_mock.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_mock.waitForStarted(5000))
        return;
    // The object's own address makes the name unique among templates alive at the same time.
    const QString connectionName = QStringLiteral("dbusmock-probe-%1").arg(quintptr(this));
    {
        // Scoped so that this connection object is gone before disconnectFromBus() closes the
        // connection by name.
        QDBusConnection probe = QDBusConnection::connectToBus(busAddress, connectionName);
        m_ready = waitFor(
            [&] {
                return m_mock.state() == QProcess::Running && probe.isConnected()
                       && probe.interface()->isServiceRegistered(busName).value();
            },
            10000);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

DBusMockTemplate::~DBusMockTemplate()
{
    if (m_mock.state() != QProcess::NotRunning) {
        m_mock.terminate();
        if (!m_mock.waitForFinished(3000))
            m_mock.kill();
        m_mock.waitForFinished(1000);
    }
}

} // namespace testsupport
