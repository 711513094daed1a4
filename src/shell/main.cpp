/*
 * Sets the application's identity, then lets only the primary instance build the app and enter the
 * event loop; any other asks the primary to come forward and exits with 0 if that worked, else 1.
 */
#include "platform/SingleInstance.h"
#include "shell/app/QuillbrassaApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Set first, because Qt's default settings and data paths derive from these names.
    QApplication::setOrganizationName(QStringLiteral("Quillbrassa"));
    QApplication::setApplicationName(QStringLiteral("Quillbrassa"));
    QApplication::setApplicationVersion(QStringLiteral(QB_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.quillbrassa.Quillbrassa"));

    // A second launch only brings the running instance's window forward.
    SingleInstance instance(QStringLiteral("org.quillbrassa.Quillbrassa"));
    if (!instance.isPrimary())
        return instance.activatePrimary() ? 0 : 1;

    QuillbrassaApp app(RadioStore::Environment::fromProcessEnvironment());
    QObject::connect(&instance, &SingleInstance::activated, &app, &QuillbrassaApp::showMainWindow);
    return application.exec();
}
