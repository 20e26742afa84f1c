#include "Ondrel.h"

#include "AppIcon.h"
#include "patterns/Caric.h"
#include "patterns/Salva.h"
#include "surface/Surface.h"
#include "windows/Controls.h"
#include "windows/zoom/Espanso.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>

using universe::Last;


Ondrel::Ondrel()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Ondrel"));
    setWindowTitle(QStringLiteral("Ondrel"));
    setWindowIcon(appIcon());
    setFixedSize(ClientWidth, ClientHeight);
    useSmallFont(this);

    sfondo_ = new Surface(QSize(542, 542), this);
    sfondo_->setObjectName(QStringLiteral("Sfondo"));
    sfondo_->setAccessibleName(QStringLiteral("Sfondo"));
    sfondo_->move(0, 0);
    sfondo_->setEnabled(false);
    sfondo_->reserveShapes(1 + universe::MarkerCount);  // Cella(0) and the markers
    templateShape_ = sfondo_->addSquare(QRect(272, 272, Pitch, Pitch), toQColor(universe::LiveColor),
                                        false, sfondo_->background(), false);

    start_ = makeButton(this, "Start", QStringLiteral("Start"), {0, 552, 41, 25});
    memo_ = makeButton(this, "Memo", QStringLiteral("Save"), {48, 552, 41, 25});
    cancella_ = makeButton(this, "Cancella", QStringLiteral("Clear"), {96, 552, 41, 25});
    esci_ = makeButton(this, "Esci", QStringLiteral("Exit"), {144, 552, 41, 25});
    fine_ = makeButton(this, "Fine", QStringLiteral("Stop"), {0, 584, 41, 25});
    carica_ = makeButton(this, "Carica", QStringLiteral("Load"), {48, 584, 41, 25});
    configura_ = makeButton(this, "Configura", QStringLiteral("Config"), {96, 584, 41, 25});
    passo_ = makeButton(this, "Passo", QStringLiteral("Step"), {144, 584, 41, 25});
    // Until "Config" (or "Load") there is nothing to run or clear.
    for (QPushButton *button : {start_, cancella_, fine_, passo_})
        button->setEnabled(false);

    QGroupBox *universo = makeGroup(this, "Frame1", QStringLiteral("Universo"), {192, 560, 121, 41});
    bordo_[0] = new QRadioButton(QStringLiteral("Ciclico"), universo);
    bordo_[0]->setObjectName(QStringLiteral("Bordo0"));
    bordo_[0]->setGeometry(8, 16, 57, 17);
    bordo_[0]->setChecked(true);
    bordo_[1] = new QRadioButton(QStringLiteral("Aperto"), universo);
    bordo_[1]->setObjectName(QStringLiteral("Bordo1"));
    bordo_[1]->setGeometry(64, 16, 53, 17);
    // The option captions only just fit their fixed width beside the indicator.
    QFont optionFont = font();
    optionFont.setPixelSize(10);
    for (QRadioButton *option : bordo_)
        option->setFont(optionFont);
    bordoGroup_ = new QButtonGroup(this);
    bordoGroup_->addButton(bordo_[0], 0);
    bordoGroup_->addButton(bordo_[1], 1);

    QGroupBox *coordinate = makeGroup(this, "Coordinate", QStringLiteral("Coordinate"), {320, 560, 89, 41});
    ascissa_ = makeReadOut(coordinate, "Ascissa", {8, 16, 33, 19}, QString());
    ordinata_ = makeReadOut(coordinate, "Ordinata", {48, 16, 33, 19}, QString());
    QGroupBox *celluleBox = makeGroup(this, "Frame2", QStringLiteral("Cellule"), {416, 560, 57, 41});
    cellule_ = makeReadOut(celluleBox, "Cellule", {8, 16, 41, 19}, QStringLiteral("0"));
    QGroupBox *iterazioniBox = makeGroup(this, "Frame0", QStringLiteral("Iterazioni"), {480, 560, 65, 41});
    iterazioni_ = makeReadOut(iterazioniBox, "Iterazioni", {8, 16, 49, 19}, QStringLiteral("0"));

    connect(configura_, &QPushButton::clicked, this, &Ondrel::configClicked);
    connect(cancella_, &QPushButton::clicked, this, &Ondrel::clearClicked);
    connect(esci_, &QPushButton::clicked, this, &Ondrel::exitClicked);
    connect(carica_, &QPushButton::clicked, this, &Ondrel::loadClicked);
    connect(memo_, &QPushButton::clicked, this, &Ondrel::saveClicked);
    connect(start_, &QPushButton::clicked, this, &Ondrel::startClicked);
    connect(fine_, &QPushButton::clicked, this, &Ondrel::stopClicked);
    connect(passo_, &QPushButton::clicked, this, &Ondrel::stepClicked);
    // Only a change of the selected option switches the universe: clicking the
    // option already selected must not kill the frame cells again.
    connect(bordoGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            borderClicked(id);
    });
    connect(sfondo_, &Surface::pressed, this, &Ondrel::surfacePressed);
    connect(sfondo_, &Surface::moved, this, &Ondrel::surfaceMoved);

    startUp();

    if (QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }
}

