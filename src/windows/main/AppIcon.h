#pragma once

#include <QIcon>
#include <QImage>

// The program's icon: rows of small white squares on black, drawn for any size
// from the same 16 x 16 design.
QImage drawAppIcon(int size);
QIcon appIcon();
