#pragma once

#include "CommandHelp.h"

class QWidget;

// The main window's shortcuts, and what assistive technology and the tooltips
// say of its controls. Called once the controls are made.
void addMainWindowHelp(QWidget *window);

// Every key of the main window, for the list of keys.
WindowKeys mainWindowKeys();
