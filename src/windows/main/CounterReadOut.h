#pragma once

#include <QFont>
#include <QString>

class QLineEdit;

// A counter's read-out in its fixed box. Every number stays readable: a long
// one is drawn in a smaller font, down to a legible minimum, and past that in
// a compact form ("4.73 M"). The exact number is always in the tooltip and in
// the accessible description, where a screen reader finds it.
class CounterReadOut {
public:
    // What the number counts, for one and for any other number: "1 generation", "2 generations".
    struct Unit {
        QString one;
        QString many;
    };

    // `explanation` says what the counter counts, for the accessible description.
    CounterReadOut(QLineEdit *box, const Unit &unit, const QString &explanation = QString());

    // Cheap enough for every generation: the box's text only, and the fit is
    // worked out again only when the number of digits changes.
    void show(qint64 value);
    // The exact number (and a line more, such as the pace of the last run)
    // for the tooltip and the accessible description.
    void showDetails(const QString &more = QString());

    QLineEdit *box() const { return box_; }

    // The compact form of a number, three significant digits: 4730977 -> "4.73 M".
    static QString compact(qint64 value);

private:
    bool fits(const QString &text, const QFont &font) const;

    QLineEdit *box_;
    Unit unit_;
    QString explanation_;
    QFont normal_;
    qint64 value_ = 0;
    int fittedDigits_ = 0;
    bool compact_ = false;
};
