#include "Espanso.h"

#include "ArrowImage.h"
#include "ArrowImageAccessible.h"
#include "ArrowPicture.h"
#include "CellGrid.h"
#include "CommandHelp.h"
#include "Controls.h"
#include "Legibility.h"
#include "PatternDocument.h"
#include "Surface.h"
#include "X11Window.h"
#include "ZoomWindowAccess.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The grid lines are graphics, not text: WCAG asks 3 : 1 of those.
constexpr double GridLineContrast = 3.0;

}  // namespace

Espanso::Espanso(MainWindowLink &main) : SecondaryWindow(main, QStringLiteral("Espansione"))
{
    setObjectName(QStringLiteral("Espanso"));
    resize(ClientWidth, ClientHeight);
    useSmallFont(this);

    surface_ = new Surface(QSize(301, 301), this);
    surface_->setObjectName(QStringLiteral("Sfondo"));
    surface_->move(0, 0);
    surface_->setBackground(lightButtonFace(palette()));

    // Cella(0), then the squares by index, then the seam lines: the surface
    // paints in creation order, and the lines lie on square borders, so they
    // must come last to be seen.
    const QColor face = surface_->background();
    const QColor borderColor = legibleOn(face, palette().color(QPalette::WindowText), GridLineContrast);
    templateShape_ = surface_->addSquare(QRect(144, 144, 13, 13), face, true, borderColor, false);
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            const int square = surface_->addCopy(templateShape_, QPoint(pitchX() * i, pitchY() * j));
            surface_->setShapeVisible(square, true);
        }
    const QColor red(255, 0, 0);
    lineX_ = surface_->addLine(QLine(0, 100, 300, 100), red, false);
    lineY_ = surface_->addLine(QLine(100, 0, 100, 300), red, false);
    // Space toggles the square under the cursor; Return goes on to the window's OK.
    surface_->enableKeyboardCursor({QSize(Side, Side), QSize(pitchX(), pitchY()),
                                   surface_->shapeRect(templateShape_).size()},
                                  QPoint(Centre, Centre), {{Qt::Key_Space, Qt::LeftButton}});
    surface_->setCellDescription([this](QPoint c) {
        return describeCell(universeColumn(c.x()), universeRow(c.y()), square_.cell(c.x(), c.y()));
    });

    QPushButton *flipH = makeButton(this, "FlipH", QStringLiteral("Flip O"), {8, 312, 41, 33});
    QPushButton *flipV = makeButton(this, "FlipV", QStringLiteral("Flip V"), {56, 312, 41, 33});
    QPushButton *copy = makeButton(this, "Copia", QStringLiteral("Copia"), {104, 312, 41, 33});
    QPushButton *paste = makeButton(this, "Incolla", QStringLiteral("Incolla"), {152, 312, 41, 33});

    QGroupBox *coordinatesBox = makeGroup(this, "Coordinate", QStringLiteral("Coordinate"), {220, 328, 81, 41});
    pointerX_ = makeReadOut(coordinatesBox, "Ascissa", {8, 16, 31, 19});
    pointerY_ = makeReadOut(coordinatesBox, "Ordinata", {40, 16, 31, 19});

    const ArrowDirection directions[4] = {ArrowDirection::Up, ArrowDirection::Down,
                                          ArrowDirection::Left, ArrowDirection::Right};
    // The arrows show themselves to assistive technology as buttons.
    installArrowImageAccessibility();
    for (int index = 0; index < 4; ++index) {
        arrows_[index] = new ArrowImage(arrowPicture(directions[index]), this);
        arrows_[index]->setObjectName(QStringLiteral("Freccia%1").arg(index));
        arrows_[index]->setGeometry(12 + 48 * index, 352, 32, 32);
        connect(arrows_[index], &ArrowImage::clicked, this,
                [this, index] { square_.shift(ZoomSquare::Shift(index)); });
        connect(arrows_[index], &ArrowImage::pressed, this, [this, index] { arrowPressed(index); });
        connect(arrows_[index], &ArrowImage::released, this, [this, index] { arrowReleased(index); });
    }

    QPushButton *transpose = makeButton(this, "Ruota", QStringLiteral("Ruota"), {8, 392, 41, 33});
    QPushButton *invert = makeButton(this, "Inverti", QStringLiteral("Inverti"), {56, 392, 41, 33});
    QPushButton *clear = makeButton(this, "Clear", QStringLiteral("Clear"), {152, 392, 41, 33});
    QPushButton *exit = makeButton(this, "Exit", QStringLiteral("Exit"), {216, 392, 41, 33});
    QPushButton *ok = makeButton(this, "OK", QStringLiteral("OK"), {264, 392, 41, 33});

    connect(surface_, &Surface::pressed, this, &Espanso::surfacePressed);
    connect(surface_, &Surface::moved, this, &Espanso::surfaceMoved);
    connect(ok, &QPushButton::clicked, this, &Espanso::okClicked);
    connect(exit, &QPushButton::clicked, this, [this] { exitClicked(); });
    connect(clear, &QPushButton::clicked, this, [this] { square_.clear(); });
    connect(copy, &QPushButton::clicked, this, [this] { square_.copy(); });
    connect(paste, &QPushButton::clicked, this, [this] { square_.paste(); });
    connect(invert, &QPushButton::clicked, this, [this] { square_.invert(); });
    connect(flipH, &QPushButton::clicked, this, [this] { square_.flipH(); });
    connect(flipV, &QPushButton::clicked, this, [this] { square_.flipV(); });
    connect(transpose, &QPushButton::clicked, this, [this] { square_.transpose(); });
    setDefaultButton(ok);
    setOpeningFocus(surface_);
    addZoomWindowHelp(this);
}

