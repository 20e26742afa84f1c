#include "Ondrel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    Ondrel window;
    window.show();
    // On an X display without a window manager nothing else gives it the keyboard.
    window.activateWindow();
    return app.exec();
}