Ondrel::~Ondrel()
{
    unloadAll();
}

void Ondrel::startUp()
{
    universe_.InitUniverse();
    iterazioni_->setText(QStringLiteral("0"));
    zoomWindow()->setTag(QStringLiteral("180"));
}

QColor Ondrel::toQColor(universe::Rgb rgb)
{
    return QColor(rgb & 0xff, rgb >> 8 & 0xff, rgb >> 16 & 0xff);
}

void Ondrel::createMarker(int k, int x, int y, universe::Rgb color)
{
    // A copy of the template Cella(0), whose size is the pitch.
    const QSize pitch = sfondo_->shapeRect(templateShape_).size();
    const int id = sfondo_->addCopy(templateShape_, QPoint(x * pitch.width(), y * pitch.height()));
    sfondo_->setShapeColor(id, toQColor(color));
    if (k == 1)
        firstMarkerShape_ = id;
}

void Ondrel::setMarkerVisible(int k, bool visible)
{
    sfondo_->setShapeVisible(firstMarkerShape_ + k - 1, visible);
}

void Ondrel::setMarkerColor(int k, universe::Rgb color)
{
    sfondo_->setShapeColor(firstMarkerShape_ + k - 1, toQColor(color));
}

bool Ondrel::markerVisible(int k) const
{
    return sfondo_->isShapeVisible(firstMarkerShape_ + k - 1);
}

QColor Ondrel::markerColor(int k) const
{
    return sfondo_->shapeColor(firstMarkerShape_ + k - 1);
}

int Ondrel::universeBound() const
{
    return espanso_->tag().toShort();
}

Espanso *Ondrel::zoomWindow()
{
    if (!espanso_)
        espanso_ = new Espanso(*this);
    return espanso_;
}

void Ondrel::enableStart()
{
    start_->setEnabled(true);
}

// A text box that already shows the number is left alone: writing it again
// would lay out and repaint the same text.
void Ondrel::showCounters()
{
    const QString live = QString::number(universe_.LiveCount());
    if (cellule_->text() != live)
        cellule_->setText(live);
    const QString generations = QString::number(universe_.Generations());
    if (iterazioni_->text() != generations)
        iterazioni_->setText(generations);
}

void Ondrel::setOptionsEnabled(bool enabled)
{
    bordo_[0]->setEnabled(enabled);
    bordo_[1]->setEnabled(enabled);
}

void Ondrel::configClicked()
{
    start_->setEnabled(true);
    fine_->setEnabled(false);
    passo_->setEnabled(true);
    cancella_->setEnabled(true);
    esci_->setEnabled(true);
    setOptionsEnabled(true);
    sfondo_->setEnabled(true);
}

void Ondrel::clearClicked()
{
    start_->setEnabled(false);
    fine_->setEnabled(false);
    passo_->setEnabled(false);
    configura_->setEnabled(true);
    esci_->setEnabled(true);
    setOptionsEnabled(true);
    sfondo_->setEnabled(false);
    universe_.ClearInterior();
}

