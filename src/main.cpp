#include "windows/main/Ondrel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    auto *window = new Ondrel;
    window->show();
    return app.exec();
}
