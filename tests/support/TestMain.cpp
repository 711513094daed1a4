#include <gmock/gmock.h>

#ifdef QB_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every test process runs a Qt application object: clients need its event loop, pictures its image plugins, and
// the shell's tray and menus a widgets application.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // GStreamer reads the proxy settings through GSettings, whose dconf backend keeps a session-bus connection
    // that raises SIGTERM when a test's private bus goes away first. Tests need no stored settings.
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    ::testing::InitGoogleMock(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
