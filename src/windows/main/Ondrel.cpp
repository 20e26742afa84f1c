#include "Ondrel.h"

#include "AppIcon.h"
#include "Caric.h"
#include "CommandHelp.h"
#include "Controls.h"
#include "Espanso.h"
#include "FastForward.h"
#include "DialogAccess.h"
#include "IdentifyCommand.h"
#include "KeysWindow.h"
#include "PictureExport.h"
#include "PopulationWindow.h"
#include "ZoomWindowAccess.h"
#include "Legibility.h"
#include "MainWindowAccess.h"
#include "PatternInbox.h"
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
#include <QSignalBlocker>
#include <QShortcut>
#include <algorithm>
#include <bit>

// What the pattern inbox needs of the window: a pattern can come in while
// "Load" could be clicked and go out while "Save" could.
class Ondrel::InboxHost : public PatternInbox::Host {
public:
    explicit InboxHost(Ondrel &window) : window_(window) {}
    QWidget *window() override { return &window_; }
    universe::EditableUniverse &editableUniverse() override { return window_.editable_; }
    bool canLoad() const override { return window_.isEnabled() && window_.load_->isEnabled(); }
    bool canSave() const override { return window_.isEnabled() && window_.save_->isEnabled(); }
    void patternLoaded() override
    {
        window_.apply(commands::LoadClicked);
        window_.apply(commands::LoadOkWithFile);
    }

    void patternFileUsed(const QString &path) override { window_.patternFileUsed(path); }

private:
    Ondrel &window_;
};

// What the universe's tools need of the window: its keys and messages, the
// universe with its history, the clipboard's text, a word for the title.
class Ondrel::ToolsHost : public UniverseTools::Host {
public:
    explicit ToolsHost(Ondrel &window) : window_(window) {}
    QWidget *window() override { return &window_; }
    universe::EditableUniverse &editableUniverse() override { return window_.editable_; }
    void clipboardPatternText(const std::function<void(const QByteArray &)> &then) override
    {
        window_.inbox_->clipboardPatternText(then);
    }
    void toolsChanged() override { window_.paceChanged(); }

private:
    Ondrel &window_;
};

Ondrel::Ondrel()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    installWindowRoles();
    setObjectName(QStringLiteral("Ondrel"));
    setWindowIcon(appIcon());
    setFixedSize(ClientWidth, ClientHeight);
    useSmallFont(this);

    buildSurface();
    buildCommands();
    buildOptions();
    commandWidgets_.control = {start_, stop_, step_, config_, clear_, save_, load_, exit_,
                               border_[0], surface_, this};
    commandWidgets_.secondOption = border_[1];
    apply(commands::StartUp);
    buildReadOuts();
    connectCommands();
    addShortcuts();
    addMainWindowHelp(this);

    startUp();
    centreOnItsScreen(this);
    askForNoControlBox(this);
}

void Ondrel::buildSurface()
{
    surface_ = new Surface(QSize(542, 542), this);
    surface_->setObjectName(QStringLiteral("Sfondo"));
    surface_->move(0, 0);
    surface_->setBackground(lightButtonFace(palette()));
    view_.attach(surface_, universe_);
    // The keys press the cell under the cursor as the buttons do: Space is the
    // left button, Return and the Menu key the right.
    const QSize pitch(UniverseView::Pitch, UniverseView::Pitch);
    surface_->enableKeyboardCursor({QSize(universe::Side, universe::Side), pitch, pitch}, QPoint(90, 90),
                                  {{Qt::Key_Space, Qt::LeftButton},
                                   {Qt::Key_Return, Qt::RightButton},
                                   {Qt::Key_Enter, Qt::RightButton},
                                   {Qt::Key_Menu, Qt::RightButton}});
    surface_->setCellDescription(
        [this](QPoint c) { return describeCell(c.x(), c.y(), universe_.Grid(c.x(), c.y())); });
}

