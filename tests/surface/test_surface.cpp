// The drawing surface on its own: shapes in, and out the pixels it shows and
// the one rectangle it asks to repaint after a turn of the event loop.
#include "CellGrid.h"
#include "Surface.h"

#include <QCoreApplication>
#include <QList>
#include <QPaintEvent>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A pixel of the drawing area and the colour it must have.
struct Pixel {
    QPoint at;
    QColor color;
};
using Pixels = QList<Pixel>;

const QColor Background(200, 200, 200);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);
const QColor Magenta(255, 0, 255);
const QColor Cyan(0, 255, 255);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// A 40 x 40 surface with a few shapes, made before the surface is first
// shown. In creation order: a bordered red square A, a green square B over
// A's lower right, a blue line across y = 30, a hidden yellow square C, and a
// magenta square D over the line's left end.
struct Scene {
    std::unique_ptr<Surface> surface = std::make_unique<Surface>(QSize(40, 40));
    int a, b, line, c, d;

    Scene()
    {
        Surface &s = *surface;
        s.setBackground(Background);
        a = s.addSquare(QRect(4, 4, 10, 10), Red, true, Black, true);
        b = s.addSquare(QRect(10, 10, 10, 10), Green, false, Black, true);
        line = s.addLine(QLine(0, 30, 39, 30), Blue, true);
        c = s.addSquare(QRect(25, 2, 8, 8), Yellow, false, Black, false);
        d = s.addSquare(QRect(2, 26, 8, 8), Magenta, false, Black, true);
    }
};

using Change = std::function<void(Surface &, const Scene &)>;

// Keeps the rectangle of every paint event the surface receives.
class PaintLog : public QObject {
public:
    QList<QRect> rects;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent *>(event)->rect();
        return false;
    }
};

// A few turns of the event loop: the surface's flush is one turn, the repaint
// it asks for the next. Everything involved is a posted event, so no waiting.
void runEventLoop()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

}  // namespace

Q_DECLARE_METATYPE(Pixels)
Q_DECLARE_METATYPE(Change)

class TestSurface : public QObject {
    Q_OBJECT

private slots:
    void changes_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Pixels>("pixels");
        QTest::addColumn<QRect>("dirty");  // in the drawing area; empty: no repaint

