#pragma once

#include "CommandHelp.h"

class QWidget;

// The zoom window's shortcuts, and what assistive technology and the tooltips
// say of its controls. Called once the controls are made.
void addZoomWindowHelp(QWidget *window);

// Every key of the zoom window, for the list of keys.
WindowKeys zoomWindowKeys();
