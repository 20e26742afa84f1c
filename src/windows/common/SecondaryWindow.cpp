#include "SecondaryWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

SecondaryWindow::SecondaryWindow(MainWindowLink &main, const QString &caption)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main)
{
    setWindowTitle(caption);
}

void SecondaryWindow::leave(MainWindowLink::Leaving how)
{
    hide();
    main_.secondaryWindowClosed(this, how);
}

void SecondaryWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (isVisible())
        exitClicked();
}

void SecondaryWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        exitClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