        QTest::newRow("as built, creation order")
            << Change([](Surface &, const Scene &) {})
            << Pixels{{{0, 0}, Background}, {{4, 4}, Black},  {{13, 4}, Black},     {{5, 5}, Red},
                      {{12, 12}, Green},    {{19, 19}, Green}, {{20, 20}, Background}, {{20, 30}, Blue},
                      {{5, 30}, Magenta},   {{28, 5}, Background}}
            << QRect();
        QTest::newRow("hide the upper square")
            << Change([](Surface &s, const Scene &n) { s.setShapeVisible(n.b, false); })
            << Pixels{{{12, 12}, Red}, {{13, 13}, Black}, {{16, 16}, Background}} << QRect(10, 10, 10, 10);
        QTest::newRow("show a hidden square")
            << Change([](Surface &s, const Scene &n) { s.setShapeVisible(n.c, true); })
            << Pixels{{{25, 2}, Yellow}, {{32, 9}, Yellow}, {{33, 10}, Background}} << QRect(25, 2, 8, 8);
        QTest::newRow("recolour the lower square")
            << Change([](Surface &s, const Scene &n) { s.setShapeColor(n.a, Cyan); })
            << Pixels{{{5, 5}, Cyan}, {{4, 4}, Black}, {{12, 12}, Green}} << QRect(4, 4, 10, 10);
        QTest::newRow("recolour a hidden square")
            << Change([](Surface &s, const Scene &n) { s.setShapeColor(n.c, Cyan); })
            << Pixels{{{28, 5}, Background}} << QRect();
        QTest::newRow("the same colour again")
            << Change([](Surface &s, const Scene &n) { s.setShapeColor(n.a, Red); })
            << Pixels{{{5, 5}, Red}} << QRect();
        QTest::newRow("move the line")
            << Change([](Surface &s, const Scene &n) { s.setLine(n.line, QLine(0, 35, 39, 35)); })
            << Pixels{{{20, 30}, Background}, {{20, 35}, Blue}, {{5, 30}, Magenta}, {{5, 35}, Blue}}
            << QRect(0, 30, 40, 6);
        QTest::newRow("recolour the line")
            << Change([](Surface &s, const Scene &n) { s.setShapeColor(n.line, Black); })
            << Pixels{{{20, 30}, Black}, {{5, 30}, Magenta}} << QRect(0, 30, 40, 1);
        // Shapes added once the surface has been painted must join the index
        // that finds the shapes of a repainted rectangle.
        QTest::newRow("a copy after the first repaint")
            << Change([](Surface &s, const Scene &n) { s.addCopy(n.a, QPoint(25, 18)); })
            << Pixels{{{25, 18}, Black}, {{27, 20}, Red}, {{34, 27}, Black}, {{35, 27}, Background}}
            << QRect(25, 18, 10, 10);
        QTest::newRow("a copy of a hidden square")
            << Change([](Surface &s, const Scene &n) { s.addCopy(n.c, QPoint(30, 14)); })
            << Pixels{{{32, 16}, Background}} << QRect();
        QTest::newRow("a square added over others")
            << Change([](Surface &s, const Scene &) { s.addSquare(QRect(8, 8, 4, 4), White, false, Black, true); })
            << Pixels{{{8, 8}, White}, {{11, 11}, White}, {{12, 12}, Green}, {{7, 7}, Red}} << QRect(8, 8, 4, 4);
        QTest::newRow("a line added over others")
            << Change([](Surface &s, const Scene &) { s.addLine(QLine(22, 0, 22, 39), Black, true); })
            << Pixels{{{22, 5}, Black}, {{22, 30}, Black}, {{23, 30}, Blue}} << QRect(22, 0, 1, 40);
        QTest::newRow("two changes in one turn")
            << Change([](Surface &s, const Scene &n) {
                   s.setShapeVisible(n.b, false);
                   s.setShapeVisible(n.c, true);
               })
            << Pixels{{{12, 12}, Red}, {{28, 5}, Yellow}} << QRect(10, 2, 23, 18);
        QTest::newRow("a new background")
            << Change([](Surface &s, const Scene &) { s.setBackground(White); })
            << Pixels{{{0, 0}, White}, {{5, 5}, Red}, {{20, 30}, Blue}} << QRect(0, 0, 40, 40);
        QTest::newRow("a square partly off the area")
            << Change([](Surface &s, const Scene &) { s.addSquare(QRect(35, 35, 10, 10), Red, false, Black, true); })
            << Pixels{{{35, 35}, Red}, {{39, 39}, Red}} << QRect(35, 35, 5, 5);
    }
    void changes()
    {
        QFETCH(Change, change);
        QFETCH(Pixels, pixels);
        QFETCH(QRect, dirty);

        Scene scene;
        Surface &surface = *scene.surface;
        PaintLog log;
        surface.installEventFilter(&log);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        runEventLoop();
        log.rects.clear();

        change(surface, scene);
        runEventLoop();

        // One repaint of exactly the pixels that changed, or none.
        const QPoint border(Surface::BorderWidth, Surface::BorderWidth);
        QCOMPARE(log.rects, dirty.isEmpty() ? QList<QRect>{} : QList<QRect>{dirty.translated(border)});

        // What the window shows, and then the picture with nothing pending.
        const QImage screen = surface.grab().toImage();
        const QImage picture = surface.picture();
        for (const Pixel &p : pixels) {
            QVERIFY2(screen.pixelColor(p.at + border) == p.color,
                     qPrintable(QStringLiteral("screen at %1, %2").arg(p.at.x()).arg(p.at.y())));
            QVERIFY2(picture.pixelColor(p.at) == p.color,
                     qPrintable(QStringLiteral("picture at %1, %2").arg(p.at.x()).arg(p.at.y())));
        }
    }

    // A surface that is hidden keeps its changes and shows them when it is
    // shown again, even though the turn it asked for passed while it was hidden.
    void changesWhileHiddenShowOnShow()
    {
        Scene scene;
        Surface &surface = *scene.surface;
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        runEventLoop();
        surface.hide();

        surface.setShapeColor(scene.a, Cyan);
        runEventLoop();
        surface.setShapeVisible(scene.c, true);
        runEventLoop();
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        runEventLoop();

        const QImage screen = surface.grab().toImage();
        const QPoint border(Surface::BorderWidth, Surface::BorderWidth);
        QCOMPARE(screen.pixelColor(QPoint(5, 5) + border), Cyan);
        QCOMPARE(screen.pixelColor(QPoint(28, 5) + border), Yellow);
    }

    // The cell under a position: whole pitches, rounded down, also left of
    // and above the first cell.
    void cellAtPosition_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSize>("pitch");
        QTest::addColumn<QPoint>("cell");

        QTest::newRow("origin") << QPointF(0, 0) << QSize(12, 12) << QPoint(0, 0);
        QTest::newRow("last pixel of the first cell") << QPointF(11.99, 11.5) << QSize(12, 12) << QPoint(0, 0);
        QTest::newRow("first pixel of the second") << QPointF(12, 12) << QSize(12, 12) << QPoint(1, 1);
        QTest::newRow("the closing border line") << QPointF(300, 300) << QSize(12, 12) << QPoint(25, 25);
        QTest::newRow("left of and above the first cell")
            << QPointF(-0.5, -11.5) << QSize(12, 12) << QPoint(-1, -1);
        QTest::newRow("a pitch before the first cell") << QPointF(-12, -12.5) << QSize(12, 12) << QPoint(-1, -2);
        QTest::newRow("the main window's last cell") << QPointF(541.9, 540) << QSize(3, 3) << QPoint(180, 180);
        QTest::newRow("a pitch of its own per axis") << QPointF(7, 25) << QSize(3, 12) << QPoint(2, 2);
    }
    void cellAtPosition()
    {
        QFETCH(QPointF, position);
        QFETCH(QSize, pitch);
        QFETCH(QPoint, cell);
        QCOMPARE(cellAt(position, pitch), cell);
    }
};

QTEST_MAIN(TestSurface)
#include "test_surface.moc"
