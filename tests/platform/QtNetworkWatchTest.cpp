/*
 * Checks that QtNetworkWatch reports no reachability where no network exists. The test starts its
 * own executable again under unshare -n, with an environment variable that sends the child into
 * the printing branch, and the parent then reads the printed value.
 */
#include "platform/QtNetworkWatch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char childVariable[] = "QB_NETWORK_WATCH_CHILD";

// Run again inside an empty network namespace, this test only prints what the watch says there.
TEST(QtNetworkWatch, AnEmptyNetworkNamespaceIsUnreachable)
{
    if (qEnvironmentVariableIsSet(childVariable)) {
        platform::QtNetworkWatch watch;
        std::printf("reachable=%d\n", int(watch.isReachable()));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "no unshare";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this mark the child would take the parent's path and launch yet another child.
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("unshare"),
        {QStringLiteral("-n"), QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=QtNetworkWatch.AnEmptyNetworkNamespaceIsUnreachable")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = child.readAllStandardOutput();
    // A failed exit with no printed line means the namespace could not be set up, so the test is
    // skipped; once the line was printed, its value is judged whatever the exit code.
    if (child.exitCode() != 0 && !output.contains("reachable="))
        GTEST_SKIP() << "no network namespace here: " << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("reachable=0")) << output.toStdString();
}

} // namespace
