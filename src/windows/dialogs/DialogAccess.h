#pragma once

#include "CommandHelp.h"

class QWidget;

// What assistive technology and the tooltips say of the controls of the load
// and the save dialog. Called once the controls are made.
void addLoadDialogHelp(QWidget *dialog);
void addSaveDialogHelp(QWidget *dialog);

// Every key of each dialog, for the list of keys.
WindowKeys loadDialogKeys();
WindowKeys saveDialogKeys();
