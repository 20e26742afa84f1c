#pragma once

#include <array>

class QAction;
class QWidget;

// Which commands of the main window can be used, as one table: a row for each
// event that changes an enabled state, a column for each thing whose enabled
// state it changes. Every handler applies its row; nothing else enables or
// disables a command. The table sets the commands (QActions); their buttons
// and options follow them.
namespace commands {

enum Control { Start, Stop, Step, Config, Clear, Save, Load, Exit, Border, Surface, Window, ControlCount };

enum Change : char { on, off, keep };
using Row = std::array<Change, ControlCount>;

enum Event {
    StartUp,
    ConfigClicked,
    ClearClicked,
    LoadClicked,
    SaveClicked,
    StartClicked,
    StopClicked,
    StepClicked,
    ZoomActivated,
    ZoomClosed,
    LoadOkWithFile,
    LoadClosed,
    SaveClosed,
    PatternCameIn,  // loaded, pasted or restored: as LoadClicked, then LoadOkWithFile
    EventCount
};

// clang-format off
// The start-up row is the layout the window is built with.
constexpr std::array<Row, EventCount> Table = {{
    //                     Start  Stop   Step   Config     Clear     Save   Load    Exit   Border   Surface Window
    /* StartUp         */ {off,   off,   off,   on,        off,      on,    on,     on,    on,      off,    on},
    /* ConfigClicked   */ {on,    off,   on,    keep,      on,       keep,  keep,   on,    on,      on,     keep},
    /* ClearClicked    */ {off,   off,   off,   on,        keep,     keep,  keep,   on,    on,      off,    keep},
    /* LoadClicked     */ {on,    keep,  on,    keep,      keep,     keep,  keep,   keep,  keep,    keep,   off},
    /* SaveClicked     */ {keep,  keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   off},
    /* StartClicked    */ {off,   on,    off,   off,       off,      off,   off,    off,   off,     off,    keep},
    /* StopClicked     */ {keep,  off,   on,    on,        on,       on,    on,     on,    off,     keep,   keep},
    /* StepClicked     */ {on,    keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   keep},
    /* ZoomActivated   */ {keep,  keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   off},
    /* ZoomClosed      */ {keep,  keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   on},
    /* LoadOkWithFile  */ {on,    keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   on},
    /* LoadClosed      */ {keep,  keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   on},
    /* SaveClosed      */ {keep,  keep,  keep,  keep,      keep,     keep,  keep,   keep,  keep,    keep,   on},
    /* PatternCameIn   */ {on,    keep,  on,    keep,      keep,     keep,  keep,   keep,  keep,    keep,   on},
}};
// clang-format on

// What the columns set: the commands of the buttons and the options (the
// border column is both options' commands), the surface and the window.
struct Targets {
    std::array<QAction *, Surface> command{};
    QAction *secondOption = nullptr;
    QWidget *surface = nullptr;
    QWidget *window = nullptr;
};

void apply(const Targets &targets, Event event);

}  // namespace commands
