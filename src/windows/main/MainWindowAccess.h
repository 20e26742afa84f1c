#pragma once

#include "CommandHelp.h"

class QWidget;

// What assistive technology says of the main window's controls, besides the
// tooltips their commands give them. Called once the controls are made.
void addMainWindowHelp(QWidget *window);

// The tables the main window's commands and its list of keys are made from.
WindowKeys mainWindowKeys();
