// The yardstick of the process start benchmark: a Qt Widgets program that does nothing but show an
// empty main window with the title it is given, so that the application's start is compared with
// the least that any Qt window on the same display costs.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Empty window"));
    window.resize(800, 600);
    window.show();
    return application.exec();
}
