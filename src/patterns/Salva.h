#pragma once

#include <QWidget>

class Ondrel;

class Salva : public QWidget {
    Q_OBJECT

public:
    explicit Salva(Ondrel &main);

private:
    Ondrel &main_;
};