void Ondrel::buildCommands()
{
    start_ = makeButton(this, "Start", QStringLiteral("Start"), {0, 552, 41, 25});
    save_ = makeButton(this, "Memo", QStringLiteral("Save"), {48, 552, 41, 25});
    clear_ = makeButton(this, "Cancella", QStringLiteral("Clear"), {96, 552, 41, 25});
    exit_ = makeButton(this, "Esci", QStringLiteral("Exit"), {144, 552, 41, 25});
    stop_ = makeButton(this, "Fine", QStringLiteral("Stop"), {0, 584, 41, 25});
    load_ = makeButton(this, "Carica", QStringLiteral("Load"), {48, 584, 41, 25});
    config_ = makeButton(this, "Configura", QStringLiteral("Config"), {96, 584, 41, 25});
    step_ = makeButton(this, "Passo", QStringLiteral("Step"), {144, 584, 41, 25});
}

void Ondrel::buildOptions()
{
    QGroupBox *universeBox = makeGroup(this, "Frame1", QStringLiteral("Universo"), {192, 560, 121, 41});
    border_[0] = new QRadioButton(QStringLiteral("Ciclico"), universeBox);
    border_[0]->setObjectName(QStringLiteral("Bordo0"));
    border_[0]->setGeometry(8, 16, 57, 17);
    border_[0]->setChecked(true);
    border_[1] = new QRadioButton(QStringLiteral("Aperto"), universeBox);
    border_[1]->setObjectName(QStringLiteral("Bordo1"));
    border_[1]->setGeometry(64, 16, 53, 17);
    // The option captions only just fit their fixed width beside the indicator.
    QFont optionFont = font();
    optionFont.setPixelSize(10);
    for (QRadioButton *option : border_)
        option->setFont(optionFont);
    borderGroup_ = new QButtonGroup(this);
    borderGroup_->addButton(border_[0], 0);
    borderGroup_->addButton(border_[1], 1);
}

void Ondrel::buildReadOuts()
{
    QGroupBox *coordinatesBox = makeGroup(this, "Coordinate", QStringLiteral("Coordinate"), {320, 560, 89, 41});
    pointerX_ = makeReadOut(coordinatesBox, "Ascissa", {8, 16, 33, 19}, QString());
    pointerY_ = makeReadOut(coordinatesBox, "Ordinata", {48, 16, 33, 19}, QString());
    QGroupBox *liveCountBox = makeGroup(this, "Frame2", QStringLiteral("Cellule"), {416, 560, 57, 41});
    QLineEdit *cellule = makeReadOut(liveCountBox, "Cellule", {8, 16, 41, 19}, QStringLiteral("0"));
    QGroupBox *generationsBox = makeGroup(this, "Frame0", QStringLiteral("Iterazioni"), {480, 560, 65, 41});
    QLineEdit *iterazioni = makeReadOut(generationsBox, "Iterazioni", {8, 16, 49, 19}, QStringLiteral("0"));
    liveCounter_.emplace(cellule, CounterReadOut::Unit{QStringLiteral("live cell"), QStringLiteral("live cells")},
                         QStringLiteral("Cellule (cells): the live cells, counted when a Step or a run begins."));
    generationCounter_.emplace(iterazioni,
                               CounterReadOut::Unit{QStringLiteral("generation"), QStringLiteral("generations")},
                               QStringLiteral("Iterazioni (iterations): the generations of the last Step or run."));
}

void Ondrel::connectCommands()
{
    connect(config_, &QPushButton::clicked, this, &Ondrel::configClicked);
    connect(clear_, &QPushButton::clicked, this, &Ondrel::clearClicked);
    connect(exit_, &QPushButton::clicked, this, &Ondrel::exitClicked);
    connect(load_, &QPushButton::clicked, this, &Ondrel::loadClicked);
    connect(save_, &QPushButton::clicked, this, &Ondrel::saveClicked);
    connect(start_, &QPushButton::clicked, this, &Ondrel::startClicked);
    connect(stop_, &QPushButton::clicked, this, &Ondrel::stopClicked);
    connect(step_, &QPushButton::clicked, this, &Ondrel::stepClicked);
    // Only a change of the selected option switches the universe: clicking the
    // option already selected must not kill the frame cells again.
    connect(borderGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            borderClicked(id);
    });
    connect(surface_, &Surface::pressed, this, &Ondrel::surfacePressed);
    connect(surface_, &Surface::moved, this, &Ondrel::surfaceMoved);
    connect(&run_, &RunLoop::countersChanged, this, &Ondrel::runCountersChanged);
    connect(&run_, &RunLoop::rateChanged, this, [this] { generationCounter_->showDetails(run_.rateText()); });
}

