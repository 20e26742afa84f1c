#include "CommandStates.h"

#include <QWidget>

namespace commands {

void apply(const Widgets &widgets, Event event)
{
    const Row &row = Table[event];
    for (int c = 0; c < ControlCount; ++c) {
        if (row[c] == keep)
            continue;
        const bool enabled = row[c] == on;
        widgets.control[c]->setEnabled(enabled);
        if (c == Border)
            widgets.secondOption->setEnabled(enabled);
    }
}

}  // namespace commands
