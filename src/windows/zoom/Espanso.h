#pragma once

#include <QString>
#include <QWidget>

class Ondrel;

// The zoom window "Espansione": a 25 x 25 magnified editor of the universe
// around the cell (XE, YE) of the main window.
class Espanso : public QWidget {
    Q_OBJECT

public:
    explicit Espanso(Ondrel &main);

    // The universe bound published by the main window ("180").
    QString tag() const { return tag_; }
    void setTag(const QString &tag) { tag_ = tag; }

private:
    Ondrel &main_;
    QString tag_;
};
