/*
 * Declares a widget that refers to an Ondrel without owning it.
 */
#pragma once

#include <QWidget>

class Ondrel;

class Caric : public QWidget {
    Q_OBJECT

public:
    explicit Caric(Ondrel &main);

private:
    Ondrel &main_;
};
