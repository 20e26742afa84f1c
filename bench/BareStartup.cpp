// The measuring stick for start-up: one empty window of the main window's size.
#include "FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(547, 613);
    FirstPaint shown;
    window.installEventFilter(&shown);
    window.show();
    return app.exec();
}
