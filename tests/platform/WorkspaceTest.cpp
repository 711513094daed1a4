/*
 * Checks how DesktopWorkspace asks xdg-mime for a scheme's default handler, in its coroutine and
 * blocking forms. A stub script placed first on PATH stands in for the real tool, and files in a
 * temporary folder link the two sides: the stub writes its pid and arguments there, and the test
 * creates a release file to let it answer. This shows whether the event loop keeps running,
 * whether a stuck query is ended, and whether the tool was started at all.
 */
#include "platform/Workspace.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// Copies the coroutine's result to out, which stays nullopt until the query ends; an empty string
// therefore means "answered, no handler". The scheme is taken by value so that it lives in the
// coroutine frame across the wait, while workspace and out must outlive the query.
QCoro::Task<> handlerInto(DesktopWorkspace *workspace, QString scheme, std::optional<QString> *out)
{
    *out = co_await workspace->defaultHandlerForSchemeAsync(scheme);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An xdg-mime of our own first on PATH: it notes its pid and arguments, waits until the release file exists, and
// names "spotify.desktop" for the spotify scheme only.
class StubXdgMime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile stub(folder.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The third argument is the x-scheme-handler/... name, and the space before the printed
        // answer makes the caller trim it. Each %1 becomes the folder path.
        stub.write(QStringLiteral(R"(#!/bin/sh
echo $$ > "%1/pid"
echo "$@" > "%1/arguments"
while [ ! -e "%1/release" ]; do sleep 0.02; done
[ "$3" = "x-scheme-handler/spotify" ] && echo " spotify.desktop"
exit 0
)")
                       .arg(folder.path())
                       .toUtf8());
        // The file must be flushed and closed first, as Linux refuses to execute a file that is
        // open for writing.
        stub.close();
        ASSERT_TRUE(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        savedPath = qgetenv("PATH");
        // The old PATH stays behind the stub's folder because the script still needs sleep.
        qputenv("PATH", folder.path().toUtf8() + ':' + savedPath);
    }

    void TearDown() override
    {
        // Lets a stub that is still waiting leave its loop.
        release();
        qputenv("PATH", savedPath);
    }

    void release() const { QFile(folder.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly); }

    std::optional<qint64> stubPid() const
    {
        bool ok = false;
        // A missing or still empty pid file fails to parse and so gives nullopt, which means the
        // stub has not reported yet.
        const qint64 pid = readFile(folder.filePath(QStringLiteral("pid"))).trimmed().toLongLong(&ok);
        return ok ? std::optional(pid) : std::nullopt;
    }

    QTemporaryDir folder;
    QByteArray savedPath;
    DesktopWorkspace workspace;
};

TEST_F(StubXdgMime, TheQueryLeavesTheEventLoopRunningUntilItsAnswerArrives)
{
    std::optional<QString> answer;
    auto query = handlerInto(&workspace, QStringLiteral("spotify"), &answer);
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return timerFired; }));
    EXPECT_FALSE(answer) << "a zero-timer posted after the query started ran before the query ended";
    ASSERT_TRUE(testsupport::waitFor([&] { return stubPid().has_value(); }));
    // The stub is now known to be running and blocked, so an answer here could not have come from
    // it.
    testsupport::spin(200);
    EXPECT_FALSE(answer);

    release();
    ASSERT_TRUE(testsupport::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringLiteral("spotify.desktop"));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("arguments"))), "query default x-scheme-handler/spotify\n");

    // The blocking form asks the same and reads the same.
    EXPECT_EQ(workspace.defaultHandlerForScheme(QStringLiteral("spotify")), QStringLiteral("spotify.desktop"));
    // The release file still exists, so the blocking calls don't hang. For tidal the stub prints
    // nothing, which reads as no handler.
    EXPECT_EQ(workspace.defaultHandlerForScheme(QStringLiteral("tidal")), QString());
}

TEST_F(StubXdgMime, AQueryThatNeverEndsGivesNoneAfterTheLimitAndLeavesNoProcess)
{
    std::optional<QString> answer;
    auto query = handlerInto(&workspace, QStringLiteral("spotify"), &answer);
    // Here the wait itself must time out: half the limit passes with no answer.
    EXPECT_FALSE(testsupport::waitFor([&] { return answer.has_value(); }, DesktopWorkspace::handlerQueryLimitMs / 2))
        << "no answer while the limit has not passed";
    ASSERT_TRUE(testsupport::waitFor([&] { return answer.has_value(); }, 15000));
    EXPECT_EQ(*answer, QString());
    const std::optional<qint64> pid = stubPid();
    ASSERT_TRUE(pid);
    // Signal 0 delivers nothing and just tests for existence. A killed but unreaped child would
    // still exist, so failure proves that it was reaped as well.
    EXPECT_NE(::kill(pid_t(*pid), 0), 0) << "the stub was killed and reaped";
}

TEST_F(StubXdgMime, OnlyPlainSchemeNamesAreAskedAbout)
{
    // Created up front so that a stub started by mistake would end quickly; its pid file would
    // still give it away.
    release();
    // Covers an empty name, a leading dash or digit, and characters that a shell or a path would
    // treat specially.
    for (const char *scheme : {"", "-h", "spotify x", "spotify;reboot", "1spotify", "sp/otify", "$(id)"}) {
        std::optional<QString> answer;
        auto query = handlerInto(&workspace, QString::fromLatin1(scheme), &answer);
        ASSERT_TRUE(testsupport::waitFor([&] { return answer.has_value(); })) << scheme;
        EXPECT_EQ(*answer, QString()) << scheme;
        EXPECT_EQ(workspace.defaultHandlerForScheme(QString::fromLatin1(scheme)), QString()) << scheme;
    }
    EXPECT_FALSE(stubPid()) << "xdg-mime never ran";
}

TEST(DesktopWorkspaceQuery, WithoutXdgMimeTheAnswerIsNone)
{
    const QTemporaryDir empty;
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    DesktopWorkspace workspace;
    std::optional<QString> answer;
    auto query = handlerInto(&workspace, QStringLiteral("spotify"), &answer);
    EXPECT_TRUE(testsupport::waitFor([&] { return answer.has_value(); }));
    // An optional without a value does not equal QString(), so this also requires that an answer
    // arrived.
    EXPECT_EQ(answer, QString());
    qputenv("PATH", savedPath);
}

} // namespace
