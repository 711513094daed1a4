#pragma once

#include "platform/Workspace.h"

#include <QCoroSignal>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Lets held answers go, all at once.
class AnswerGate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

// Stands in for the desktop while it lives: records what the app opens or reveals, and names the applications
// given in `handlers` for their schemes. While `holdAnswers` is set, asynchronous handler queries wait until
// `releaseAnswers()`, and then answer from `handlers` as it is by then.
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
    QCoro::Task<QString> defaultHandlerForSchemeAsync(QString scheme) override
    {
        asked.append(scheme);
        if (holdAnswers) {
            ++heldAnswers;
            co_await qCoro(&gate, &AnswerGate::opened);
            --heldAnswers;
        }
        co_return handlers.value(scheme);
    }

    void releaseAnswers()
    {
        holdAnswers = false;
        Q_EMIT gate.opened();
    }

    QHash<QString, QString> handlers; // scheme → desktop entry
    QList<QUrl> opened;
    QStringList revealed;
    QStringList asked;
    bool holdAnswers = false;
    int heldAnswers = 0; // queries waiting for releaseAnswers()
    AnswerGate gate;
};

} // namespace testsupport
