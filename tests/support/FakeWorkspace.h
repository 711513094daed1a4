#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Stands in for the desktop while it lives: records what the app opens or reveals, and names the applications
// given in `handlers` for their schemes.
struct FakeWorkspace : Workspace
{
    FakeWorkspace() { Workspace::setShared(this); }
    ~FakeWorkspace() override { Workspace::setShared(nullptr); }
    FakeWorkspace(const FakeWorkspace &) = delete;
    FakeWorkspace &operator=(const FakeWorkspace &) = delete;

    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    bool revealFile(const QString &path) override
    {
        revealed.append(path);
        return true;
    }
    QString defaultHandlerForScheme(const QString &scheme) override
    {
        asked.append(scheme);
        return handlers.value(scheme);
    }

    QHash<QString, QString> handlers; // scheme → desktop entry
    QList<QUrl> opened;
    QStringList revealed;
    QStringList asked;
};

} // namespace testsupport
