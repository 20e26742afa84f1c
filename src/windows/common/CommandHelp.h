#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <span>

class QKeySequence;
class QWidget;

// The help a window gives on its controls, a line a control: its shortcut and
// its tooltip, which screen readers also give as its description.
struct CommandHelp {
    const char *control;   // the object name of a button, an option or an arrow
    const char *shortcut;  // as QKeySequence reads it ("Ctrl+O", "F5"), or nullptr
    const char *tip;       // what it does, in English
};

// Gives every control of `table` its tooltip, the tip followed by the shortcut
// ("Shortcut: Ctrl+O."), and makes each shortcut act, wherever the focus is in
// `window`, as a click on its control: the control's click() slot, and only
// while the control is enabled.
void addCommandHelp(QWidget *window, std::span<const CommandHelp> table);
inline void addCommandHelp(QWidget *window, std::initializer_list<CommandHelp> table)
{
    addCommandHelp(window, std::span<const CommandHelp>(table.begin(), table.size()));
}

// A key of a window that is not the shortcut of a control in its table: the
// keys of a drawing surface, undo, the pace, a window's own Return and Esc.
struct KeyHelp {
    const char *keys;  // as the user reads them: "Ctrl+Shift+Z or Ctrl+Y"
    const char *what;
};

// Every key of a window, for the list of keys (F1): the shortcuts of its
// controls, from the very table that makes them and their tooltips, and its
// other keys.
struct WindowKeys {
    const char *window;  // the window's caption
    std::span<const CommandHelp> commands;
    std::span<const KeyHelp> keys;
};

// A shortcut of `window` for a command that has no control of its own: it
// runs `action` while `enabledWith` (the control the command belongs with)
// is enabled. addCommandHelp makes its shortcuts with it.
void addShortcut(QWidget *window, const QKeySequence &keys, QWidget *enabledWith, std::function<void()> action);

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
