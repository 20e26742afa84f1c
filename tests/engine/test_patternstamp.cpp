// The pattern stamp and the edits of a rectangle on the bare cells: turns and
// flips, the three ways of placing, the wrap of the cyclic universe and the
// dropped cells of the open one, and the random fill.

#include "PatternStamp.h"

#include <QList>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

using namespace universe;

namespace {

using Cells = QList<QPoint>;

Bits bitsOf(const Cells &cells)
{
    Bits bits;
    for (const QPoint &c : cells)
        bits.set(c.x(), c.y(), true);
    return bits;
}

Cells cellsOf(const Bits &bits)
{
    Cells cells;
    for (int x = 0; x <= Last; ++x)
        for (int y = 0; y <= Last; ++y)
            if (bits.test(x, y))
                cells << QPoint(x, y);
    return cells;
}

Cells sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end(),
              [](QPoint a, QPoint b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return cells;
}

// The glider going down and right: .O. / ..O / OOO.
Stamp glider() { return Stamp(3, 3, {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}); }
// An L of four cells in a 2 x 3 box, the same in no turn or flip.
Stamp ell() { return Stamp(2, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 2}}); }

}  // namespace

Q_DECLARE_METATYPE(Turn)
Q_DECLARE_METATYPE(CellRect)
Q_DECLARE_METATYPE(PasteMode)

