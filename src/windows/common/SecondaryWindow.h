#pragma once

#include "MainWindowLink.h"

#include <QWidget>

class QPushButton;
class QShowEvent;

// A window that takes over from the main window while it is shown: the zoom
// window and the two pattern dialogs. It has no control box; it is left by its
// OK or Exit, and a close request from the window system or Escape count as
// Exit, since a secondary window closed any other way would leave the main
// window disabled. Return presses its OK wherever the focus is, unless the
// focused control uses Return itself.
//
// It takes the keyboard focus each time the program shows it, also on an X
// display without a window manager, where nothing else would give it.
//
// It is a dialog transient for the main window, so that a window manager
// places it over the main window and keeps it above it. It keeps the keyboard
// while it is shown: when the disabled main window is activated (a click on
// it), it is raised and activated again. It is minimised and restored
// together with the main window, whichever of the two the user minimises or
// brings back. On Wayland, where the program is not told when a minimised
// window comes back, it declines to be minimised: it is shown again at once.
class SecondaryWindow : public QWidget {
    Q_OBJECT

public:
    void setVisible(bool visible) override;

protected:
    SecondaryWindow(MainWindowLink &main, const QString &caption);

    // Hides the window and hands control back to the main window.
    void leave(MainWindowLink::Leaving how = MainWindowLink::Leaving::Closed);
    // What Exit does; a close request and Escape do the same.
    virtual void exitClicked() { leave(); }

    // The control that has the keyboard at every opening, whichever control
    // had it when the window last closed.
    void setOpeningFocus(QWidget *control) { openingFocus_ = control; }

    // Whether a show event is an opening by the program, not the window
    // system's show after a restore nor the window shown again after a
    // declined minimise: an opening starts the window over.
    bool isOpening(const QShowEvent *event) const;

    // The button Return presses: the window's OK.
    void setDefaultButton(QPushButton *button) { defaultButton_ = button; }
    // A click on it, as Return gives; nothing while it is disabled or the window hidden.
    void pressDefaultButton();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    MainWindowLink &main_;

private:
    // Back on top with the keyboard, once the window system's event is handled.
    void takeOverAgain();
    void windowStateChanged(Qt::WindowState state);

    QPushButton *defaultButton_ = nullptr;
    QWidget *openingFocus_ = nullptr;
    bool showingAgain_ = false;
    bool watchingStates_ = false;
};