// Ctrl+V, Ctrl+C and the drops come with the pattern inbox.
void Ondrel::addShortcuts()
{
    inboxHost_ = std::make_unique<InboxHost>(*this);
    inbox_ = std::make_unique<PatternInbox>(*inboxHost_);
    toolsHost_ = std::make_unique<ToolsHost>(*this);
    tools_ = std::make_unique<UniverseTools>(*toolsHost_, *surface_, universe_, UniverseView::Pitch);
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
    identify_ = new IdentifyCommand(this);
    addShortcut(this, QKeySequence(Qt::Key_I), this, [this] { identifyPattern(); });
    shortcut(QKeySequence(Qt::Key_F1), [this] { keysWindow()->toggle(); });
    shortcut(QKeySequence(Qt::Key_G), [this] { populationWindow()->toggle(); });
    pictures_ = new PictureExport(this);
    const auto colours = [this] { return picture::Colours{surface_->background(), universe_.Color()}; };
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             [this, colours] { pictures_->copyPicture(universe_.state().cells, universe_.Orlo(), colours()); });
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_E), this, [this, colours] {
        if (!run_.isRunning())
            pictures_->exportPicture(universe_.state().cells, universe_.Orlo(), colours());
    });
}

Ondrel::~Ondrel() = default;

void Ondrel::startUp()
{
    // Every change but a Step or a run starts the population's record anew.
    editable_.setChangeListener([this] { population_.changed(); });
    universe_.setGenerationObserver([this](std::int64_t generations, int live) {
        population_.add(live);
        if (generationObserver_)
            generationObserver_(generations, live);
    });
    universe_.InitUniverse();
    generationCounter_->box()->setText(QStringLiteral("0"));
    zoomWindow()->setTag(QStringLiteral("180"));
}

Espanso *Ondrel::zoomWindow()
{
    if (!zoomWindow_)
        zoomWindow_ = std::make_unique<Espanso>(*this);
    return zoomWindow_.get();
}

void Ondrel::loadFromCommandLine(const QString &path)
{
    inbox_->loadFile(path);
}

void Ondrel::restoreSession(const universe::Universe::State &state)
{
    editable_.willChange();
    universe_.restore(state);
    inboxHost_->patternLoaded();
    showRestored();
}

void Ondrel::endSoon()
{
    if (run_.isRunning())
        run_.requestClose();
    else
        exitClicked();
}

void Ondrel::zoomWindowActivated()
{
    apply(commands::ZoomActivated);
}

void Ondrel::secondaryWindowClosed(const QWidget *window, Leaving how)
{
    if (window == zoomWindow_.get())
        apply(commands::ZoomClosed);
    else if (window == loadDialog_.get())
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
    liveCounter_->show(universe_.liveCount());
    generationCounter_->show(universe_.generations());
    if (!details)
        return;
    liveCounter_->showDetails();
    generationCounter_->showDetails(run_.rateText());
}

void Ondrel::configClicked()
{
    apply(commands::ConfigClicked);
}

void Ondrel::clearClicked()
{
    apply(commands::ClearClicked);
    editable_.willChange();
    universe_.ClearInterior();
}

void Ondrel::loadClicked()
{
    apply(commands::LoadClicked);
    if (!loadDialog_)
        loadDialog_ = std::make_unique<Caric>(*this);
    loadDialog_->show();
}

