// The program's own start-up (as main.cpp), quitting once the window is painted.
#include "FirstPaint.h"
#include "Ondrel.h"
#include "SessionBus.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    avoidFutileSessionBusAutolaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    auto *window = new Ondrel;
    FirstPaint shown;
    window->installEventFilter(&shown);
    window->show();
    return app.exec();
}
