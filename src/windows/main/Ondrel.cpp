#include "Ondrel.h"

#include "AppIcon.h"
#include "Caric.h"
#include "CellGrid.h"
#include "CommandHelp.h"
#include "Controls.h"
#include "Espanso.h"
#include "MainWindowAccess.h"
#include "Salva.h"
#include "Surface.h"
#include "WindowAccessible.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>


Ondrel::Ondrel()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    installWindowRoles();
    setObjectName(QStringLiteral("Ondrel"));
    setWindowTitle(QStringLiteral("Ondrel"));
    setWindowIcon(appIcon());
    setFixedSize(ClientWidth, ClientHeight);
    useSmallFont(this);

    sfondo_ = new Surface(QSize(542, 542), this);
    sfondo_->setObjectName(QStringLiteral("Sfondo"));
    sfondo_->move(0, 0);
    sfondo_->reserveShapes(1 + universe::MarkerCount);  // Cella(0) and the markers
    templateShape_ = sfondo_->addSquare(QRect(272, 272, Pitch, Pitch), toQColor(universe::LiveColor),
                                        false, sfondo_->background(), false);
    // The keys press the cell under the cursor as the buttons do: Space is the
    // left button, Return and the Menu key the right.
    sfondo_->enableKeyboardCursor({QSize(universe::Side, universe::Side), QSize(Pitch, Pitch), QSize(Pitch, Pitch)},
                                  QPoint(90, 90),
                                  {{Qt::Key_Space, Qt::LeftButton},
                                   {Qt::Key_Return, Qt::RightButton},
                                   {Qt::Key_Enter, Qt::RightButton},
                                   {Qt::Key_Menu, Qt::RightButton}});
    sfondo_->setCellDescription(
        [this](QPoint c) { return describeCell(c.x(), c.y(), universe_.Grid(c.x(), c.y())); });

    start_ = makeButton(this, "Start", QStringLiteral("Start"), {0, 552, 41, 25});
    memo_ = makeButton(this, "Memo", QStringLiteral("Save"), {48, 552, 41, 25});
    cancella_ = makeButton(this, "Cancella", QStringLiteral("Clear"), {96, 552, 41, 25});
    esci_ = makeButton(this, "Esci", QStringLiteral("Exit"), {144, 552, 41, 25});
    fine_ = makeButton(this, "Fine", QStringLiteral("Stop"), {0, 584, 41, 25});
    carica_ = makeButton(this, "Carica", QStringLiteral("Load"), {48, 584, 41, 25});
    configura_ = makeButton(this, "Configura", QStringLiteral("Config"), {96, 584, 41, 25});
    passo_ = makeButton(this, "Passo", QStringLiteral("Step"), {144, 584, 41, 25});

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

    commandWidgets_.control = {start_, fine_, passo_, configura_, cancella_, memo_, carica_, esci_,
                               bordo_[0], sfondo_, this};
    commandWidgets_.secondOption = bordo_[1];
    apply(commands::StartUp);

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
    addMainWindowHelp(this);

    startUp();

    if (QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }
}

Ondrel::~Ondrel() = default;

void Ondrel::startUp()
{
    universe_.InitUniverse();
    iterazioni_->setText(QStringLiteral("0"));
    zoomWindow()->setTag(QStringLiteral("180"));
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
    return espanso_ ? espanso_->tag().toShort() : int(universe::Last);
}

Espanso *Ondrel::zoomWindow()
{
    if (!espanso_)
        espanso_ = std::make_unique<Espanso>(*this);
    return espanso_.get();
}

void Ondrel::zoomWindowActivated()
{
    apply(commands::ZoomActivated);
}

void Ondrel::secondaryWindowClosed(const QWidget *window, Leaving how)
{
    if (window == espanso_.get())
        apply(commands::ZoomClosed);
    else if (window == caric_.get())
        apply(how == Leaving::PatternLoaded ? commands::LoadOkWithFile : commands::LoadClosed);
    else
        apply(commands::SaveClosed);
    activateWindow();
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

void Ondrel::configClicked()
{
    apply(commands::ConfigClicked);
}

void Ondrel::clearClicked()
{
    apply(commands::ClearClicked);
    universe_.ClearInterior();
}

void Ondrel::loadClicked()
{
    apply(commands::LoadClicked);
    if (!caric_)
        caric_ = std::make_unique<Caric>(*this);
    caric_->show();
}

void Ondrel::saveClicked()
{
    apply(commands::SaveClicked);
    if (!salva_)
        salva_ = std::make_unique<Salva>(*this);
    salva_->show();
}

void Ondrel::startClicked()
{
    apply(commands::StartClicked);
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
    apply(commands::StopClicked);
}

void Ondrel::stepClicked()
{
    apply(commands::StepClicked);
    universe_.CountCells();
    universe_.NextGeneration();
    showCounters();
}

void Ondrel::borderClicked(int index)
{
    universe_.SetBorderMode(index);
}

// The cell under a position of the drawing area; the template's size is the pitch.
QPoint Ondrel::cellUnder(QPointF position) const
{
    return cellAt(position, sfondo_->shapeRect(templateShape_).size());
}

void Ondrel::surfacePressed(Qt::MouseButton button, QPointF position)
{
    const QPoint cell = cellUnder(position);
    if (!universe::inUniverse(cell.x(), cell.y()))
        return;
    if (button != Qt::LeftButton) {
        xe_ = cell.x();
        ye_ = cell.y();
        zoomWindow()->show();
        return;
    }
    universe_.ToggleCell(cell.x(), cell.y());
}

void Ondrel::surfaceMoved(QPointF position)
{
    const QPoint cell = cellUnder(position);
    ascissa_->setText(QString::number(cell.x()));
    ordinata_->setText(QString::number(cell.y()));
}

// "Exit" unloads the other windows and ends the program; main() owns the main
// window and unloads it last.
void Ondrel::exitClicked()
{
    unloadAll();
    QCoreApplication::exit(0);
}

// The load dialog, the save dialog and the zoom window, in this order.
void Ondrel::unloadAll()
{
    caric_.reset();
    salva_.reset();
    espanso_.reset();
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