int Espanso::pitchX() const
{
    return surface_->shapeRect(templateShape_).width() - 1;
}

int Espanso::pitchY() const
{
    return surface_->shapeRect(templateShape_).height() - 1;
}

// The zoom mapping: zoom cell (12, 12) is (XE, YE), and the square wraps
// around the universe's edges in both universe modes.
int Espanso::universeColumn(int i) const
{
    return (main_.XE() + i - Centre + universe::Side) % universe::Side;
}

int Espanso::universeRow(int j) const
{
    return (main_.YE() + j - Centre + universe::Side) % universe::Side;
}

void Espanso::paintCell(int i, int j, bool live)
{
    surface_->setShapeColor(squareShape(i, j),
                           live ? toQColor(main_.document().universe().Color()) : surface_->background());
}

// The opening runs when the program shows the window, once per showing. The
// window system's own show events (a restore, for instance) and activations
// (coming back from another program) must not throw away the edits.
void Espanso::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isOpening(event))
        opening();
}

void Espanso::opening()
{
    main_.zoomWindowActivated();
    // Under a window manager a move() would place the frame, whose size is
    // not known before the first showing.
    placeClientAreaOn(this, main_.mainWindow());

    placeSeamLine(lineY_, main_.XE(), true);
    placeSeamLine(lineX_, main_.YE(), false);

    // The square shows the universe as the main window does, the red frame
    // of the open universe included.
    const universe::Universe &universe = main_.document().universe();
    square_.fill([&](int i, int j) { return universe.markerShown(universeColumn(i), universeRow(j)); });

    pointerX_->clear();
    pointerY_->clear();
}

// A seam line lies on the border line before the zoom column (or row) that
// shows universe column (or row) 0; it is hidden where the square does not wrap.
void Espanso::placeSeamLine(int line, int centre, bool vertical)
{
    const int bound = universe::Last;
    if (centre >= Centre + 1 && centre <= bound - (Centre + 1)) {
        surface_->setShapeVisible(line, false);
        return;
    }
    const int pitch = vertical ? pitchX() : pitchY();
    const int at = centre < Centre + 1 ? pitch * (Centre - centre) : pitch * (bound + Centre + 1 - centre);
    const QLine old = surface_->line(line);
    surface_->setLine(line, vertical ? QLine(at, old.y1(), at, old.y2()) : QLine(old.x1(), at, old.x2(), at));
    surface_->setShapeVisible(line, true);
}

QPoint Espanso::cellUnder(QPointF position) const
{
    return cellAt(position, QSize(pitchX(), pitchY()));
}

void Espanso::surfaceMoved(QPointF position)
{
    const QPoint cell = cellUnder(position);
    pointerX_->setText(QString::number(universeColumn(cell.x())));
    pointerY_->setText(QString::number(universeRow(cell.y())));
}

// Any button toggles. The closing border line (column or row 25) holds no
// zoom cell, so a press there does nothing.
void Espanso::surfacePressed(Qt::MouseButton, QPointF position)
{
    const QPoint cell = cellUnder(position);
    square_.toggle(cell.x(), cell.y());
}

// The 625 cells go back as one step, even when none of them changed; the
// open universe's frame stays dead.
void Espanso::okClicked()
{
    PatternDocument &document = main_.document();
    universe::Bits cells = document.universe().state().cells;
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            cells.set(universeColumn(i), universeRow(j), square_.cell(i, j));
    document.replaceCells(cells);
    leave();
}

void Espanso::arrowPressed(int index)
{
    arrows_[index]->setBorder(true);
}

void Espanso::arrowReleased(int index)
{
    arrows_[index]->setBorder(false);
}
