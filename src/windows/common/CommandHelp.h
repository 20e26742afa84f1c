#pragma once

#include <QKeySequence>
#include <QString>
#include <initializer_list>
#include <span>
#include <vector>

class QAction;
class QObject;
class QWidget;

// The help a window gives on its controls, a line a control: its shortcut and
// its tooltip, which screen readers also give as its description.
struct CommandHelp {
    const char *control;   // the object name of a button, an option or an arrow
    const char *shortcut;  // as QKeySequence reads it ("Ctrl+O", "F5"), or nullptr
    const char *tip;       // what it does, in English
};

// A key of a window that is not the shortcut of a control in its table: the
// keys of a drawing surface, undo, the pace, a window's own Return and Esc.
struct KeyHelp {
    // How the list of keys shows a command's keys.
    enum Listed {
        OnItsOwnLine,
        WithTheLineAbove,  // its keys join the line above, which says what both do
        InAnotherLine,     // another line tells of it
    };
    // With a command, its keys as QKeySequence::listFromString reads them,
    // alternatives apart by "; " ("Ctrl+Shift+Z; Ctrl+Y"); without one, as the
    // user reads them ("Arrows, Shift+arrows").
    const char *keys;
    const char *what;
    // The name of the command these keys give; none for the keys a window or
    // a drawing surface handles itself.
    const char *command = nullptr;
    Listed listed = OnItsOwnLine;
    // A command on the platform's keys for a standard one (Ctrl+V and its
    // other keys for paste) takes them instead of `keys`; the list shows the first.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
};

// Every key of a window, for the list of keys (F1): the shortcuts of its
// controls, from the very table that makes them and their tooltips, and its
// other keys.
struct WindowKeys {
    const char *window;  // the window's caption
    std::span<const CommandHelp> commands;
    std::span<const KeyHelp> keys;
};

// The commands of one window, a QAction each, made from its tables. A
// control's command carries the control's shortcut and tooltip and its enabled
// state: the control follows the command, and the command's shortcut clicks
// the control. A key's command carries its keys and what it does; whoever does
// it connects to its triggered(). A command's shortcut acts only while the
// command is enabled, and only in a window it was added to that is active and
// enabled.
class WindowCommands {
public:
    WindowCommands(const WindowKeys &tables, QObject *owner);

    // The command of a control, by the control's object name, or of keys, by
    // its own name.
    QAction *command(const char *name) const;

    // Adds every command to `window`: its controls, which the table names,
    // take their tooltips from their commands and follow their enabled state.
    void attach(QWidget *window) const;

    // The window's keys as its list shows them, in the tables' order: the
    // shortcuts of its controls, then its other keys.
    struct Line {
        QString keys, what;
    };
    QString caption() const { return QString::fromUtf8(tables_.window); }
    std::vector<Line> lines() const;

private:
    struct Entry {
        QAction *command;  // null for the keys a window or a surface handles itself
        const char *control;
        const char *keys;
        const char *what;
        KeyHelp::Listed listed;
        bool standard;  // on the platform's keys for a standard command
    };

    WindowKeys tables_;
    std::vector<Entry> entries_;
};

// A name and a description for assistive technology, a line a control (or the
// window itself); a null name or description keeps the one the control has.
struct AccessibleText {
    const char *control;  // the object name
    const char *name;
    const char *description;
};
void addAccessibleText(QWidget *window, std::initializer_list<AccessibleText> table);

// The cell under a keyboard cursor as a screen reader says it: "column 90, row 90, dead".
QString describeCell(int column, int row, bool live);
