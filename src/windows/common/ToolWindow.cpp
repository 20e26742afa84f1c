#include "ToolWindow.h"

#include "WindowAccessible.h"
#include "X11Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

ToolWindow::ToolWindow(QWidget *mainWindow, const QString &caption)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mainWindow_(mainWindow)
{
    installWindowRoles();
    setWindowTitle(caption);
}

// The transient parent and the hints are read when the window is mapped. The
// first time, the window goes beside the main window, to its right where the
// screen has room, otherwise over its right part.
void ToolWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        create();
        QWindow *window = windowHandle();
        if (window && QGuiApplication::platformName() != QLatin1String("offscreen"))
            window->setTransientParent(mainWindow_->windowHandle());
        askForNoControlBox(this);
        if (!placed_) {
            placed_ = true;
            const QRect main = mainWindow_->frameGeometry();
            const QRect screen = mainWindow_->screen() ? mainWindow_->screen()->availableGeometry() : QRect();
            QPoint at(main.right() + 8, main.top());
            if (screen.isValid() && at.x() + width() > screen.right())
                at.setX(std::max(screen.left(), screen.right() - width()));
            move(at);
        }
    }
    QWidget::setVisible(visible);
}

void ToolWindow::toggle()
{
    setVisible(!isVisible());
    if (isVisible() && !testAttribute(Qt::WA_ShowWithoutActivating)) {
        raise();
        activateWindow();
    }
}

void ToolWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

void ToolWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
