#pragma once

#include "Universe.h"

#include <QColor>
#include <QRect>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls every window of the program builds the same way: placed at
// fixed pixel positions and named as the program's code knows them.

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);
QGroupBox *makeGroup(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);

// A display: right-aligned, always disabled, written only by the program, and
// named for assistive technology.
QLineEdit *makeReadOut(QWidget *parent, const char *name, const QRect &geometry, const QString &text = {});

// The controls have fixed pixel sizes; a small font keeps every caption inside them.
void useSmallFont(QWidget *window);

// A universe colour (0x00BBGGRR) as Qt's colour.
inline QColor toQColor(universe::Rgb rgb)
{
    return QColor(int(rgb & 0xff), int(rgb >> 8 & 0xff), int(rgb >> 16 & 0xff));
}

// A warning over `window`, window-modal, so nothing else can be done until the
// user has read it; it goes away by itself when closed, and the window that
// had the keyboard gets it back.
void showWarning(QWidget *window, const QString &message);
