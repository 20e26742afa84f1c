#pragma once

class PatternDocument;
class QWidget;

// What the secondary windows (the zoom window and the two pattern dialogs) use
// of the main window: the document it shows, the cell the zoom window is
// centred on, the window itself for placing, parenting and messages, and the
// hand-over of control.
class MainWindowLink {
public:
    // How a secondary window was left; the main window's command states follow.
    enum class Leaving { Closed, PatternLoaded };

    // The pattern worked on: each change through it is one step of the history.
    virtual PatternDocument &document() = 0;

    // The cell (XE, YE) the zoom window is centred on.
    virtual int XE() const = 0;
    virtual int YE() const = 0;

    virtual QWidget *mainWindow() = 0;

    // The zoom window became active: the main window takes no input until it closes.
    virtual void zoomWindowActivated() = 0;
    // The secondary window `window` was hidden; the main window takes over again.
    virtual void secondaryWindowClosed(const QWidget *window, Leaving how) = 0;

protected:
    ~MainWindowLink() = default;
};
