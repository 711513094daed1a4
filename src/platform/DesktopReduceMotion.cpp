/*
 * Finds out whether the desktop has animations switched off and reports changes. The constructor
 * asks the settings portal over D-Bus without waiting; with no session bus or an error reply,
 * followGSettings() takes over. Portal replies, portal signals and GSettings changes all end in
 * setAnimationsEnabled(), which inverts the value and emits only on a real change.
 */
#include "platform/DesktopReduceMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <gio/gio.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read answers a variant holding the setting's variant; SettingChanged carries one level.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopReduceMotion::DesktopReduceMotion(QObject *parent)
    : ReduceMotion(parent)
{
    readPortal();
}

DesktopReduceMotion::~DesktopReduceMotion()
{
    if (m_settings) {
        // The handler holds a bare pointer to this object, and others may keep the GSettings alive
        // after the unref, so it is disconnected first.
        g_signal_handler_disconnect(m_settings, m_changedHandler);
        g_object_unref(m_settings);
    }
}

ReduceMotion::Factory DesktopReduceMotion::factory()
{
    return [] { return std::unique_ptr<ReduceMotion>(std::make_unique<DesktopReduceMotion>()); };
}

void DesktopReduceMotion::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        followGSettings();
        return;
    }
    // A slot taking the whole message: QtDBus refuses to match one declared with a QDBusVariant argument.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << settingsNamespace << animationsKey;
    // The call gives up after 5000 ms, which arrives as an error reply. As a child of this object
    // the watcher goes away with it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            followGSettings();
            return;
        }
        // An answer that is not a bool leaves the state as it was and does not start GSettings.
        const QVariant value = unwrapped(reply.argumentAt(0));
        if (value.metaType() == QMetaType::fromType<bool>())
            setAnimationsEnabled(value.toBool());
    });
}

void DesktopReduceMotion::portalSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The signal carries namespace, key and value, and arrives for other settings too.
    if (arguments.size() != 3 || arguments[0].toString() != settingsNamespace
        || arguments[1].toString() != animationsKey)
        return;
    const QVariant enabled = unwrapped(arguments[2]);
    if (enabled.metaType() == QMetaType::fromType<bool>())
        setAnimationsEnabled(enabled.toBool());
}

void DesktopReduceMotion::followGSettings()
{
    if (m_settings)
        return;
    // g_settings_new aborts the process on a schema or key this machine does not have: look both up first.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return;
    const QByteArray schemaId = settingsNamespace.toUtf8();
    const QByteArray key = animationsKey.toUtf8();
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, schemaId.constData(), TRUE);
    if (!schema)
        return;
    if (g_settings_schema_has_key(schema, key.constData()))
        m_settings = g_settings_new_full(schema, nullptr, nullptr);
    // The GSettings keeps its own reference to the schema, so the one from the lookup is released
    // on both paths.
    g_settings_schema_unref(schema);
    if (!m_settings)
        return;
    const QByteArray signal = "changed::" + key;
    m_changedHandler = g_signal_connect_swapped(
        m_settings, signal.constData(), G_CALLBACK(+[](DesktopReduceMotion *self) { self->readGSettings(); }), this);
    // Read after connecting: this fetches the starting value, and GSettings promises change
    // signals only for a key read with a handler connected.
    readGSettings();
}

void DesktopReduceMotion::readGSettings()
{
    setAnimationsEnabled(g_settings_get_boolean(m_settings, animationsKey.toUtf8().constData()));
}

void DesktopReduceMotion::setAnimationsEnabled(bool enabled)
{
    // The state starts as not reduced, so a first answer of "animations on" emits nothing.
    if (m_reduced == !enabled)
        return;
    m_reduced = !enabled;
    Q_EMIT reducedChanged(m_reduced);
}