void Ondrel::saveClicked()
{
    apply(commands::SaveClicked);
    if (!saveDialog_)
        saveDialog_ = std::make_unique<Salva>(*this);
    saveDialog_->show();
}

// The whole run is one step of the history, back to the universe as it was
// before "Start".
void Ondrel::startClicked()
{
    apply(commands::StartClicked);
    pointerX_->clear();
    pointerY_->clear();
    const universe::Universe::State beforeRun = universe_.state();
    // The run counts the cells as it begins; the population starts from that count.
    universe_.CountCells();
    population_.begin(universe_.liveCount());
    const bool closeRequested = run_.run();
    history_.record(beforeRun);
    if (closeRequested)
        exitClicked();
}

// During a run the counters' pixels follow only when the run says so.
void Ondrel::runCountersChanged(bool paint)
{
    liveCounter_->box()->setUpdatesEnabled(paint);
    generationCounter_->box()->setUpdatesEnabled(paint);
    showCounters(paint);
}

void Ondrel::stopClicked()
{
    run_.stop();
    apply(commands::StopClicked);
}

void Ondrel::stepClicked()
{
    apply(commands::StepClicked);
    history_.record(universe_.state());  // a step, which the population follows
    universe_.CountCells();
    population_.begin(universe_.liveCount());
    universe_.NextGeneration();
    showCounters();
}

void Ondrel::borderClicked(int index)
{
    editable_.willChange();
    universe_.SetBorderMode(index);
}

void Ondrel::surfacePressed(Qt::MouseButton button, QPointF position)
{
    const QPoint cell = view_.cellUnder(position);
    if (!universe::inUniverse(cell.x(), cell.y()) || tools_->pressed(button, cell))
        return;
    if (button != Qt::LeftButton) {
        xe_ = cell.x();
        ye_ = cell.y();
        zoomWindow()->show();
        return;
    }
    editable_.willChange();
    universe_.toggleCell(cell.x(), cell.y());
}

void Ondrel::surfaceMoved(QPointF position)
{
    const QPoint cell = view_.cellUnder(position);
    pointerX_->setText(QString::number(cell.x()));
    pointerY_->setText(QString::number(cell.y()));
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
    loadDialog_.reset();
    saveDialog_.reset();
    zoomWindow_.reset();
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
    for (QWidget *secondary : std::initializer_list<QWidget *>{zoomWindow_.get(), loadDialog_.get(), saveDialog_.get()})
        if (secondary && secondary->isVisible()) {
            secondary->raise();
            secondary->activateWindow();
            return;
        }
    if (run_.isRunning()) {
        run_.requestClose();
        return;
    }
    exitClicked();
}

void Ondrel::undo()
{
    if (isEnabled() && !run_.isRunning() && history_.undo(universe_)) {
        population_.changed();
        showRestored();
    }
}

void Ondrel::redo()
{
    if (isEnabled() && !run_.isRunning() && history_.redo(universe_)) {
        population_.changed();
        showRestored();
    }
}

// A universe brought back shows its mode in the options too, without the
// option's click, which would kill the frame cells once more.
void Ondrel::showRestored()
{
    const QSignalBlocker quiet(borderGroup_);
    border_[universe_.Orlo() != 0 ? 1 : 0]->setChecked(true);
    showCounters();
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
    if (!run_.isRunning() && (surface_->isEnabled() || step_->isEnabled()))
        identify_->start(universe_.state().cells, universe_.Orlo());
}

void Ondrel::slower()
{
    if (run_.slower())
        paceChanged();
}

void Ondrel::faster()
{
    if (run_.faster())
        paceChanged();
}

// The title shows the paste or selection going on and a pace that is not the
// unlimited one.
void Ondrel::paceChanged()
{
    const int rate = run_.pace().generationsPerSecond();
    title_.set(WindowTitle::Pace, run_.pace().fastForward() ? QStringLiteral("fast forward")
                                  : rate == 0                ? QString()
                                                             : QStringLiteral("%1 generations/s").arg(rate));
    title_.set(WindowTitle::Mode, tools_->title());
}
