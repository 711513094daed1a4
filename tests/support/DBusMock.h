#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A private dbus-daemon for one test, stopped with the object.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return m_address; }
    bool isRunning() const { return !m_address.isEmpty(); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// python3-dbusmock serving one of its templates (for example "logind") on a bus.
class DBusMockTemplate
{
public:
    // `system` makes the mock talk to DBUS_SYSTEM_BUS_ADDRESS, else DBUS_SESSION_BUS_ADDRESS; both are set to
    // the given bus address for the mock's process only. `templateName` may also be the path of a template file
    // of our own (tests/support/dbusmock); `parameters` is the template's JSON parameter object.
    DBusMockTemplate(const QString &templateName, const QString &busName, const QString &busAddress, bool system,
        const QByteArray &parameters = {});
    ~DBusMockTemplate();
    bool isRunning() const { return m_ready; }

private:
    QProcess m_mock;
    bool m_ready = false;
};

} // namespace testsupport
