#include "Espanso.h"

#include "ArrowImage.h"
#include "ArrowPicture.h"
#include "Controls.h"
#include "Surface.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cmath>


Espanso::Espanso(MainWindowLink &main) : SecondaryWindow(main, QStringLiteral("Espansione"))
{
    setObjectName(QStringLiteral("Espanso"));
    resize(ClientWidth, ClientHeight);
    useSmallFont(this);

    sfondo_ = new Surface(QSize(301, 301), this);
    sfondo_->setObjectName(QStringLiteral("Sfondo"));
    sfondo_->move(0, 0);
    sfondo_->setBackground(palette().color(QPalette::Button));

    // Cella(0), then the squares by index, then the seam lines: the surface
    // paints in creation order, and the lines lie on square borders, so they
    // must come last to be seen.
    const QColor face = sfondo_->background();
    const QColor borderColor = palette().color(QPalette::WindowText);
    templateShape_ = sfondo_->addSquare(QRect(144, 144, 13, 13), face, true, borderColor, false);
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            const int square = sfondo_->addCopy(templateShape_, QPoint(pitchX() * i, pitchY() * j));
            sfondo_->setShapeVisible(square, true);
            ZoomGrid[i][j] = false;
            CopyBuffer[i][j] = 0;
        }
    const QColor red(255, 0, 0);
    lineX_ = sfondo_->addLine(QLine(0, 100, 300, 100), red, false);
    lineY_ = sfondo_->addLine(QLine(100, 0, 100, 300), red, false);

    QPushButton *flipH = makeButton(this, "FlipH", QStringLiteral("Flip O"), {8, 312, 41, 33});
    QPushButton *flipV = makeButton(this, "FlipV", QStringLiteral("Flip V"), {56, 312, 41, 33});
    QPushButton *copia = makeButton(this, "Copia", QStringLiteral("Copia"), {104, 312, 41, 33});
    QPushButton *incolla = makeButton(this, "Incolla", QStringLiteral("Incolla"), {152, 312, 41, 33});

    QGroupBox *coordinate = makeGroup(this, "Coordinate", QStringLiteral("Coordinate"), {220, 328, 81, 41});
    ascissa_ = makeReadOut(coordinate, "Ascissa", {8, 16, 31, 19});
    ordinata_ = makeReadOut(coordinate, "Ordinata", {40, 16, 31, 19});

    const ArrowDirection directions[4] = {ArrowDirection::Up, ArrowDirection::Down,
                                          ArrowDirection::Left, ArrowDirection::Right};
    for (int index = 0; index < 4; ++index) {
        freccia_[index] = new ArrowImage(arrowPicture(directions[index]), this);
        freccia_[index]->setObjectName(QStringLiteral("Freccia%1").arg(index));
        freccia_[index]->setGeometry(12 + 48 * index, 352, 32, 32);
        connect(freccia_[index], &ArrowImage::clicked, this, [this, index] { frecciaClicked(index); });
        connect(freccia_[index], &ArrowImage::pressed, this, [this, index] { frecciaPressed(index); });
        connect(freccia_[index], &ArrowImage::released, this, [this, index] { frecciaReleased(index); });
    }

    QPushButton *ruota = makeButton(this, "Ruota", QStringLiteral("Ruota"), {8, 392, 41, 33});
    QPushButton *inverti = makeButton(this, "Inverti", QStringLiteral("Inverti"), {56, 392, 41, 33});
    QPushButton *clear = makeButton(this, "Clear", QStringLiteral("Clear"), {152, 392, 41, 33});
    QPushButton *exit = makeButton(this, "Exit", QStringLiteral("Exit"), {216, 392, 41, 33});
    QPushButton *ok = makeButton(this, "OK", QStringLiteral("OK"), {264, 392, 41, 33});

    connect(sfondo_, &Surface::pressed, this, &Espanso::surfacePressed);
    connect(sfondo_, &Surface::moved, this, &Espanso::surfaceMoved);
    connect(ok, &QPushButton::clicked, this, &Espanso::okClicked);
    connect(exit, &QPushButton::clicked, this, [this] { exitClicked(); });
    connect(clear, &QPushButton::clicked, this, &Espanso::clearClicked);
    connect(copia, &QPushButton::clicked, this, &Espanso::copiaClicked);
    connect(incolla, &QPushButton::clicked, this, &Espanso::incollaClicked);
    connect(inverti, &QPushButton::clicked, this, &Espanso::invertiClicked);
    connect(flipH, &QPushButton::clicked, this, &Espanso::flipHClicked);
    connect(flipV, &QPushButton::clicked, this, &Espanso::flipVClicked);
    connect(ruota, &QPushButton::clicked, this, &Espanso::ruotaClicked);
}

int Espanso::pitchX() const
{
    return sfondo_->shapeRect(templateShape_).width() - 1;
}

int Espanso::pitchY() const
{
    return sfondo_->shapeRect(templateShape_).height() - 1;
}

// The zoom mapping: zoom cell (12, 12) is (XE, YE), and the square wraps
// around the universe's edges in both universe modes.
int Espanso::universeColumn(int i, int side) const
{
    return (main_.XE() + i - Centre + side) % side;
}

