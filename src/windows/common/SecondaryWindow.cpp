#include "SecondaryWindow.h"

#include "WindowAccessible.h"
#include "X11Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

SecondaryWindow::SecondaryWindow(MainWindowLink &main, const QString &caption)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main)
{
    installWindowRoles();
    setWindowTitle(caption);
}

// The window manager reads the transient parent and the hints when the window
// is mapped, so they are set on the native window before it is. They are for a
// window manager alone: on the offscreen platform, which has none, a
// transient window shown there leaves its parent the active window.
void SecondaryWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        create();
        QWindow *window = windowHandle();
        if (window && QGuiApplication::platformName() != QLatin1String("offscreen"))
            window->setTransientParent(main_.mainWindow()->windowHandle());
        if (window && !watchingStates_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            watchingStates_ = true;
            connect(window, &QWindow::windowStateChanged, this, &SecondaryWindow::windowStateChanged);
        }
        askForNoControlBox(this);
        main_.mainWindow()->installEventFilter(this);
    }
    QWidget::setVisible(visible);
}

bool SecondaryWindow::isOpening(const QShowEvent *event) const
{
    return !event->spontaneous() && !showingAgain_;
}

// Qt asks the compositor to minimise the window and then takes it for a
// normal window again, as Wayland does not say when it comes back. A window
// made anew is shown, so the window is hidden and shown again, as it is.
void SecondaryWindow::windowStateChanged(Qt::WindowState state)
{
    if (state != Qt::WindowMinimized)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        windowHandle()->setWindowStates(Qt::WindowNoState);
        QWidget *focused = focusWidget();
        showingAgain_ = true;
        hide();
        show();
        showingAgain_ = false;
        if (focused)
            focused->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void SecondaryWindow::leave(MainWindowLink::Leaving how)
{
    hide();
    // Left while minimised (a close request from a task bar): the main window comes back.
    if (main_.mainWindow()->isMinimized())
        main_.mainWindow()->showNormal();
    main_.secondaryWindowClosed(this, how);
}

void SecondaryWindow::pressDefaultButton()
{
    if (defaultButton_ && defaultButton_->isEnabled() && isVisible())
        defaultButton_->click();
}

// A request before the window is on the screen is kept by Qt until it is
// mapped, and then asks the window manager, or sets the X input focus itself
// when there is none.
bool SecondaryWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Show && isOpening(static_cast<QShowEvent *>(event))) {
        if (openingFocus_)
            openingFocus_->setFocus(Qt::ActiveWindowFocusReason);
        activateWindow();
    }
    return QWidget::event(event);
}

void SecondaryWindow::takeOverAgain()
{
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isMinimized() && !isActiveWindow()) {
            raise();
            activateWindow();
        }
    });
}

bool SecondaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *main = main_.mainWindow();
    if (watched != main || !isVisible())
        return false;
    if (event->type() == QEvent::WindowActivate && !isMinimized())
        takeOverAgain();
    if (event->type() == QEvent::WindowStateChange) {
        if (main->isMinimized() && !isMinimized())
            showMinimized();
        else if (!main->isMinimized() && isMinimized()) {
            showNormal();
            takeOverAgain();
        }
    }
    return false;
}

void SecondaryWindow::changeEvent(QEvent *event)
{
    QWidget *main = main_.mainWindow();
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        if (isMinimized() && !main->isMinimized())
            main->showMinimized();
        else if (!isMinimized() && main->isMinimized()) {
            main->showNormal();
            takeOverAgain();
        }
    }
    QWidget::changeEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (isVisible())
        exitClicked();
}

// Keys the focused control did not use come here.
void SecondaryWindow::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        exitClicked();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        pressDefaultButton();
        return;
    }
    QWidget::keyPressEvent(event);
}
