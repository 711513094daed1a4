/*
 * Plays the watcher's part on a D-Bus connection and offers helpers that act as a tray host
 * towards an item. Registration adds a bus name to m_items and signals it; that same signal puts
 * the name under watch, so the item is dropped when its owner leaves the bus. The free functions
 * ask an item for its menu path first, then read the menu or send events there, with blocking
 * calls.
 */
#include "support/StatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace testsupport {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Reads one menu node: id, property map, then an array of children. Each child is a variant
// wrapping another node of the same shape, so the function calls itself. Reads have to follow this
// order because the argument is a stream.
DBusMenuEntry readEntry(const QDBusArgument &argument)
{
    DBusMenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.append(readEntry(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    // Separators are marked by their type and need no label, so they get "-" to stay visible in a
    // test's list.
    entry.label = properties.value(QStringLiteral("type")).toString() == u"separator"
        ? QStringLiteral("-")
        : properties.value(QStringLiteral("label")).toString();
    // A menu may leave out properties that have their default value, so a missing flag means
    // enabled.
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    return entry;
}

// Gives an empty path when the property can't be read.
QString menuPath(const QDBusConnection &bus, const QString &service)
{
    QDBusInterface item(service, QStringLiteral("/StatusNotifierItem"), itemInterface, bus);
    return item.property("Menu").value<QDBusObjectPath>().path();
}

} // namespace

// The object's address makes the connection name unique among living watchers. The name is
// declared before m_bus and so is ready when the connection is opened with it.
StatusNotifierWatcher::StatusNotifierWatcher(const QString &busAddress)
    : m_connectionName(QStringLiteral("status-notifier-watcher-%1").arg(quintptr(this)))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // The object is registered before the service name, so whoever sees the name appear can
    // already call it. A failed step skips the rest and leaves m_running false.
    m_running = m_bus.isConnected()
        && m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(watcherService);
    auto *vanishing = new QDBusServiceWatcher(this);
    vanishing->setConnection(m_bus);
    vanishing->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(this, &StatusNotifierWatcher::StatusNotifierItemRegistered, vanishing,
        [vanishing](const QString &service) { vanishing->addWatchedService(service); });
    connect(vanishing, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        // The check keeps a name that is no longer listed from being reported as gone.
        if (m_items.removeAll(service) > 0)
            Q_EMIT StatusNotifierItemUnregistered(service);
    });
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
{
    // Items name themselves by bus name; some send only an object path, then the sender is the service.
    const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    // A repeated registration adds no second entry and sends no second signal.
    if (m_items.contains(name))
        return;
    m_items.append(name);
    Q_EMIT StatusNotifierItemRegistered(name);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    Q_EMIT StatusNotifierHostRegistered();
}

QList<DBusMenuEntry> statusNotifierMenu(const QDBusConnection &bus, const QString &service)
{
    const QString path = menuPath(bus, service);
    if (path.isEmpty())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("GetLayout"));
    // Asks for everything: from root 0, to depth -1 (no limit), with an empty list meaning all
    // properties.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(call);
    // The layout is the second value of the reply, after the revision number.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    // The root is just a container, so its children are returned as the menu.
    return readEntry(reply.arguments().at(1).value<QDBusArgument>()).children;
}

bool activateStatusNotifierItem(const QDBusConnection &bus, const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/StatusNotifierItem"), itemInterface, QStringLiteral("Activate"));
    // Activate takes a screen position, x and y.
    call << 10 << 10;
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

bool clickStatusNotifierMenuEntry(const QDBusConnection &bus, const QString &service, int id)
{
    const QString path = menuPath(bus, service);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("Event"));
    // The arguments are entry id, event name, data in a variant and a timestamp. The timestamp has
    // to be unsigned, since D-Bus types are part of the call's signature.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace testsupport
