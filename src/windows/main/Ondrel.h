#pragma once

#include "CommandStates.h"
#include "CounterReadOut.h"
#include "History.h"
#include "MainWindowLink.h"
#include "Pace.h"
#include "PopulationHistory.h"
#include "PatternInbox.h"
#include "RunPacer.h"
#include "WindowTitle.h"
#include "Universe.h"

#include <QWidget>
#include <memory>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Surface;
class Espanso;
class Caric;
class Salva;
class IdentifyCommand;
class KeysWindow;
class PictureExport;
class PopulationWindow;

// The main window: the universe on its drawing surface, the eight commands, the
// two universe options and the four read-outs. It owns the universe and the
// three secondary windows; they reach it only through MainWindowLink.
class Ondrel : public QWidget, public MainWindowLink, private PatternInbox::Host, private universe::MarkerSink {
    Q_OBJECT

public:
    enum { ClientWidth = 547, ClientHeight = 613, Pitch = 3 };

    Ondrel();
    ~Ondrel() override;

    // MainWindowLink: what the other windows and the pattern transfer use.
    int universeBound() const override;
    int Orlo() const override { return universe_.Orlo(); }
    universe::Rgb Color() const override { return universe_.Color(); }
    bool markerVisible(int k) const override;  // marker k = x * 181 + y + 1, 1 to 32761
    void CopiaEspanso(bool flag, int x, int y) override { universe_.CopiaEspanso(flag, x, y); }
    void universeWillChange() override
    {
        history_.record(universe_.state());
        population_.changed();
    }
    int XE() const override { return xe_; }
    int YE() const override { return ye_; }
    QWidget *mainWindow() override { return this; }
    void zoomWindowActivated() override;
    void secondaryWindowClosed(const QWidget *window, Leaving how) override;
    void patternFileUsed(const QString &path) override;

    QColor markerColor(int k) const;

    // A pattern file named on the command line comes in as "Load" and OK bring it.
    void loadFromCommandLine(const QString &path);

    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y): the universe, its mode and both
    // counters go back to before the last step, or forward again. They act
    // while the window takes input and no run is going.
    void undo();
    void redo();
    // "-" and "+": the pace of the run, at any time.
    void slower();
    void faster();
    const universe::Pace &pace() const { return pace_; }
    // I: what the pattern becomes, while the universe takes presses or after a run.
    void identifyPattern();
    IdentifyCommand *identifyCommand() const { return identify_; }
    // F1: the keys of every window.
    KeysWindow *keysWindow();
    // Ctrl+Shift+C and Ctrl+E: a picture of the universe, on the clipboard or in a file.
    PictureExport *pictureExport() const { return pictures_; }
    // G: the live cells of every generation since the last change other than a step.
    PopulationWindow *populationWindow();
    const universe::PopulationHistory &population() const { return population_; }

    Espanso *zoomWindow();  // created, hidden, on first use
    Caric *loadDialog() const { return caric_.get(); }  // null until first shown
    Salva *saveDialog() const { return salva_.get(); }

    const universe::Universe &universe() const { return universe_; }
    Surface *surface() const { return sfondo_; }
    bool isRunning() const { return running_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void configClicked();
    void clearClicked();
    void exitClicked();
    void loadClicked();
    void saveClicked();
    void startClicked();
    void stopClicked();
    void stepClicked();
    void borderClicked(int index);
    void surfacePressed(Qt::MouseButton button, QPointF position);
    void surfaceMoved(QPointF position);

private:
    // PatternInbox::Host: a pattern can come in while "Load" could be clicked
    // and go out while "Save" could.
    QWidget *window() override { return this; }
    UniverseLink &universeLink() override { return *this; }
    bool canLoad() const override;
    bool canSave() const override;
    void patternLoaded() override;

    void startUp();
    void paceChanged();
    void showRunRate(double generationsPerSecond);
    void apply(commands::Event event) { commands::apply(commandWidgets_, event); }
    // The counters' texts; with details, their exact numbers for the tooltip too.
    void showCounters(bool details = true);
    QPoint cellUnder(QPointF position) const;
    void unloadAll();

    // MarkerSink: the universe's markers are squares on the surface.
    void createMarker(int k, int x, int y, universe::Rgb color) override;
    void setMarkerVisible(int k, bool visible) override;
    void setMarkerColor(int k, universe::Rgb color) override;

    universe::Universe universe_{*this};
    Surface *sfondo_;
    int templateShape_;  // Cella(0): hidden, its size is the pitch
    int firstMarkerShape_ = 0;
    QPushButton *start_, *memo_, *cancella_, *esci_, *fine_, *carica_, *configura_, *passo_;
    QRadioButton *bordo_[2];
    QButtonGroup *bordoGroup_;
    QLineEdit *ascissa_, *ordinata_, *cellule_, *iterazioni_;
    commands::Widgets commandWidgets_;
    std::optional<CounterReadOut> liveCounter_;
    std::optional<CounterReadOut> generationCounter_;
    QString runRate_;  // how fast the last run went
    int xe_ = 0;
    int ye_ = 0;
    std::unique_ptr<Espanso> espanso_;
    std::unique_ptr<Caric> caric_;
    std::unique_ptr<Salva> salva_;
    PatternInbox *inbox_;
    IdentifyCommand *identify_;
    std::unique_ptr<KeysWindow> keys_;
    PictureExport *pictures_;
    universe::PopulationHistory population_;
    std::unique_ptr<PopulationWindow> populationWindow_;
    universe::History history_;
    universe::Pace pace_;
    WindowTitle title_{this};
    RunPacer pacer_;
    bool running_ = false;
    bool closeRequested_ = false;
};
