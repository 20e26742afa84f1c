#pragma once

#include "engine/Universe.h"

#include <QWidget>
#include <cstdint>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Surface;
class Espanso;
class Caric;
class Salva;

// The main window: the universe on its drawing surface, the eight commands, the
// two universe options and the four read-outs. It owns the universe; the zoom
// window and the pattern dialogs reach it through the public members below and
// through the visibility of its markers.
class Ondrel : public QWidget, private universe::MarkerSink {
    Q_OBJECT

public:
    enum { ClientWidth = 547, ClientHeight = 613, Pitch = 3 };

    Ondrel();
    ~Ondrel() override;

    // What the other windows use of the universe.
    int Orlo() const { return universe_.Orlo(); }
    universe::Rgb Color() const { return universe_.Color(); }
    int XE = 0;
    std::int16_t YE = 0;
    void CopiaEspanso(bool flag, int x, int y) { universe_.CopiaEspanso(flag, x, y); }
    bool markerVisible(int k) const;  // marker k = x * 181 + y + 1, 1 to 32761
    QColor markerColor(int k) const;

    // The universe bound as the zoom window publishes it ("180").
    int universeBound() const;

    // The load dialog's OK with a file chosen enables "Start" again.
    void enableStart();

    Espanso *zoomWindow();  // created, hidden, on first use
    Caric *loadDialog() const { return caric_; }  // null until first shown
    Salva *saveDialog() const { return salva_; }

    const universe::Universe &universe() const { return universe_; }
    Surface *surface() const { return sfondo_; }
    bool isRunning() const { return running_; }

    static QColor toQColor(universe::Rgb rgb);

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
    void startUp();
    void showCounters();
    void setOptionsEnabled(bool enabled);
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
    Espanso *espanso_ = nullptr;
    Caric *caric_ = nullptr;
    Salva *salva_ = nullptr;
    bool running_ = false;
    bool closeRequested_ = false;
};
