#include <cstdio>
#include <gmock/gmock.h>

#ifdef QB_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace {

// Skips every test of the run (the OpenGL registration without a test display). gtest names no test as skipped
// when its environment skips, so the line ctest looks for is printed here.
struct SkipAll : ::testing::Environment
{
    void SetUp() override
    {
        std::printf("[  SKIPPED ] no test display for the OpenGL run (scripts/services starts one)\n");
        GTEST_SKIP();
    }
};

} // namespace

// Every test process runs a Qt application object: clients need its event loop, pictures its image plugins, and
// the shell's tray and menus a widgets application. Windows render offscreen with the software renderer, or,
// with QB_TEST_RENDERER=opengl, with OpenGL on the test display.
int main(int argc, char **argv)
{
    bool skipAll = false;
    if (qgetenv("QB_TEST_RENDERER") == "opengl") {
        const QByteArray display = qgetenv("QB_TEST_DISPLAY");
        skipAll = display.isEmpty();
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
        qputenv("QSG_RHI_BACKEND", "opengl");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // GStreamer reads the proxy settings through GSettings, whose dconf backend keeps a session-bus connection
    // that raises SIGTERM when a test's private bus goes away first. Tests need no stored settings.
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    ::testing::InitGoogleMock(&argc, argv);
    if (skipAll) {
        // Listing the tests (for ctest's discovery) needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ::testing::AddGlobalTestEnvironment(new SkipAll);
    }
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
