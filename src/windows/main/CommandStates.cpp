#include "CommandStates.h"

#include <QAction>
#include <QWidget>

namespace commands {

void apply(const Targets &targets, Event event)
{
    const Row &row = Table[event];
    for (int c = 0; c < ControlCount; ++c) {
        if (row[c] == keep)
            continue;
        const bool enabled = row[c] == on;
        if (c == Surface)
            targets.surface->setEnabled(enabled);
        else if (c == Window)
            targets.window->setEnabled(enabled);
        else
            targets.command[c]->setEnabled(enabled);
        if (c == Border)
            targets.secondOption->setEnabled(enabled);
    }
}

}  // namespace commands
