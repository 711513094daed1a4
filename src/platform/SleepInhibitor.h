#pragma once

#include "platform/PowerAssertion.h"

#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

// Blocks suspend through the desktop portal, or, where no portal answers, through logind on the system bus.
// Requests are asynchronous; a release asked for while a request is on its way is carried out when the answer
// arrives. Without either service nothing is held and the next request tries again.
class SleepInhibitor : public QObject, public PowerAssertion
{
    Q_OBJECT

public:
    explicit SleepInhibitor(QString reason, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    void setHeld(bool held) override;
    bool isHeld() const override { return m_kind != Kind::none; }

Q_SIGNALS:
    void heldChanged(bool held);

private:
    enum class Kind { none, portal, logind };

    void requestFromPortal();
    void requestFromLogind();
    void granted(Kind kind);
    void release();

    QString m_reason;
    bool m_wanted = false;
    bool m_pending = false;
    Kind m_kind = Kind::none;
    QDBusObjectPath m_portalHandle;
    QDBusUnixFileDescriptor m_logindFd;
};
