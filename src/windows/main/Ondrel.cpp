#include "Ondrel.h"

#include "AppIcon.h"
#include "Caric.h"
#include "CellGrid.h"
#include "CommandHelp.h"
#include "Controls.h"
#include "Espanso.h"
#include "DialogAccess.h"
#include "IdentifyCommand.h"
#include "KeysWindow.h"
#include "PictureExport.h"
#include "PopulationWindow.h"
#include "ZoomWindowAccess.h"
#include "Legibility.h"
#include "MainWindowAccess.h"
#include "Placement.h"
#include "Salva.h"
#include "Surface.h"
#include "WindowAccessible.h"
#include "X11Window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <bit>


Ondrel::Ondrel()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    installWindowRoles();
    setObjectName(QStringLiteral("Ondrel"));
    setWindowIcon(appIcon());
    setFixedSize(ClientWidth, ClientHeight);
    useSmallFont(this);

    sfondo_ = new Surface(QSize(542, 542), this);
    sfondo_->setObjectName(QStringLiteral("Sfondo"));
    sfondo_->move(0, 0);
    sfondo_->setBackground(lightButtonFace(palette()));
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
    liveCounter_.emplace(cellule_, QStringLiteral("live cells"),
                         QStringLiteral("Cellule (cells): the live cells, counted when a Step or a run begins."));
    generationCounter_.emplace(iterazioni_, QStringLiteral("generations"),
                               QStringLiteral("Iterazioni (iterations): the generations of the last Step or run."));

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
    inbox_ = new PatternInbox(*this);
    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &Ondrel::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &Ondrel::redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &Ondrel::redo);
    // "+" is typed with Shift on most keyboards, and both keys are on the keypad too.
    for (const QKeyCombination slower : {Qt::Key_Minus | Qt::NoModifier, Qt::Key_Minus | Qt::KeypadModifier})
        shortcut(QKeySequence(slower), &Ondrel::slower);
    for (const QKeyCombination faster : {Qt::Key_Plus | Qt::NoModifier, Qt::Key_Plus | Qt::ShiftModifier,
                                         Qt::Key_Plus | Qt::KeypadModifier, Qt::Key_Equal | Qt::NoModifier})
        shortcut(QKeySequence(faster), &Ondrel::faster);
    addMainWindowHelp(this);
    identify_ = new IdentifyCommand(this);
    addShortcut(this, QKeySequence(Qt::Key_I), this, [this] { identifyPattern(); });
    shortcut(QKeySequence(Qt::Key_F1), [this] { keysWindow()->toggle(); });
    shortcut(QKeySequence(Qt::Key_G), [this] { populationWindow()->toggle(); });
    pictures_ = new PictureExport(this);
    const auto colours = [this] { return picture::Colours{sfondo_->background(), universe_.Color()}; };
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             [this, colours] { pictures_->copyPicture(universe_.state().cells, universe_.Orlo(), colours()); });
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_E), this, [this, colours] {
        if (!running_)
            pictures_->exportPicture(universe_.state().cells, universe_.Orlo(), colours());
    });

    startUp();

    if (QScreen *screen = this->screen())
        move(centredTopLeft(size(), screen->availableGeometry()));
    askForNoControlBox(this);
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

bool Ondrel::canLoad() const
{
    return isEnabled() && carica_->isEnabled();
}

bool Ondrel::canSave() const
{
    return isEnabled() && memo_->isEnabled();
}

void Ondrel::patternLoaded()
{
    apply(commands::LoadClicked);
    apply(commands::LoadOkWithFile);
}

