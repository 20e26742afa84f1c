#pragma once

#include <QLineEdit>

// A display the program writes and the user only reads: disabled, so that it
// takes no focus and no typing, yet legible. A disabled line edit draws its
// text in the palette's disabled colour, which on its background is hardly
// readable (1.6 : 1 in Qt's light palette); a read-out keeps the normal text
// colour there, or black or white when that does not stand out either.
class ReadOut : public QLineEdit {
    Q_OBJECT

public:
    ReadOut(const QString &text, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void keepTextLegible();
};
