#pragma once

#include <QColor>

class QPalette;

// Colours chosen so that what they show can be told apart from what it is
// drawn on, measured as WCAG 2 measures contrast: from 1 (the same luminance)
// to 21 (black on white).

double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);

// `preferred` when it reaches `minimum` against `background`; otherwise black
// or white, whichever stands out more.
QColor legibleOn(const QColor &background, const QColor &preferred, double minimum);

// The universe is drawn on a light button face whatever the palette: blue
// cells and the red frame vanish on a dark one. The palette's own face is kept
// when the blue cells stand out on it.
QColor lightButtonFace(const QPalette &palette);
// The light face itself: Qt's own light palette has it, and pictures made
// with no window are drawn on it.
QColor lightFace();
