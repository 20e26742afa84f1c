#pragma once

#include "CommandHelp.h"

class QWidget;

// What assistive technology says of the zoom window's controls, besides the
// tooltips their commands give them. Called once the controls are made.
void addZoomWindowHelp(QWidget *window);

// The tables the zoom window's commands and its list of keys are made from.
WindowKeys zoomWindowKeys();
