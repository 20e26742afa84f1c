// At every scale factor, a press on a screen pixel that shows a cell toggles
// that cell: the program on Xvfb at QT_SCALE_FACTOR s, real X presses on each
// screen pixel along a diagonal across a few cells, and after each press the
// pixel pressed must show the live colour, in a cell drawn as one solid block.
// At fractional factors a cell is 3.75 or 5.25 screen pixels wide, so where one
// cell ends and the next begins depends on how the drawing and the hit test
// each round.
//
// ONDREL_E2E_PROGRAM names the program. Each row runs on a screen of its own
// when CTest names the row (e2e_scale_table pressToggles:1.25).

#include "Layout.h"
#include "ProgramOnX.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QtTest>

#include <cmath>

namespace {

const QSize Screen(2000, 2000);  // room for the main window at scale 3
constexpr int FirstCell = 100, CellsCrossed = 3;  // the diagonal crosses cells 100 to 102

QString hex(QRgb rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xffffffu, 6, 16, QLatin1Char('0'));
}

}  // namespace

class ScaleTable : public QObject {
    Q_OBJECT

private slots:
    void pressToggles_data();
    void pressToggles();
    void cleanup();

private:
    QString describeBlueBlock(QPoint pressed);

    XSession x_;
    ProgramOnX ondrel_{x_, QStringLiteral("scale-table")};
    qreal scale_ = 1;
};

void ScaleTable::pressToggles_data()
{
    QTest::addColumn<qreal>("scale");
    for (qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        QTest::newRow(qPrintable(QString::number(scale))) << scale;
}

void ScaleTable::pressToggles()
{
    QFETCH(qreal, scale);
    scale_ = scale;
    QVERIFY2(!ProgramOnX::builtProgram().isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QString error;
    if (x_.display().isEmpty())
        QVERIFY2(x_.start(Screen, &error), qPrintable(error));

    Launch how;
    how.scale = scale;
    error = ondrel_.start(how);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QPoint origin = ondrel_.origin();

    // The diagonal from the top-left screen pixel of the first cell to past the last.
    const QPointF firstCell = QPointF(layout::cell(FirstCell, FirstCell).topLeft());
    const QPoint first = origin + QPoint(int(std::ceil(firstCell.x() * scale)), int(std::ceil(firstCell.y() * scale)));
    const int steps = int(std::ceil(layout::number("main.pitch") * CellsCrossed * scale));
    // The surface's background, the button face, once it is painted.
    error = ondrel_.waitForPainted(firstCell);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QRgb face = ondrel_.face();
    QVERIFY2(face != colour::Live, qPrintable(hex(face)));

    QVERIFY(ondrel_.click("main.config"));
    for (int d = 0; d < steps; ++d) {
        const QPoint pressed = first + QPoint(d, d);
        QRgb seen = 0;
        QVERIFY2(x_.waitForPixel(pressed, face, 5000, &seen),
                 qPrintable(QStringLiteral("before the press, screen pixel (%1, %2) is %3")
                                .arg(pressed.x()).arg(pressed.y()).arg(hex(seen))));
        QVERIFY(x_.click(pressed, 1));
        const bool toggled = x_.waitForPixel(pressed, colour::Live, 5000, &seen);
        const QString block = describeBlueBlock(pressed);
        // The second press toggles the same cell back, whatever the first did.
        QVERIFY(x_.click(pressed, 1));
        QVERIFY2(toggled, qPrintable(QStringLiteral("a press on screen pixel (%1, %2) left it %3; %4")
                                         .arg(pressed.x()).arg(pressed.y()).arg(hex(seen), block)));
        QVERIFY2(block.isEmpty(), qPrintable(block));
    }
}

void ScaleTable::cleanup()
{
    ondrel_.kill();
}

// The live pixels around the one pressed must form one solid block, the
// toggled cell, and it must hold the pixel pressed. Empty when they do.
QString ScaleTable::describeBlueBlock(QPoint pressed)
{
    const int reach = int(std::ceil(2 * layout::number("main.pitch") * scale_));
    const QRect area(pressed.x() - reach, pressed.y() - reach, 2 * reach + 1, 2 * reach + 1);
    const QImage pixels = x_.grab(area);
    QRect block;
    int blue = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) == colour::Live) {
                block |= QRect(area.x() + x, area.y() + y, 1, 1);
                ++blue;
            }
    if (blue == 0)
        return QStringLiteral("no live pixel near it");
    const QString where = QStringLiteral("the live pixels span (%1, %2) to (%3, %4)")
                              .arg(block.left()).arg(block.top()).arg(block.right()).arg(block.bottom());
    if (blue != block.width() * block.height())
        return where + QStringLiteral(", not one solid block");
    if (!block.contains(pressed))
        return where + QStringLiteral(", not the pixel pressed");
    return {};
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScaleTable test;
    return XSession::execTest(test, argc, argv);
}

#include "ScaleTable.moc"
