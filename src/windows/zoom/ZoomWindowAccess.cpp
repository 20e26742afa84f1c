#include "ZoomWindowAccess.h"

#include "CommandHelp.h"

#include <QWidget>

namespace {

// Return and Escape are the window's own keys, not shortcuts: a control
// that uses Return itself keeps it.
// clang-format off
const CommandHelp Commands[] = {
    {"FlipH",    nullptr,      "Flip O (flip across): mirrors the square left-right."},
    {"FlipV",    nullptr,      "Flip V (flip down): mirrors the square top-bottom."},
    {"Copia",    nullptr,      "Copia (copy): copies the square, for Incolla."},
    {"Incolla",  nullptr,      "Incolla (paste): pastes the square copied with Copia."},
    {"Ruota",    nullptr,      "Ruota (turn): mirrors the square about its main diagonal, "
                               "top left to bottom right."},
    {"Inverti",  nullptr,      "Inverti (invert): inverts every cell of the square, live to dead "
                               "and dead to live."},
    {"Clear",    nullptr,      "Clear: kills every cell of the square."},
    {"Exit",     nullptr,      "Exit: closes the window without writing the square back. Shortcut: Esc."},
    {"OK",       nullptr,      "OK: writes the square back into the universe and closes the window. "
                               "Shortcut: Return."},
    {"Freccia0", "Ctrl+Up",    "Shift up: moves every cell of the square up by one; the top row "
                               "is lost and a dead row comes in."},
    {"Freccia1", "Ctrl+Down",  "Shift down: moves every cell of the square down by one; the bottom "
                               "row is lost and a dead row comes in."},
    {"Freccia2", "Ctrl+Left",  "Shift left: moves every cell of the square left by one; the left "
                               "column is lost and a dead column comes in."},
    {"Freccia3", "Ctrl+Right", "Shift right: moves every cell of the square right by one; the right "
                               "column is lost and a dead column comes in."},
};

const KeyHelp Keys[] = {
    {"Arrows, Shift+arrows", "Square: move the keyboard cursor by a square, with Shift by ten squares."},
    {"Space",                "Square: toggles the square under the cursor; on an arrow, presses it."},
    {"Return",               "OK: writes the square back into the universe and closes the window."},
    {"Esc",                  "Exit: closes the window without writing the square back."},
};
// clang-format on

}  // namespace

void addZoomWindowHelp(QWidget *window)
{
    // clang-format off
    addAccessibleText(window, {
        {"Espanso",  nullptr,       "Espansione (magnification): the magnified editor of 25 x 25 cells "
                                    "of the universe around the one it was opened on."},
        {"Sfondo",   "Square",      "25 x 25 squares, each a cell of the universe, the middle one the "
                                    "cell the window was opened on. The arrow keys move the cursor, with "
                                    "Shift ten squares; Space toggles the square under it; Ctrl with an "
                                    "arrow shifts the square; Return is OK and Esc is Exit."},
        {"Freccia0", "Shift up",    nullptr},
        {"Freccia1", "Shift down",  nullptr},
        {"Freccia2", "Shift left",  nullptr},
        {"Freccia3", "Shift right", nullptr},
        {"Ascissa",  nullptr,       "Ascissa (abscissa): the universe column of the square under the "
                                    "pointer or the keyboard cursor."},
        {"Ordinata", nullptr,       "Ordinata (ordinate): the universe row of the square under the "
                                    "pointer or the keyboard cursor."},
    });
    // clang-format on
}

WindowKeys zoomWindowKeys()
{
    return {"Espansione", Commands, Keys};
}
