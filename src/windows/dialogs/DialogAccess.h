#pragma once

#include "CommandHelp.h"

class QWidget;

// What assistive technology says of the controls of the load and the save
// dialog, besides the tooltips their commands give them. Called once the
// controls are made.
void addLoadDialogHelp(QWidget *dialog);
void addSaveDialogHelp(QWidget *dialog);

// The tables each dialog's commands and its list of keys are made from.
WindowKeys loadDialogKeys();
WindowKeys saveDialogKeys();
