// The universe as the main window's surface shows it: after every kind of
// change, in both modes, and after runs of generations between two paints,
// each cell's square shows what the universe says, in the surface's picture
// (the changes taken by the paint) and by the view's own answers.
#include "Surface.h"
#include "Universe.h"
#include "UniverseView.h"

#include <QTest>
#include <functional>

namespace {

using Step = std::function<void(universe::Universe &)>;
using Steps = QList<Step>;

const QColor Background(212, 208, 200);

QColor toColor(universe::Rgb rgb)
{
    return QColor(int(rgb & 0xff), int(rgb >> 8 & 0xff), int(rgb >> 16 & 0xff));
}

// Blinkers across the wrap of column 180 to column 0, and beside it.
void blinkersAtColumn180(universe::Universe &u)
{
    for (int y : {10, 70, 150}) {
        for (int x : {179, 180, 0})
            u.CopiaEspanso(true, x, y);
        for (int dy : {-1, 0, 1})
            u.CopiaEspanso(true, 178, y + 30 + dy);
    }
}

universe::Bits everyThirdCell()
{
    universe::Bits cells;
    for (int x = 0; x <= universe::Last; ++x)
        for (int y = 0; y <= universe::Last; ++y)
            cells.set(x, y, (x + 2 * y) % 3 == 0);
    return cells;
}

void run(universe::Universe &u, int generations)
{
    u.CountCells();
    for (int g = 0; g < generations; ++g)
        u.NextGeneration();
}

}  // namespace

Q_DECLARE_METATYPE(Steps)

class TestUniverseView : public QObject {
    Q_OBJECT

private slots:
    void showsTheUniverse_data()
    {
        QTest::addColumn<Steps>("steps");
        using U = universe::Universe;
        const Step drawn = blinkersAtColumn180;
        const Step opened = [](U &u) { u.SetBorderMode(universe::Mode::Open); };
        const Step closed = [](U &u) { u.SetBorderMode(universe::Mode::Cyclic); };
        const Step oneGeneration = [](U &u) { run(u, 1); };
        const Step threeGenerations = [](U &u) { run(u, 3); };
        const Step manyGenerations = [](U &u) { run(u, 40); };
        const Step setAtOnce = [](U &u) { u.setCells(everyThirdCell()); };
        const Step cleared = [](U &u) { u.ClearInterior(); };
        const Step toggled = [](U &u) {
            u.toggleCell(180, 90);
            u.toggleCell(180, 90);
            u.toggleCell(180, 91);
            u.toggleCell(0, 0);
        };

        QTest::newRow("started") << Steps{};
        QTest::newRow("cyclic, drawn, generations") << Steps{drawn, oneGeneration, threeGenerations};
        QTest::newRow("cyclic, many generations between paints") << Steps{drawn, manyGenerations, manyGenerations};
        QTest::newRow("open, drawn, generations") << Steps{opened, drawn, oneGeneration, manyGenerations};
        QTest::newRow("opened and closed") << Steps{drawn, opened, closed, drawn};
        QTest::newRow("opened with live frame cells") << Steps{toggled, drawn, opened};
        QTest::newRow("toggled, cyclic and open") << Steps{toggled, opened, toggled};
        QTest::newRow("set at once, cyclic and open") << Steps{setAtOnce, oneGeneration, opened, setAtOnce};
        QTest::newRow("cleared, cyclic and open") << Steps{setAtOnce, cleared, opened, drawn, cleared};
        QTest::newRow("restored across modes") << Steps{drawn, [](U &u) {
            const universe::Universe::State before = u.state();
            u.SetBorderMode(universe::Mode::Open);
            run(u, 5);
            u.restore(before);
        }};
    }

    void showsTheUniverse()
    {
        QFETCH(Steps, steps);
        Surface surface(QSize(542, 542));
        surface.setBackground(Background);
        universe::Universe u;
        UniverseView view;
        view.attach(&surface, u);
        u.InitUniverse();

        for (int s = 0; s <= steps.size(); ++s) {
            if (s > 0)
                steps[s - 1](u);
            // The paint takes the changes: the centre pixel of each cell's square.
            const QImage picture = surface.picture();
            for (int x = 0; x <= universe::Last; ++x)
                for (int y = 0; y <= universe::Last; ++y) {
                    const QColor expected = u.markerShown(x, y) ? toColor(u.markerColor(x, y)) : Background;
                    const QColor shown = picture.pixelColor(x * UniverseView::Pitch + 1, y * UniverseView::Pitch + 1);
                    if (shown != expected)
                        QFAIL(qPrintable(QStringLiteral("after step %1: cell (%2, %3) painted %4, not %5")
                                             .arg(s).arg(x).arg(y).arg(shown.name(), expected.name())));
                }
        }
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y) {
                const int k = universe::markerIndex(x, y);
                QCOMPARE(view.markerVisible(k), u.markerShown(x, y));
                QCOMPARE(view.markerColor(k), toColor(u.markerColor(x, y)));
            }
    }

    // The view's answers take the changes first, with no paint between.
    void answersWithoutAPaint()
    {
        Surface surface(QSize(542, 542));
        universe::Universe u;
        UniverseView view;
        view.attach(&surface, u);
        u.InitUniverse();
        blinkersAtColumn180(u);
        run(u, 1);
        QVERIFY(view.markerVisible(universe::markerIndex(180, 9)));
        QVERIFY(!view.markerVisible(universe::markerIndex(179, 10)));
        u.SetBorderMode(universe::Mode::Open);
        QCOMPARE(view.markerColor(universe::markerIndex(180, 9)), toColor(universe::FrameColor));
        QVERIFY(view.markerVisible(universe::markerIndex(0, 100)));
    }

    // The squares of the cells lie on the pitch, in marker order, over the
    // hidden template Cella(0), and a press maps back to its cell.
    void squaresLieOnThePitch()
    {
        Surface surface(QSize(542, 542));
        universe::Universe u;
        UniverseView view;
        view.attach(&surface, u);
        QCOMPARE(surface.shapeCount(), 1 + universe::MarkerCount);
        QVERIFY(!surface.isShapeVisible(0));
        for (int x : {0, 1, 90, 179, 180})
            for (int y : {0, 63, 64, 128, 180}) {
                const int id = universe::markerIndex(x, y);
                QCOMPARE(surface.shapeRect(id), QRect(3 * x, 3 * y, 3, 3));
                QCOMPARE(view.cellUnder(QPointF(3 * x + 2.5, 3 * y)), QPoint(x, y));
            }
    }
};

QTEST_MAIN(TestUniverseView)
#include "test_universe_view.moc"
