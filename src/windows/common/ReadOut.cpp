#include "ReadOut.h"

#include "Legibility.h"

#include <QEvent>

namespace {

constexpr double TextContrast = 4.5;

}  // namespace

ReadOut::ReadOut(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    keepTextLegible();
}

// A new palette, the program's or one inherited, brings a new background.
void ReadOut::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        keepTextLegible();
}

void ReadOut::keepTextLegible()
{
    QPalette p = palette();
    const QColor text = legibleOn(p.color(QPalette::Disabled, QPalette::Base),
                                  p.color(QPalette::Active, QPalette::Text), TextContrast);
    if (p.color(QPalette::Disabled, QPalette::Text) == text)
        return;
    p.setColor(QPalette::Disabled, QPalette::Text, text);
    setPalette(p);
}
