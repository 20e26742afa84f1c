// The measuring stick for start-up: one empty window of the main window's size;
// with --caption, the same window with one push button.
#include "FirstPaint.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(547, 613);
    if (argc > 1 && std::strcmp(argv[1], "--caption") == 0)
        (new QPushButton(QStringLiteral("Start"), &window))->setGeometry(0, 552, 41, 25);
    FirstPaint shown;
    window.installEventFilter(&shown);
    window.show();
    return app.exec();
}
