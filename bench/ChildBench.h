/*
 * Measures and drives benchmarks that run in two roles of one executable. In the parent, runOne
 * starts the same program again with "--child" before the arguments, times its first line of
 * output and hands back the text for the caller to parse. The clock, memory and event loop helpers
 * read the process or thread that calls them, so they belong in the child, which prints its
 * figures to standard output.
 */
#pragma once

// What the window benchmarks share: per-thread CPU time, percentiles, resident memory, waiting on the event loop, a
// loopback picture, and running the benchmark itself as a child process on the test display (a child per case, so
// each starts with a fresh process, session bus connection and caches).

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace benchchild {

inline double threadCpuMs()
{
    // Counts only time the calling thread spent on the processor, so a cost is the difference
    // between two readings taken on the same thread.
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is cut down to a whole number: ten values at 0.95 give index 9, and four at 0.5
    // give index 2, the upper of the middle two. The min keeps p = 1 inside the vector.
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

inline double median(const std::vector<double> &values)
{
    return percentile(values, 0.5);
}

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline void spinUntil(const std::function<bool()> &done, int timeoutMs = 20'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asks once more, since the last pass of events may have met the condition just as the time
    // ran out.
    if (!done())
        qFatal("timed out");
}

inline QByteArray logoPng()
{
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(200, 120, 40));
    painter.fillRect(QRect(64, 64, 128, 128), QColor(40, 90, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Child
{
    QByteArray output;
    // Stays 0 until a newline has come, which runOne also uses as its loop condition.
    double msToFirstLine = 0;
};

inline Child runOne(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("QB_TEST_DISPLAY"));
    environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("nb_NO.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The child's errors go straight to the parent's own error stream, so output holds nothing but
    // the figures.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), QStringList {QStringLiteral("--child")} + arguments);
    Child child;
    while (child.msToFirstLine == 0 && process.state() != QProcess::NotRunning) {
        // Returns as soon as data comes, so the 100 ms does not round the measured time.
        process.waitForReadyRead(100);
        child.output += process.readAllStandardOutput();
        if (child.output.contains('\n'))
            child.msToFirstLine = double(timer.nsecsElapsed()) / 1e6;
    }
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        qFatal("child %s failed", qPrintable(arguments.join(u' ')));
    child.output += process.readAllStandardOutput();
    return child;
}

// The benchmark's rounds: QB_BENCH_ROUNDS, else `fallback`. Without a test display it says it is skipped and gives 0.
inline int roundsOnTestDisplay(const char *name, int fallback)
{
    if (qEnvironmentVariableIsEmpty("QB_TEST_DISPLAY")) {
        std::printf("%s skipped: no test display (scripts/services starts one)\n", name);
        return 0;
    }
    const int asked = qEnvironmentVariableIntValue("QB_BENCH_ROUNDS");
    // An unset, unreadable, zero or negative count falls back too, so 0 rounds always means
    // skipped as long as fallback is positive.
    return asked > 0 ? asked : fallback;
}

} // namespace benchchild
