#include "Salva.h"

#include "windows/main/Ondrel.h"

Salva::Salva(Ondrel &main) : QWidget(nullptr), main_(main)
{
    setWindowTitle(QStringLiteral("Salva"));
}
