#pragma once

class QString;
class QWidget;
namespace universe {
class EditableUniverse;
}

// What the secondary windows (the zoom window and the two pattern dialogs) use
// of the main window: the universe it owns, the cell the zoom window is centred on,
// the window itself for placing and parenting, and the hand-over of control.
class MainWindowLink {
public:
    // How a secondary window was left; the main window's command states follow.
    enum class Leaving { Closed, PatternLoaded };

    // The universe, to read and to change as one undoable step.
    virtual universe::EditableUniverse &editableUniverse() = 0;

    // The cell (XE, YE) the zoom window is centred on.
    virtual int XE() const = 0;
    virtual int YE() const = 0;

    virtual QWidget *mainWindow() = 0;

    // The zoom window became active: the main window takes no input until it closes.
    virtual void zoomWindowActivated() = 0;
    // The secondary window `window` was hidden; the main window takes over again.
    virtual void secondaryWindowClosed(const QWidget *window, Leaving how) = 0;
    // The pattern file at `path` was loaded or saved; the title names it.
    virtual void patternFileUsed(const QString &path) = 0;

protected:
    ~MainWindowLink() = default;
};
