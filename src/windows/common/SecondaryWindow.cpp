#include "SecondaryWindow.h"

#include "X11Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

SecondaryWindow::SecondaryWindow(MainWindowLink &main, const QString &caption)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main)
{
    setWindowTitle(caption);
}

// The window manager reads the transient parent and the hints when the window
// is mapped, so they are set on the native window before it is.
void SecondaryWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        create();
        if (QWindow *window = windowHandle())
            window->setTransientParent(main_.mainWindow()->windowHandle());
        askForNoControlBox(this);
    }
    QWidget::setVisible(visible);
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
