#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// The desktop around the app: opening addresses, showing a file in the file manager, and asking which
// application handles a URL scheme. Tests replace the instance with a fake.
class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual bool openURL(const QUrl &url) = 0;
    // Shows the file selected in the file manager; false when no file manager took the request.
    virtual bool revealFile(const QString &path) = 0;
    // The desktop entry that opens URLs of this scheme, empty when none does.
    virtual QString defaultHandlerForScheme(const QString &scheme) = 0;
    // The same question without holding up the event loop while the desktop is asked.
    virtual QCoro::Task<QString> defaultHandlerForSchemeAsync(QString scheme) = 0;

    static Workspace &shared();
    // Replaces the shared instance (tests); nullptr puts the desktop one back.
    static void setShared(Workspace *workspace);
};

// The freedesktop implementation: QDesktopServices, org.freedesktop.FileManager1 and xdg-mime.
class DesktopWorkspace : public Workspace
{
public:
    // How long xdg-mime may take before it is killed and the answer is none.
    static constexpr int handlerQueryLimitMs = 3000;

    bool openURL(const QUrl &url) override;
    bool revealFile(const QString &path) override;
    QString defaultHandlerForScheme(const QString &scheme) override;
    QCoro::Task<QString> defaultHandlerForSchemeAsync(QString scheme) override;
};
