/*
 * Finds out whether this process is the first by claiming a bus name, and passes a later launch's
 * request on to the first. The constructor exports the adaptor and then asks for the name, which
 * settles isPrimary(). A later process calls activatePrimary(); the call reaches the adaptor in
 * the owner's process, which emits activated() there.
 */
#include "platform/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance *instance)
        : QDBusAbstractAdaptor(instance)
        , m_instance(instance)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap &platformData)
    {
        Q_UNUSED(platformData)
        Q_EMIT m_instance->activated();
    }

private:
    SingleInstance *m_instance;
};

} // namespace

SingleInstance::SingleInstance(const QString &serviceName, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_serviceName(serviceName)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Owned by this object as its child; registerObject() exports child adaptors by default.
    new ApplicationAdaptor(this);
    m_served = m_bus.registerObject(objectPath(serviceName), this);
    // Without queueing, a taken name is refused at once instead of being handed over later, and no
    // later process can replace the owner.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Only a clear refusal means another instance runs; a bus that fails to answer leaves this one in charge.
    m_primary = !reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
    // The owner of the name is the one to serve activation, so the object exported above is
    // withdrawn.
    if (!m_primary && m_served) {
        m_bus.unregisterObject(objectPath(serviceName));
        m_served = false;
    }
}

SingleInstance::~SingleInstance()
{
    if (m_served)
        m_bus.unregisterObject(objectPath(m_serviceName));
}

bool SingleInstance::activatePrimary()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_serviceName, objectPath(m_serviceName), applicationInterface, QStringLiteral("Activate"));
    call << QVariantMap();
    // Events keep flowing while it waits, so the answering instance may even live in this process.
    return m_bus.call(call, QDBus::BlockWithGui).type() == QDBusMessage::ReplyMessage;
}

QString SingleInstance::objectPath(const QString &serviceName)
{
    // "org.example.App" becomes "/org/example/App". The copy is needed because replace() changes
    // the string in place.
    return QLatin1Char('/') + QString(serviceName).replace(QLatin1Char('.'), QLatin1Char('/'));
}

#include "SingleInstance.moc"