int Espanso::universeRow(int j, int side) const
{
    return (main_.YE() + j - Centre + side) % side;
}

void Espanso::setCell(int i, int j, bool live)
{
    ZoomGrid[i][j] = live;
    sfondo_->setShapeColor(squareShape(i, j),
                           live ? toQColor(main_.Color()) : sfondo_->background());
}

// The opening runs when the program shows the window, once per showing. The
// window system's own show events (a restore, for instance) and activations
// (coming back from another program) must not throw away the edits.
void Espanso::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        opening();
}

void Espanso::opening()
{
    main_.zoomWindowActivated();
    move(main_.mainWindow()->pos());

    const int a = bound();
    const int side = a + 1;
    placeSeamLine(lineY_, main_.XE(), a, true);
    placeSeamLine(lineX_, main_.YE(), a, false);

    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            const int ux = universeColumn(i, side);
            const int uy = universeRow(j, side);
            setCell(i, j, main_.markerVisible(ux * side + uy + 1));
        }

    ascissa_->clear();
    ordinata_->clear();
}

// A seam line lies on the border line before the zoom column (or row) that
// shows universe column (or row) 0; it is hidden where the square does not wrap.
void Espanso::placeSeamLine(int line, int centre, int bound, bool vertical)
{
    if (centre >= Centre + 1 && centre <= bound - (Centre + 1)) {
        sfondo_->setShapeVisible(line, false);
        return;
    }
    const int pitch = vertical ? pitchX() : pitchY();
    const int at = centre < Centre + 1 ? pitch * (Centre - centre) : pitch * (bound + Centre + 1 - centre);
    const QLine old = sfondo_->line(line);
    sfondo_->setLine(line, vertical ? QLine(at, old.y1(), at, old.y2()) : QLine(old.x1(), at, old.x2(), at));
    sfondo_->setShapeVisible(line, true);
}

void Espanso::surfaceMoved(QPointF position)
{
    const int side = bound() + 1;
    const int c = int(std::floor(position.x() / pitchX()));
    const int r = int(std::floor(position.y() / pitchY()));
    ascissa_->setText(QString::number(universeColumn(c, side)));
    ordinata_->setText(QString::number(universeRow(r, side)));
}

// Any button toggles. The closing border line (column or row 25) holds no
// zoom cell, so a press there does nothing.
void Espanso::surfacePressed(Qt::MouseButton, QPointF position)
{
    const int c = int(std::floor(position.x() / pitchX()));
    const int r = int(std::floor(position.y() / pitchY()));
    if (c < 0 || c >= Side || r < 0 || r >= Side)
        return;
    setCell(c, r, !ZoomGrid[c][r]);
}

void Espanso::okClicked()
{
    const int side = bound() + 1;
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            main_.CopiaEspanso(ZoomGrid[i][j], std::int16_t(universeColumn(i, side)),
                               std::int16_t(universeRow(j, side)));
    leave();
}

void Espanso::clearClicked()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, false);
}

void Espanso::copyToBuffer()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            CopyBuffer[i][j] = ZoomGrid[i][j] ? -1 : 0;
}

void Espanso::copiaClicked()
{
    copyToBuffer();
}

void Espanso::incollaClicked()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[i][j] != 0);
}

void Espanso::invertiClicked()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, !ZoomGrid[i][j]);
}

// The flips and the transposition work from a copy in CopyBuffer, which
// therefore holds the square as it was before them.
void Espanso::flipHClicked()
{
    copyToBuffer();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[Side - 1 - i][j] != 0);
}

void Espanso::flipVClicked()
{
    copyToBuffer();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[i][Side - 1 - j] != 0);
}

void Espanso::ruotaClicked()
{
    copyToBuffer();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[j][i] != 0);
}

// A shift by one cell within the square: the line pushed over the edge is lost
// and the one coming in is dead. Each loop reads a cell before overwriting it.
void Espanso::frecciaClicked(int index)
{
    const int last = Side - 1;
    switch (index) {
    case 0:  // up
        for (int i = 0; i <= last; ++i) {
            for (int j = 0; j < last; ++j)
                setCell(i, j, ZoomGrid[i][j + 1]);
            setCell(i, last, false);
        }
        break;
    case 1:  // down
        for (int i = 0; i <= last; ++i) {
            for (int j = last; j >= 1; --j)
                setCell(i, j, ZoomGrid[i][j - 1]);
            setCell(i, 0, false);
        }
        break;
    case 2:  // left
        for (int j = 0; j <= last; ++j) {
            for (int i = 0; i < last; ++i)
                setCell(i, j, ZoomGrid[i + 1][j]);
            setCell(last, j, false);
        }
        break;
    case 3:  // right
        for (int j = 0; j <= last; ++j) {
            for (int i = last; i >= 1; --i)
                setCell(i, j, ZoomGrid[i - 1][j]);
            setCell(0, j, false);
        }
        break;
    }
}

void Espanso::frecciaPressed(int index)
{
    freccia_[index]->setBorder(true);
}

void Espanso::frecciaReleased(int index)
{
    freccia_[index]->setBorder(false);
}
