#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillbrassa"));
    QApplication::setApplicationName(QStringLiteral("Quillbrassa"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillbrassa"));
    window.resize(920, 820);
    window.show();
    return app.exec();
}
