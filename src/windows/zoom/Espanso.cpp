#include "Espanso.h"

#include "windows/main/Ondrel.h"

Espanso::Espanso(Ondrel &main) : QWidget(nullptr), main_(main)
{
    setWindowTitle(QStringLiteral("Espansione"));
}
