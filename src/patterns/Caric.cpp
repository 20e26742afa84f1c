/*
 * Builds a parentless window titled "Load" that keeps a reference to the main window.
 */
#include "Caric.h"

#include "windows/main/Ondrel.h"

Caric::Caric(Ondrel &main) : QWidget(nullptr), main_(main)
{
    setWindowTitle(QStringLiteral("Load"));
}