class TestPatternStamp : public QObject {
    Q_OBJECT

private slots:
    void turnsOfTheStamp_data()
    {
        QTest::addColumn<QString>("turns");
        QTest::addColumn<int>("width");
        QTest::addColumn<Cells>("live");
        QTest::newRow("none") << "" << 2 << Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}};
        QTest::newRow("left-right") << "X" << 2 << Cells{{1, 0}, {1, 1}, {1, 2}, {0, 2}};
        QTest::newRow("top-bottom") << "Y" << 2 << Cells{{0, 2}, {0, 1}, {0, 0}, {1, 0}};
        // (i, j) to (height - 1 - j, i): the box becomes 3 wide, 2 high.
        QTest::newRow("clockwise") << ">" << 3 << Cells{{2, 0}, {1, 0}, {0, 0}, {0, 1}};
        QTest::newRow("anticlockwise") << "<" << 3 << Cells{{0, 1}, {1, 1}, {2, 1}, {2, 0}};
        QTest::newRow("four clockwise") << ">>>>" << 2 << Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}};
        QTest::newRow("clockwise and back") << "><" << 2 << Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}};
        QTest::newRow("both flips are a half turn") << "XY" << 2 << Cells{{1, 2}, {1, 1}, {1, 0}, {0, 0}};
        QTest::newRow("two clockwise") << ">>" << 2 << Cells{{1, 2}, {1, 1}, {1, 0}, {0, 0}};
    }
    void turnsOfTheStamp()
    {
        QFETCH(QString, turns);
        QFETCH(int, width);
        QFETCH(Cells, live);
        Stamp stamp = ell();
        for (QChar t : turns) {
            if (t == 'X')
                stamp.flipLeftRight();
            else if (t == 'Y')
                stamp.flipTopBottom();
            else if (t == '>')
                stamp.turnClockwise();
            else
                stamp.turnAnticlockwise();
        }
        QCOMPARE(stamp.width(), width);
        QCOMPARE(stamp.height(), 5 - width);
        Cells got;
        for (const CellPoint &c : stamp.live())
            got << QPoint(c.x, c.y);
        QCOMPARE(sorted(got), sorted(live));
    }

    void fromCellsMovesTheBoxToTheCorner()
    {
        const Stamp stamp = Stamp::fromCells({{51, 40}, {52, 41}, {50, 42}, {51, 42}, {52, 42}});
        QCOMPARE(stamp, glider());
        QVERIFY(Stamp::fromCells({}).empty());
    }

    void placing_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<PasteMode>("paste");
        QTest::addColumn<Cells>("before");
        QTest::addColumn<Cells>("after");
        const Cells under{{10, 20}, {11, 20}, {13, 20}};  // dead, live and outside the glider's box
        QTest::newRow("or") << universe::Mode::Cyclic << QPoint(10, 20) << PasteMode::Or << under
                            << Cells{{10, 20}, {11, 20}, {13, 20}, {12, 21}, {10, 22}, {11, 22}, {12, 22}};
        QTest::newRow("copy") << universe::Mode::Cyclic << QPoint(10, 20) << PasteMode::Copy << under
                              << Cells{{11, 20}, {13, 20}, {12, 21}, {10, 22}, {11, 22}, {12, 22}};
        QTest::newRow("xor") << universe::Mode::Cyclic << QPoint(10, 20) << PasteMode::Xor << under
                             << Cells{{10, 20}, {13, 20}, {12, 21}, {10, 22}, {11, 22}, {12, 22}};
        QTest::newRow("cyclic corner wraps") << universe::Mode::Cyclic << QPoint(179, 179) << PasteMode::Or << Cells{}
                                             << Cells{{180, 179}, {0, 180}, {179, 0}, {180, 0}, {0, 0}};
        QTest::newRow("cyclic, left of the first column") << universe::Mode::Cyclic << QPoint(-1, 5) << PasteMode::Or
                                                          << Cells{} << Cells{{0, 5}, {1, 6}, {180, 7}, {0, 7}, {1, 7}};
        QTest::newRow("open corner drops the frame")
            << universe::Mode::Open << QPoint(178, 178) << PasteMode::Or << Cells{} << Cells{{179, 178}};
        QTest::newRow("open copy keeps the frame dead") << universe::Mode::Open << QPoint(178, 178) << PasteMode::Copy
                                                        << Cells{{178, 179}} << Cells{{179, 178}};
        QTest::newRow("xor on itself") << universe::Mode::Cyclic << QPoint(10, 20) << PasteMode::Xor
                                       << Cells{{11, 20}, {12, 21}, {10, 22}, {11, 22}, {12, 22}} << Cells{};
    }
    void placing()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(QPoint, at);
        QFETCH(PasteMode, paste);
        QFETCH(Cells, before);
        QFETCH(Cells, after);
        QCOMPARE(cellsOf(placed(bitsOf(before), mode, glider(), at.x(), at.y(), paste)), sorted(after));
    }

    void modesGoRound()
    {
        QCOMPARE(nextMode(PasteMode::Or), PasteMode::Copy);
        QCOMPARE(nextMode(PasteMode::Copy), PasteMode::Xor);
        QCOMPARE(nextMode(PasteMode::Xor), PasteMode::Or);
        QCOMPARE(modeName(PasteMode::Xor), "xor");
    }

    // A rectangle turned about its centre: 2 x 3 becomes 3 x 2 (an odd
    // difference rounding toward the old corner), 1 x 3 becomes 3 x 1. Beyond an
    // edge its cells, and the rectangle, wrap on the cyclic universe; on the
    // open one they are lost and the rectangle is its part inside.
    // The cell (13, 20) outside stays.
    void turningARectangle_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<CellRect>("rect");
        QTest::addColumn<Cells>("before");
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<Cells>("after");
        QTest::addColumn<CellRect>("turnedRect");
        const Cells ell{{40, 10}, {40, 11}, {40, 12}, {41, 12}};
        const CellRect ellBox{40, 10, 2, 3};
        QTest::newRow("clockwise, inside") << universe::Mode::Cyclic << ellBox << ell << Turn::Clockwise
                                           << Cells{{42, 10}, {41, 10}, {40, 10}, {40, 11}}
                                           << CellRect{40, 10, 3, 2};
        QTest::newRow("anticlockwise, inside") << universe::Mode::Cyclic << ellBox << ell << Turn::Anticlockwise
                                               << Cells{{40, 11}, {41, 11}, {42, 11}, {42, 10}}
                                               << CellRect{40, 10, 3, 2};
        QTest::newRow("flip left-right") << universe::Mode::Cyclic << ellBox << ell << Turn::FlipLeftRight
                                         << Cells{{41, 10}, {41, 11}, {41, 12}, {40, 12}} << ellBox;
        QTest::newRow("flip top-bottom") << universe::Mode::Cyclic << ellBox << ell << Turn::FlipTopBottom
                                         << Cells{{40, 12}, {40, 11}, {40, 10}, {41, 10}} << ellBox;
        QTest::newRow("cyclic, across the left edge")
            << universe::Mode::Cyclic << CellRect{0, 10, 1, 3} << Cells{{0, 10}, {0, 11}, {0, 12}} << Turn::Clockwise
            << Cells{{1, 11}, {0, 11}, {180, 11}} << CellRect{180, 11, 3, 1};
        QTest::newRow("open, onto the frame")
            << universe::Mode::Open << CellRect{1, 10, 1, 3} << Cells{{1, 10}, {1, 11}, {1, 12}} << Turn::Anticlockwise
            << Cells{{1, 11}, {2, 11}} << CellRect{0, 11, 3, 1};
    }
    void turningARectangle()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(CellRect, rect);
        QFETCH(Cells, before);
        QFETCH(Turn, turn);
        QFETCH(Cells, after);
        QFETCH(CellRect, turnedRect);
        CellRect selection = rect;
        QCOMPARE(cellsOf(turned(bitsOf(before << QPoint(13, 20)), mode, selection, turn)),
                 sorted(after << QPoint(13, 20)));
        QCOMPARE(selection, turnedRect);
    }

    // The turned rectangle replaces what lies under it, and what the turn
    // uncovers is clear; the cells it covered come back when the opposite
    // turn uncovers them again. Around the rectangle every cell is live.
    void turnReplacesAndBackGivesTheUniverseBack_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<CellRect>("rect");
        QTest::newRow("square") << universe::Mode::Cyclic << CellRect{40, 10, 4, 4};
        QTest::newRow("wide") << universe::Mode::Cyclic << CellRect{50, 60, 10, 6};
        QTest::newRow("tall, odd difference") << universe::Mode::Open << CellRect{50, 60, 2, 5};
        QTest::newRow("across a corner") << universe::Mode::Cyclic << CellRect{178, 177, 7, 4};
        QTest::newRow("open, at the frame") << universe::Mode::Open << CellRect{1, 80, 3, 9};
    }
    void turnReplacesAndBackGivesTheUniverseBack()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(CellRect, rect);
        Bits before;
        for (int x = 0; x <= Last; ++x)
            for (int y = 0; y <= Last; ++y)
                before.set(x, y,
                           !(mode == universe::Mode::Open && onFrame(x, y))
                               && (!rect.contains(x, y) || (x + 2 * y) % 3 == 0));
        TurningCells turning(before, mode, rect);
        turning.turn(Turn::Clockwise);
        const Bits there = turning.cells();
        const CellRect to = turning.rect();
        const Stamp turned = Stamp::cut(there, mode, to);
        Stamp expected = Stamp::cut(before, mode, rect);
        expected.turnClockwise();
        if (mode == universe::Mode::Cyclic)
            QCOMPARE(turned, expected);
        for (int x = 0; x <= Last; ++x)
            for (int y = 0; y <= Last; ++y)
                if (!to.contains(x, y))
                    QCOMPARE(there.test(x, y), before.test(x, y) && !rect.contains(x, y));
        turning.turn(Turn::Anticlockwise);
        QCOMPARE(cellsOf(turning.cells()), cellsOf(before));
        QCOMPARE(turning.rect(), rect);
    }

    void clearingInsideAndAround()
    {
        const Bits before = bitsOf({{9, 9}, {10, 10}, {12, 11}, {13, 12}, {0, 0}});
        const CellRect rect{10, 10, 3, 2};
        QCOMPARE(cellsOf(cleared(before, universe::Mode::Cyclic, rect)), sorted({{9, 9}, {13, 12}, {0, 0}}));
        QCOMPARE(cellsOf(clearedAround(before, universe::Mode::Cyclic, rect)), sorted({{10, 10}, {12, 11}}));
    }

    void randomFill_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<CellRect>("rect");
        QTest::addColumn<int>("seed");
        for (int seed : {1, 2, 3, 4}) {
            QTest::addRow("cyclic, 40 x 30, seed %d", seed)
                << universe::Mode::Cyclic << CellRect{20, 30, 40, 30} << seed;
            QTest::addRow("open, whole, seed %d", seed) << universe::Mode::Open << CellRect{0, 0, Side, Side} << seed;
        }
    }
    void randomFill()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(CellRect, rect);
        QFETCH(int, seed);
        std::mt19937_64 random(seed);
        const Bits before = bitsOf({{19, 30}, {60, 59}, {25, 35}});
        const Bits after = filledAtRandom(before, mode, rect, random);
        int live = 0, cells = 0;
        for (int x = 0; x <= Last; ++x)
            for (int y = 0; y <= Last; ++y) {
                const bool inside = rect.contains(x, y) && !(mode == universe::Mode::Open && onFrame(x, y));
                if (!inside) {
                    QCOMPARE(after.test(x, y), before.test(x, y));
                    continue;
                }
                ++cells;
                live += after.test(x, y);
            }
        // Six standard deviations of a fair coin either way.
        const double sd = std::sqrt(cells * 0.25);
        QVERIFY2(std::abs(live - cells / 2.0) < 6 * sd, qPrintable(QString("%1 of %2").arg(live).arg(cells)));
        QVERIFY(live != 0 && live != cells);
    }

    // The smallest box; on the cyclic universe one that wraps where that is
    // smaller, the one that does not where both are as small.
    void boxOfTheLiveCells_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<Cells>("live");
        QTest::addColumn<CellRect>("box");
        const Cells spread{{3, 170}, {100, 4}, {50, 50}};
        const Cells glider{{180, 90}, {0, 91}, {179, 92}, {180, 92}, {0, 92}};
        QTest::newRow("open") << universe::Mode::Open << spread << CellRect{3, 4, 98, 167};
        QTest::newRow("cyclic, smaller across the edges")
            << universe::Mode::Cyclic << spread << CellRect{3, 170, 98, 62};
        QTest::newRow("cyclic, glider across the seam") << universe::Mode::Cyclic << glider << CellRect{179, 90, 3, 3};
        QTest::newRow("cyclic, across a corner")
            << universe::Mode::Cyclic << Cells{{180, 180}, {0, 0}, {1, 179}} << CellRect{180, 179, 3, 3};
        QTest::newRow("cyclic, as small both ways")
            << universe::Mode::Cyclic << Cells{{0, 0}, {61, 0}, {120, 0}} << CellRect{0, 0, 121, 1};
        QTest::newRow("cyclic, one cell") << universe::Mode::Cyclic << Cells{{180, 0}} << CellRect{180, 0, 1, 1};
    }
    void boxOfTheLiveCells()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(Cells, live);
        QFETCH(CellRect, box);
        QCOMPARE(*liveBox(bitsOf(live), mode), box);
        QVERIFY(!liveBox(Bits{}, mode));
    }

    void spanningTwoCorners() { QCOMPARE(CellRect::spanning({9, 2}, {4, 7}), (CellRect{4, 2, 6, 6})); }

    // Clearing, around and inside, and the random fill take a wrapping
    // rectangle as it wraps.
    void editsOfAWrappingRectangle()
    {
        const CellRect rect{179, 90, 3, 3};
        const Bits before = bitsOf({{180, 90}, {0, 91}, {179, 92}, {1, 91}, {178, 91}});
        QCOMPARE(cellsOf(cleared(before, universe::Mode::Cyclic, rect)), sorted({{1, 91}, {178, 91}}));
        QCOMPARE(cellsOf(clearedAround(before, universe::Mode::Cyclic, rect)), sorted({{180, 90}, {0, 91}, {179, 92}}));
        std::mt19937_64 random(1);
        const Bits filled = filledAtRandom(Bits{}, universe::Mode::Cyclic, rect, random);
        for (const QPoint &c : cellsOf(filled))
            QVERIFY(rect.contains(c.x(), c.y()));
    }
};

QTEST_APPLESS_MAIN(TestPatternStamp)
#include "test_patternstamp.moc"
