/*
 * Keeps the system from suspending by holding a grant from the desktop portal or, failing that,
 * from logind. setHeld() records the wish in m_wanted and starts a request only when none is under
 * way. A successful reply ends in granted(), which announces the grant or gives it back if the
 * wish has changed meanwhile. m_kind says which grant is held, and so how release() has to end it.
 */
#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {

constexpr uint portalInhibitSuspend = 4;

} // namespace

SleepInhibitor::SleepInhibitor(QString reason, QObject *parent)
    : QObject(parent)
    , m_reason(std::move(reason))
{}

SleepInhibitor::~SleepInhibitor()
{
    m_wanted = false;
    release();
}

void SleepInhibitor::setHeld(bool held)
{
    // Recorded even while a request is pending, because granted() reads it when the reply comes.
    // Calls with true, false and true during one request send nothing more, and the grant is kept.
    m_wanted = held;
    if (held && !isHeld() && !m_pending)
        requestFromPortal();
    else if (!held && isHeld())
        release();
}

void SleepInhibitor::requestFromPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        requestFromLogind();
        return;
    }
    m_pending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    call << QString() << portalInhibitSuspend << QVariantMap{{QStringLiteral("reason"), m_reason}};
    // The watcher is a child of this object, so no reply is handled after the inhibitor is gone.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // The fallback takes over m_pending: it stays set while logind is asked and is cleared
            // when the system bus is not connected.
            requestFromLogind();
            return;
        }
        m_portalHandle = reply.value();
        granted(Kind::portal);
    });
}

void SleepInhibitor::requestFromLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        m_pending = false;
        return;
    }
    m_pending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Quillbrassa") << m_reason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        // A reply without a usable descriptor holds nothing and counts as a refusal. With
        // m_pending cleared, the next setHeld(true) starts again at the portal.
        if (reply.isError() || !reply.value().isValid()) {
            m_pending = false;
            return;
        }
        // This copy keeps the descriptor open, and with it the inhibitor, once the reply is
        // destroyed.
        m_logindFd = reply.value();
        granted(Kind::logind);
    });
}

void SleepInhibitor::granted(Kind kind)
{
    m_pending = false;
    m_kind = kind;
    // setHeld(false) came while the request was under way and found nothing to release then, so it
    // is done now.
    if (!m_wanted) {
        release();
        return;
    }
    Q_EMIT heldChanged(true);
}

void SleepInhibitor::release()
{
    // Cleared before the grant is ended, so isHeld() is already false when heldChanged(false) goes
    // out. With nothing held, the whole call has no effect.
    const Kind kind = m_kind;
    m_kind = Kind::none;
    if (kind == Kind::portal) {
        QDBusMessage close = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                            m_portalHandle.path(),
                                                            QStringLiteral("org.freedesktop.portal.Request"),
                                                            QStringLiteral("Close"));
        // Sent without waiting for an answer, so letting go does not stall the caller.
        QDBusConnection::sessionBus().call(close, QDBus::NoBlock);
        m_portalHandle = {};
    } else if (kind == Kind::logind) {
        // logind drops the inhibitor when the last copy of its descriptor closes.
        m_logindFd = QDBusUnixFileDescriptor();
    }
    if (kind != Kind::none)
        Q_EMIT heldChanged(false);
}
