#pragma once

class QWidget;

// The main window's shortcuts, and what assistive technology and the tooltips
// say of its controls. Called once the controls are made.
void addMainWindowHelp(QWidget *window);