void Ondrel::loadClicked()
{
    passo_->setEnabled(true);
    start_->setEnabled(true);
    setEnabled(false);
    if (!caric_)
        caric_ = new Caric(*this);
    caric_->show();
}

void Ondrel::saveClicked()
{
    setEnabled(false);
    if (!salva_)
        salva_ = new Salva(*this);
    salva_->show();
}

void Ondrel::startClicked()
{
    sfondo_->setEnabled(false);
    setOptionsEnabled(false);
    start_->setEnabled(false);
    configura_->setEnabled(false);
    cancella_->setEnabled(false);
    memo_->setEnabled(false);
    esci_->setEnabled(false);
    carica_->setEnabled(false);
    passo_->setEnabled(false);
    fine_->setEnabled(true);
    ascissa_->clear();
    ordinata_->clear();

    universe_.CountCells();
    universe_.SetStopFlag(false);
    universe_.SetGenerations(0);
    showCounters();

    // The run: a generation, then one turn of the event loop, in which the
    // screen is repainted and "Stop" can be clicked. The counters' texts are
    // written every generation, but their pixels follow at the screen's rate:
    // repainting a styled text box costs more than a whole generation, and no
    // one can read a counter that changes faster than the screen.
    const qreal rate = screen() && screen()->refreshRate() > 0 ? screen()->refreshRate() : 60;
    const qint64 paintInterval = qint64(1e9 / rate);
    QElapsedTimer sincePaint;
    sincePaint.start();
    running_ = true;
    while (!universe_.StopFlag()) {
        universe_.NextGeneration();
        const bool paintCounters = sincePaint.nsecsElapsed() >= paintInterval;
        if (paintCounters)
            sincePaint.restart();
        cellule_->setUpdatesEnabled(paintCounters);
        iterazioni_->setUpdatesEnabled(paintCounters);
        showCounters();
        QCoreApplication::processEvents();
    }
    running_ = false;
    cellule_->setUpdatesEnabled(true);
    iterazioni_->setUpdatesEnabled(true);

    if (closeRequested_)
        exitClicked();
}

void Ondrel::stopClicked()
{
    universe_.SetStopFlag(true);
    configura_->setEnabled(true);
    memo_->setEnabled(true);
    esci_->setEnabled(true);
    cancella_->setEnabled(true);
    carica_->setEnabled(true);
    passo_->setEnabled(true);
    fine_->setEnabled(false);
    setOptionsEnabled(false);
}

void Ondrel::stepClicked()
{
    start_->setEnabled(true);
    universe_.CountCells();
    universe_.NextGeneration();
    showCounters();
}

void Ondrel::borderClicked(int index)
{
    universe_.SetBorderMode(index);
}

void Ondrel::surfacePressed(Qt::MouseButton button, QPointF position)
{
    const QRect pitch = sfondo_->shapeRect(templateShape_);
    const int column = int(std::floor(position.x() / pitch.width()));
    const int row = int(std::floor(position.y() / pitch.height()));
    if (!universe::inUniverse(column, row))
        return;
    if (button != Qt::LeftButton) {
        XE = column;
        YE = std::int16_t(row);
        zoomWindow()->show();
        return;
    }
    universe_.ToggleCell(column, row);
}

void Ondrel::surfaceMoved(QPointF position)
{
    const QRect pitch = sfondo_->shapeRect(templateShape_);
    ascissa_->setText(QString::number(int(std::floor(position.x() / pitch.width()))));
    ordinata_->setText(QString::number(int(std::floor(position.y() / pitch.height()))));
}

void Ondrel::exitClicked()
{
    unloadAll();
    QCoreApplication::exit(0);
    deleteLater();
}

// The load dialog, the save dialog and the zoom window go before the main window.
void Ondrel::unloadAll()
{
    delete caric_;
    caric_ = nullptr;
    delete salva_;
    salva_ = nullptr;
    delete espanso_;
    espanso_ = nullptr;
}

// A close request from the window system is the "Exit" command; during a run
// the generation in progress is finished and the run loop returns first.
void Ondrel::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (running_) {
        closeRequested_ = true;
        universe_.SetStopFlag(true);
        return;
    }
    exitClicked();
}
