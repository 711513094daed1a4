/*
 * Builds the surroundings in which the executable runs and ends its processes. The constructor
 * makes four folders under a temporary root, setPreference writes into the config folder and
 * launch points the XDG variables at the same places, so a setting written before a launch is
 * found by that process. A caller asks isReady first, since launch itself checks neither the
 * display nor the bus.
 */
#include "AppSession.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>

namespace shelltest {

AppSession::AppSession()
{
    for (const char *folder : {"home", "data", "config", "cache"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
}

AppSession::~AppSession() = default;

// `why` must point to a string; it is written only when the result is false. A missing display is
// reported first, even if the bus is missing too.
bool AppSession::isReady(QString *why) const
{
    if (display().isEmpty())
        *why = QStringLiteral("QB_TEST_DISPLAY is not set (scripts/services start gives a test display)");
    else if (!m_bus.isRunning())
        *why = QStringLiteral("no private session bus");
    else
        return true;
    return false;
}

void AppSession::setPreference(const QString &key, const QVariant &value)
{
    QSettings settings(m_root.path() + QStringLiteral("/config/Quillbrassa/Quillbrassa.conf"), QSettings::IniFormat);
    settings.setValue(key, value);
    // Puts the value on disk now, so that a process started next can read it.
    settings.sync();
}

std::unique_ptr<QProcess> AppSession::launch(const QString &lang)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG for messages, so one left over
    // from the tester's shell would defeat `lang`. The other names go so that the tester's desktop
    // and own addresses do not reach the app either.
    for (const char *name :
        {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME",
            "QUILLBRASSA_DIRECTORY_URLS", "QUILLBRASSA_CATALOGUE_URL", "QUILLBRASSA_LINKS_URL"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("DISPLAY"), display());
    // The tests look for windows through X11, so the app must not choose another platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // libxkbcommon-x11 strndup()s a keymap name that is not NUL-terminated within its length, which is allowed;
    // ASan's strict string checks report it as an overflow while the xcb platform starts.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // A non-empty ASAN_OPTIONS is taken as the sign of a sanitizer run; other runs keep their
    // normal renderer.
    if (!asan.isEmpty()) {
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0")));
        // Mesa's GLX driver keeps allocations past exit and is unloaded before LeakSanitizer can name it; under
        // the sanitizers the window draws with Qt Quick's software renderer instead.
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }

    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // The app's output goes straight to the test's own, so its messages appear in the test log.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(QB_BINARY_DIR "/quillbrassa"), {});
    process->waitForStarted(10000);
    return process;
}

// A process that has already ended is left as it is. Otherwise it gets a request to quit and ten
// seconds to follow it, and is killed only after that.
void AppSession::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace shelltest
