#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One running instance per desktop session. The first process owns a well-known name on the session bus and
// serves org.freedesktop.Application there; a later one asks it to Activate (show its window) and exits. Without a
// session bus every process counts as the first.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Serves the object before it asks for the name, so whoever sees the name owned can reach the object.
    explicit SingleInstance(
        const QString &serviceName, QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SingleInstance() override;

    bool isPrimary() const { return m_primary; }
    // Asks the instance that owns the name to show itself; false when it did not answer.
    bool activatePrimary();

    static QString objectPath(const QString &serviceName);

Q_SIGNALS:
    // Another launch (or any client of org.freedesktop.Application) asked for the window.
    void activated();

private:
    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_primary = true;
    bool m_served = false;
};
