/*
 * Opens URLs, shows files in the file manager and asks which program handles a URL scheme, all
 * through the desktop's own services. shared() returns a built-in DesktopWorkspace unless
 * setShared() has put another in its place. The handler query comes in a blocking and a coroutine
 * form, which share the scheme check, the arguments and the reading of the answer.
 */
#include "platform/Workspace.h"

#include <QCoroProcess>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Not owned: whoever sets it keeps it alive until setShared(nullptr) brings the built-in one back.
Workspace *replacement = nullptr;

const QString xdgMime = QStringLiteral("xdg-mime");

// Only plain scheme names reach the command line.
bool isPlainScheme(const QString &scheme)
{
    // The first character must be a letter, so an empty scheme or one that starts with a dash is
    // refused. "web+app" passes, "a/b" does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return plain.match(scheme).hasMatch();
}

// For "mailto" this asks for the default of "x-scheme-handler/mailto".
QStringList handlerQuery(const QString &scheme)
{
    return {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme};
}

QString handlerAnswer(QProcess &finished)
{
    // A crash or an error code gives the same empty answer as a scheme without a handler.
    if (finished.exitStatus() != QProcess::NormalExit || finished.exitCode() != 0)
        return {};
    return QString::fromUtf8(finished.readAllStandardOutput()).trimmed();
}

} // namespace

Workspace &Workspace::shared()
{
    static DesktopWorkspace desktop;
    return replacement ? *replacement : desktop;
}

void Workspace::setShared(Workspace *workspace)
{
    replacement = workspace;
}

bool DesktopWorkspace::openURL(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::revealFile(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for at most 3 seconds; an error or a time-out comes back as another message type and
    // so gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString DesktopWorkspace::defaultHandlerForScheme(const QString &scheme)
{
    if (!isPlainScheme(scheme))
        return {};
    QProcess process;
    process.start(xdgMime, handlerQuery(scheme));
    if (!process.waitForFinished(handlerQueryLimitMs)) {
        process.kill();
        // Gives the killed program up to a second to end before its QProcess is destroyed.
        process.waitForFinished(1000);
        return {};
    }
    return handlerAnswer(process);
}

// The scheme is taken by value because the coroutine may outlive the caller's string while it is
// suspended.
QCoro::Task<QString> DesktopWorkspace::defaultHandlerForSchemeAsync(QString scheme)
{
    // The wrapper waits out its whole time for a program that fails to start, so a missing one ends here.
    if (!isPlainScheme(scheme) || QStandardPaths::findExecutable(xdgMime).isEmpty())
        co_return QString();
    const QStringList arguments = handlerQuery(scheme);
    const QDeadlineTimer deadline(handlerQueryLimitMs);
    // Starting and finishing share one deadline: if the start took 300 ms, the second wait gets
    // 300 ms less. The floor of 1 keeps an expired deadline a real, very short time-out.
    const auto remaining
        = [&deadline] { return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())); };
    QProcess process;
    auto waiting = qCoro(process);
    bool finished = co_await waiting.start(xdgMime, arguments, QIODevice::ReadWrite, remaining());
    if (finished)
        finished = co_await waiting.waitForFinished(remaining());
    // Reached both when the program did not start and when it ran out of time.
    if (!finished) {
        process.kill();
        co_await waiting.waitForFinished(std::chrono::milliseconds(1000));
        co_return QString();
    }
    co_return handlerAnswer(process);
}
