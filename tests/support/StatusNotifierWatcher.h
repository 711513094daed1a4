#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace testsupport {

// The desktop's tray host as far as applications see it: org.kde.StatusNotifierWatcher on a bus, with a host
// registered, keeping the items that register and dropping those whose bus name goes away.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcher(const QString &busAddress);
    ~StatusNotifierWatcher() override;

    bool isRunning() const { return m_running; }
    // The bus names of the registered items.
    QStringList items() const { return m_items; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QDBusConnection connection() const { return m_bus; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_items;
    bool m_running = false;
};

// One entry of an item's menu as com.canonical.dbusmenu describes it.
struct DBusMenuEntry
{
    int id = 0;
    QString label; // "-" for a separator
    bool enabled = true;
    QList<DBusMenuEntry> children;
};

// The menu of the StatusNotifierItem that `service` serves, read with GetLayout.
QList<DBusMenuEntry> statusNotifierMenu(const QDBusConnection &bus, const QString &service);
// A left click on the item's icon, as a host reports it.
bool activateStatusNotifierItem(const QDBusConnection &bus, const QString &service);
// Sends the "clicked" event for a menu entry, as a host does when the user picks it.
bool clickStatusNotifierMenuEntry(const QDBusConnection &bus, const QString &service, int id);

} // namespace testsupport
