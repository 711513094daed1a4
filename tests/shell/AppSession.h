#pragma once

#include "support/DBusMock.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace shelltest {

// One desktop session for the real quillbrassa executable: its own HOME and XDG folders, its own session bus and
// the test X display. Every process launched here shares them, as launches from one desktop would.
class AppSession
{
public:
    AppSession();
    ~AppSession();

    QString busAddress() const { return m_bus.address(); }
    // False, with the reason, when this machine lacks what the session needs (no test display).
    bool isReady(QString *why) const;

    // Writes a preference where the app will read it.
    void setPreference(const QString &key, const QVariant &value);
    // Starts the app with LANG set to `lang` (the other language variables unset).
    std::unique_ptr<QProcess> launch(const QString &lang = QStringLiteral("nb_NO.UTF-8"));
    // Ends a process that is still running, the way a desktop's logout would.
    static void stop(QProcess &process);

    static QString display() { return qEnvironmentVariable("QB_TEST_DISPLAY"); }

private:
    QTemporaryDir m_root;
    testsupport::PrivateBus m_bus;
};

} // namespace shelltest
