#include "SessionBus.h"
#include "windows/main/Ondrel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    avoidFutileSessionBusAutolaunch();  // before Qt makes its first D-Bus call
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    auto *window = new Ondrel;
    window->show();
    const int status = app.exec();
    // "Exit" left the main window to be deleted once its handler had returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