void Ondrel::loadFromCommandLine(const QString &path)
{
    inbox_->loadFile(path);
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

void Ondrel::patternFileUsed(const QString &path)
{
    title_.set(WindowTitle::File, QFileInfo(path).fileName());
}

void Ondrel::showCounters(bool details)
{
    liveCounter_->show(universe_.LiveCount());
    generationCounter_->show(universe_.Generations());
    if (!details)
        return;
    liveCounter_->showDetails();
    generationCounter_->showDetails(runRate_);
}

void Ondrel::configClicked()
{
    apply(commands::ConfigClicked);
}

void Ondrel::clearClicked()
{
    apply(commands::ClearClicked);
    universeWillChange();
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

    // The whole run is one step of the history, back to the universe as it
    // was before "Start".
    const universe::Universe::State beforeRun = universe_.state();
    universe_.CountCells();
    population_.begin(universe_.LiveCount());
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
    // At a set pace the event loop goes on turning until the next generation is due.
    QElapsedTimer runTime;
    runTime.start();
    const auto rateSoFar = [&] { return universe_.Generations() / std::max(runTime.nsecsElapsed() * 1e-9, 1e-9); };
    qint64 rateShownAt = 0;
    pacer_.start(pace_.generationsPerSecond());
    running_ = true;
    while (!universe_.StopFlag()) {
        universe_.NextGeneration();
        population_.add(universe_.LiveCount());
        const bool paintCounters = sincePaint.nsecsElapsed() >= paintInterval;
        if (paintCounters)
            sincePaint.restart();
        cellule_->setUpdatesEnabled(paintCounters);
        iterazioni_->setUpdatesEnabled(paintCounters);
        showCounters(paintCounters);
        if (runTime.elapsed() - rateShownAt >= 500) {
            rateShownAt = runTime.elapsed();
            showRunRate(rateSoFar());
        }
        QCoreApplication::processEvents();
        if (!universe_.StopFlag())
            pacer_.waitForNextGeneration();
    }
    running_ = false;
    history_.record(beforeRun);
    showRunRate(rateSoFar());
    showCounters();
    cellule_->setUpdatesEnabled(true);
    iterazioni_->setUpdatesEnabled(true);

    if (closeRequested_)
        exitClicked();
}

void Ondrel::stopClicked()
{
    universe_.SetStopFlag(true);
    pacer_.interrupt();
    apply(commands::StopClicked);
}

void Ondrel::stepClicked()
{
    apply(commands::StepClicked);
    history_.record(universe_.state());  // a step, which the population follows
    universe_.CountCells();
    population_.begin(universe_.LiveCount());
    universe_.NextGeneration();
    population_.add(universe_.LiveCount());
    showCounters();
}

void Ondrel::borderClicked(int index)
{
    universeWillChange();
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
    universeWillChange();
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
    keys_.reset();
    populationWindow_.reset();
}

// A close request from the window system is the "Exit" command; during a run
// the generation in progress is finished and the run loop returns first.
// While a secondary window is shown the main window is disabled, and a close
// request is refused like any other input: the secondary window, with its
// edits, comes to the front instead.
void Ondrel::closeEvent(QCloseEvent *event)
{
    event->ignore();
    for (QWidget *secondary : std::initializer_list<QWidget *>{espanso_.get(), caric_.get(), salva_.get()})
        if (secondary && secondary->isVisible()) {
            secondary->raise();
            secondary->activateWindow();
            return;
        }
    if (running_) {
        closeRequested_ = true;
        universe_.SetStopFlag(true);
        pacer_.interrupt();
        return;
    }
    exitClicked();
}

void Ondrel::undo()
{
    if (isEnabled() && !running_ && history_.undo(universe_)) {
        population_.changed();
        showCounters();
    }
}

void Ondrel::redo()
{
    if (isEnabled() && !running_ && history_.redo(universe_)) {
        population_.changed();
        showCounters();
    }
}

KeysWindow *Ondrel::keysWindow()
{
    if (!keys_)
        keys_ = std::make_unique<KeysWindow>(
            this, std::vector<WindowKeys>{mainWindowKeys(), zoomWindowKeys(), loadDialogKeys(), saveDialogKeys(),
                                          populationWindowKeys()});
    return keys_.get();
}

PopulationWindow *Ondrel::populationWindow()
{
    if (!populationWindow_)
        populationWindow_ = std::make_unique<PopulationWindow>(this, population_, [this] {
            int live = 0;
            for (const auto &words : universe_.state().cells.w)
                for (std::uint64_t word : words)
                    live += std::popcount(word);
            return live;
        });
    return populationWindow_.get();
}

void Ondrel::identifyPattern()
{
    if (!running_ && (sfondo_->isEnabled() || passo_->isEnabled()))
        identify_->start(universe_.state().cells, universe_.Orlo());
}

void Ondrel::slower()
{
    if (pace_.slower())
        paceChanged();
}

void Ondrel::faster()
{
    if (pace_.faster())
        paceChanged();
}

// The title shows a pace that is not the unlimited one; a run going on takes
// the new pace from its next generation.
void Ondrel::paceChanged()
{
    const int rate = pace_.generationsPerSecond();
    title_.set(WindowTitle::Pace, rate == 0 ? QString() : QStringLiteral("%1 generations/s").arg(rate));
    if (running_)
        pacer_.setRate(rate);
}

void Ondrel::showRunRate(double generationsPerSecond)
{
    runRate_ = QStringLiteral("the run went at %1 generations per second")
                   .arg(generationsPerSecond, 0, 'f', generationsPerSecond < 100 ? 1 : 0);
    generationCounter_->showDetails(runRate_);
}
