#include "MarkerPicture.h"
#include "ReferenceUniverse.h"

#include "Universe.h"

#include <QList>
#include <QPoint>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>

using universe::FrameColor;
using universe::LiveColor;
using universe::markerIndex;
using Cells = QList<QPoint>;

Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(QList<Cells>)

namespace {

// The frame is the outer ring of the 181 by 181 grid, 720 cells; the interior runs from 1 to 179
// in both directions.
bool onFrame(int x, int y)
{
    return x == 0 || x == 180 || y == 0 || y == 180;
}

// A universe straight after start-up, with its picture, and the changes of
// the start-up taken.
struct Fixture {
    universe::Universe u;
    MarkerPicture picture{u};

    explicit Fixture(universe::Mode mode = universe::Mode::Cyclic)
    {
        u.InitUniverse();
        if (mode == universe::Mode::Open)
            u.SetBorderMode(mode);
        picture.take();
    }

    void set(const Cells &cells)
    {
        for (const QPoint &p : cells)
            u.CopiaEspanso(true, p.x(), p.y());
        picture.take();
    }

    // Walks the columns from 0 to 180 and each column from top to bottom. The result is therefore
    // already in marker order and can be compared directly with a list from sorted().
    Cells live() const
    {
        Cells cells;
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (u.Grid(x, y))
                    cells.append(QPoint(x, y));
        return cells;
    }
};

// Marker order puts (0, 180), index 181, before (1, 0), index 182. Duplicates stay in the list, so
// an expected list that names a cell twice can't equal live().
Cells sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) {
        return markerIndex(a.x(), a.y()) < markerIndex(b.x(), b.y());
    });
    return cells;
}

// Checks the three mirrors of every cell against the live cells expected:
// both grids, and each marker of the picture, the changes taken, visible
// exactly on a live cell (or on the red frame of the open universe).
void checkMirrors(Fixture &f, const Cells &expected)
{
    f.picture.take();
    QCOMPARE(f.live(), sorted(expected));
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            const bool live = f.u.Grid(x, y);
            QCOMPARE(f.u.NextGrid(x, y), std::int16_t(live ? -1 : 0));
            const MarkerPicture::Marker &m = f.picture.at(x, y);
            const bool redFrame = f.u.Orlo() == universe::Mode::Open && onFrame(x, y);
            QCOMPARE(m.visible, live || redFrame);
            QCOMPARE(m.color, redFrame ? FrameColor : LiveColor);
        }
}

using CellList = std::vector<std::pair<int, int>>;

// The cells a change must record: those that the picture shows otherwise,
// by column then row.
CellList flipped(const Cells &before, const Cells &after)
{
    CellList cells;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (before.contains(QPoint(x, y)) != after.contains(QPoint(x, y)))
                cells.emplace_back(x, y);
    return cells;
}

}  // namespace

class TestUniverse : public QObject {
    Q_OBJECT

private slots:
    void initUniverse();
    void copiaEspanso_data();
    void copiaEspanso();
    void toggleCellKeepsTheOpenFrame();
    void setBorderMode_data();
    void setBorderMode();
    void clearInterior_data();
    void clearInterior();
    void setCells_data();
    void setCells();
    void generations_data();
    void generations();
    void stillLifeAfterSwitch_data();
    void stillLifeAfterSwitch();
    void blinkerCountsDownAndUp();
    void neighbourCount_data();
    void neighbourCount();
    void countCells();
    void stopTest_data();
    void stopTest();
    void againstReference_data();
    void againstReference();
    void heldNotice();
};

// A new universe shows nothing, and starting it changes nothing; starting a
// universe in use brings it back to an empty cyclic universe, every marker
// hidden and blue again.
void TestUniverse::initUniverse()
{
    universe::Universe u;
    MarkerPicture picture(u);
    u.InitUniverse();
    QVERIFY(!u.hasChanges());
    QCOMPARE(picture.notices, 0);
    for (int k = 1; k <= 32761; ++k)
        QCOMPARE(picture.markers[k], (MarkerPicture::Marker{false, LiveColor}));

    u.SetBorderMode(universe::Mode::Open);
    u.toggleCell(5, 6);
    u.toggleCell(180, 180);
    picture.take();
    u.InitUniverse();
    const universe::Changes changes = picture.take();
    QVERIFY(changes.mode);
    QCOMPARE(picture.difference(), QString());
    for (int k = 1; k <= 32761; ++k)
        QCOMPARE(picture.markers[k], (MarkerPicture::Marker{false, LiveColor}));

    QCOMPARE(markerIndex(0, 0), 1);
    QCOMPARE(markerIndex(0, 180), 181);
    QCOMPARE(markerIndex(1, 0), 182);
    QCOMPARE(markerIndex(180, 180), 32761);
    QCOMPARE(u.Orlo(), universe::Mode::Cyclic);
    QCOMPARE(u.Color(), LiveColor);
    QCOMPARE(u.liveCount(), 0);
    QCOMPARE(u.generations(), 0);
    Fixture f;
    checkMirrors(f, {});
}

void TestUniverse::copiaEspanso_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<Cells>("before");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<Cells>("after");
    QTest::addColumn<bool>("writes");

    QTest::newRow("cyclic frame cell born")
        << universe::Mode::Cyclic << Cells{} << true << QPoint(0, 5) << Cells{{0, 5}} << true;
    QTest::newRow("open frame cell ignored")
        << universe::Mode::Open << Cells{} << true << QPoint(0, 5) << Cells{} << false;
    QTest::newRow("open frame corner ignored")
        << universe::Mode::Open << Cells{} << true << QPoint(180, 180) << Cells{} << false;
    QTest::newRow("open interior cell born")
        << universe::Mode::Open << Cells{} << true << QPoint(1, 179) << Cells{{1, 179}} << true;
    QTest::newRow("live cell killed") << universe::Mode::Cyclic << Cells{{10, 20}, {10, 21}} << false << QPoint(10, 20)
                                      << Cells{{10, 21}} << true;
    QTest::newRow("same state again") << universe::Mode::Cyclic << Cells{{10, 20}} << true << QPoint(10, 20)
                                      << Cells{{10, 20}} << false;
    QTest::newRow("x below 0") << universe::Mode::Cyclic << Cells{{0, 5}} << true << QPoint(-1, 5) << Cells{{0, 5}}
                               << false;
    QTest::newRow("x above 180") << universe::Mode::Cyclic << Cells{} << true << QPoint(181, 0) << Cells{} << false;
    QTest::newRow("y below 0") << universe::Mode::Cyclic << Cells{} << true << QPoint(5, -1) << Cells{} << false;
    QTest::newRow("y above 180") << universe::Mode::Open << Cells{} << true << QPoint(5, 181) << Cells{} << false;
    QTest::newRow("far out") << universe::Mode::Cyclic << Cells{} << false << QPoint(32767, -32768) << Cells{} << false;
}

void TestUniverse::copiaEspanso()
{
    QFETCH(universe::Mode, mode);
    QFETCH(Cells, before);
    QFETCH(bool, flag);
    QFETCH(QPoint, cell);
    QFETCH(Cells, after);
    QFETCH(bool, writes);

    Fixture f(mode);
    f.set(before);
    f.u.CountCells();
    const int counted = f.u.liveCount();
    const int notices = f.picture.notices;

    f.u.CopiaEspanso(flag, cell.x(), cell.y());
    f.u.CopiaEspanso(flag, cell.x(), cell.y());  // once more: no news

    QCOMPARE(f.u.hasChanges(), writes);
    QCOMPARE(f.picture.notices - notices, writes ? 1 : 0);
    const universe::Changes changes = f.picture.take();
    QVERIFY(!changes.mode);
    QCOMPARE(changedCells(changes), writes ? (CellList{{cell.x(), cell.y()}}) : CellList{});
    checkMirrors(f, after);
    QCOMPARE(f.u.liveCount(), counted);
}

void TestUniverse::toggleCellKeepsTheOpenFrame()
{
    Fixture f(universe::Mode::Open);
    f.u.toggleCell(0, 90);
    f.u.toggleCell(90, 180);
    f.u.toggleCell(-1, 90);
    f.u.toggleCell(181, 90);
    QVERIFY(!f.u.hasChanges());
    f.u.toggleCell(90, 90);
    checkMirrors(f, {{90, 90}});
    f.u.toggleCell(90, 90);
    checkMirrors(f, {});
}

void TestUniverse::setBorderMode_data()
{
    QTest::addColumn<universe::Mode>("from");
    QTest::addColumn<universe::Mode>("to");
    QTest::addRow("to open") << universe::Mode::Cyclic << universe::Mode::Open;
    QTest::addRow("back to cyclic") << universe::Mode::Open << universe::Mode::Cyclic;
    QTest::addRow("open again") << universe::Mode::Open << universe::Mode::Open;
    QTest::addRow("cyclic again") << universe::Mode::Cyclic << universe::Mode::Cyclic;
}

void TestUniverse::setBorderMode()
{
    QFETCH(universe::Mode, from);
    QFETCH(universe::Mode, to);

    Fixture f(from);
    // Live cells on every side of the frame (possible only while cyclic) and inside.
    const Cells frame{{0, 0}, {0, 90}, {180, 7}, {42, 0}, {99, 180}, {180, 180}};
    const Cells inside{{1, 1}, {90, 90}, {179, 179}, {1, 179}};
    f.set(frame + inside);
    f.u.CountCells();
    const int counted = f.u.liveCount();

    f.u.SetBorderMode(to);

    // The frame markers that show otherwise, and their colour with the mode.
    Cells shownBefore = frame + inside, shownAfter = inside;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (onFrame(x, y)) {
                if (from == universe::Mode::Open)
                    shownBefore.append(QPoint(x, y));
                if (to == universe::Mode::Open)
                    shownAfter.append(QPoint(x, y));
            }
    const universe::Changes changes = f.picture.take();
    QCOMPARE(changes.mode, from != to);
    QCOMPARE(changedCells(changes), flipped(shownBefore, shownAfter));

    QCOMPARE(f.u.Orlo(), to);
    checkMirrors(f, inside);
    QCOMPARE(f.u.liveCount(), counted);
}

void TestUniverse::clearInterior_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addRow("cyclic") << universe::Mode::Cyclic;
    QTest::addRow("open") << universe::Mode::Open;
}

void TestUniverse::clearInterior()
{
    QFETCH(universe::Mode, mode);

    Fixture f(mode);
    f.set({{0, 0}, {1, 1}, {90, 90}, {179, 179}, {180, 3}});
    f.u.CountCells();
    f.u.NextGeneration();
    f.u.setGenerations(7);
    const int counted = f.u.liveCount();
    f.picture.take();
    const Cells before = f.live();

    f.u.ClearInterior();

    QCOMPARE(changedCells(f.picture.take()), flipped(before, {}));
    checkMirrors(f, {});
    QCOMPARE(f.u.liveCount(), counted);
    QCOMPARE(f.u.generations(), 7);
}

// A pasted pattern is written whole: the universe ends as a clear followed by
// CopiaEspanso on each of the cells would leave it, the open frame and the
// bits outside the universe dead, the counters as they were, and exactly the
// cells that flipped recorded.
void TestUniverse::setCells_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addRow("cyclic") << universe::Mode::Cyclic;
    QTest::addRow("open") << universe::Mode::Open;
}

void TestUniverse::setCells()
{
    QFETCH(universe::Mode, mode);

    Fixture f(mode);
    f.set({{1, 1}, {90, 90}, {180, 90}, {179, 179}});
    f.u.CountCells();
    f.u.setGenerations(9);
    const int counted = f.u.liveCount();
    const Cells before = f.live();

    universe::Bits cells;
    Cells expected;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if ((x * 7 + y * 3) % 5 == 0) {
                cells.set(x, y, true);
                if (mode == universe::Mode::Cyclic || !onFrame(x, y))
                    expected.append(QPoint(x, y));
            }
    cells.w[2][40] |= std::uint64_t(1) << 60;  // row 188
    cells.w[1][182] = ~std::uint64_t(0);       // a padding column
    f.u.setCells(cells);

    QCOMPARE(changedCells(f.picture.take()), flipped(before, expected));
    checkMirrors(f, expected);
    QCOMPARE(f.u.liveCount(), counted);
    QCOMPARE(f.u.generations(), 9);
}

// Each row: a universe, then the live cells after each of its generations.
void TestUniverse::generations_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<Cells>("start");
    QTest::addColumn<QList<Cells>>("expected");

    QTest::newRow("empty cyclic") << universe::Mode::Cyclic << Cells{} << QList<Cells>{{}, {}};
    QTest::newRow("empty open") << universe::Mode::Open << Cells{} << QList<Cells>{{}};
    QTest::newRow("single cell dies") << universe::Mode::Cyclic << Cells{{50, 50}} << QList<Cells>{{}};
    QTest::newRow("blinker") << universe::Mode::Cyclic << Cells{{10, 10}, {11, 10}, {12, 10}}
                             << QList<Cells>{{{11, 9}, {11, 10}, {11, 11}}, {{10, 10}, {11, 10}, {12, 10}}};
    QTest::newRow("blinker open") << universe::Mode::Open << Cells{{10, 10}, {11, 10}, {12, 10}}
                                  << QList<Cells>{{{11, 9}, {11, 10}, {11, 11}}};
    QTest::newRow("blinker across the torus")
        << universe::Mode::Cyclic << Cells{{179, 50}, {180, 50}, {0, 50}}
        << QList<Cells>{{{180, 49}, {180, 50}, {180, 51}}, {{179, 50}, {180, 50}, {0, 50}}};
    QTest::newRow("vertical blinker across the torus")
        << universe::Mode::Cyclic << Cells{{60, 180}, {60, 0}, {60, 1}}
        << QList<Cells>{{{59, 0}, {60, 0}, {61, 0}}, {{60, 180}, {60, 0}, {60, 1}}};
    QTest::newRow("corner block cyclic") << universe::Mode::Cyclic << Cells{{180, 180}, {0, 180}, {180, 0}, {0, 0}}
                                         << QList<Cells>{{{180, 180}, {0, 180}, {180, 0}, {0, 0}},
                                                         {{180, 180}, {0, 180}, {180, 0}, {0, 0}}};
    QTest::newRow("block beside the open frame")
        << universe::Mode::Open << Cells{{1, 1}, {2, 1}, {1, 2}, {2, 2}}
        << QList<Cells>{{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}};
    QTest::newRow("block beside the far open frame")
        << universe::Mode::Open << Cells{{178, 178}, {179, 178}, {178, 179}, {179, 179}}
        << QList<Cells>{{{178, 178}, {179, 178}, {178, 179}, {179, 179}}};
    QTest::newRow("blinker in open row 1") << universe::Mode::Open << Cells{{5, 1}, {6, 1}, {7, 1}}
                                           << QList<Cells>{{{6, 1}, {6, 2}}, {}};
    QTest::newRow("blinker in open column 179") << universe::Mode::Open << Cells{{179, 5}, {179, 6}, {179, 7}}
                                                << QList<Cells>{{{178, 6}, {179, 6}}, {}};
    // The same blinker in the cyclic universe reaches across row 0 to row 180.
    QTest::newRow("blinker in cyclic row 1") << universe::Mode::Cyclic << Cells{{5, 1}, {6, 1}, {7, 1}}
                                             << QList<Cells>{{{6, 0}, {6, 1}, {6, 2}}};
    QTest::newRow("glider over the corner")
        << universe::Mode::Cyclic << Cells{{179, 178}, {180, 179}, {178, 180}, {179, 180}, {180, 180}}
        << QList<Cells>{{{178, 179}, {180, 179}, {179, 180}, {180, 180}, {179, 0}},
                        {{180, 179}, {178, 180}, {180, 180}, {179, 0}, {180, 0}},
                        {{179, 179}, {180, 180}, {0, 180}, {179, 0}, {180, 0}},
                        {{180, 179}, {0, 180}, {179, 0}, {180, 0}, {0, 0}}};
}

void TestUniverse::generations()
{
    QFETCH(universe::Mode, mode);
    QFETCH(Cells, start);
    QFETCH(QList<Cells>, expected);

    Fixture f(mode);
    f.set(start);
    f.u.CountCells();
    QCOMPARE(f.u.liveCount(), int(start.size()));

    Cells before = start;
    for (int g = 0; g < expected.size(); ++g) {
        const Cells &after = expected[g];
        f.u.NextGeneration();
        QCOMPARE(changedCells(f.picture.take()), flipped(before, after));
        checkMirrors(f, after);
        QCOMPARE(f.u.liveCount(), int(after.size()));
        QCOMPARE(f.u.generations(), g + 1);
        QCOMPARE(f.u.StopFlag(), after.isEmpty());
        before = after;
    }
}

// A still life, stepped once so that nothing is moving, and then the switch to
// the open universe kills the half of a block that lies on the frame: the
// other half must die at the next step, like any pair of lonely cells.
void TestUniverse::stillLifeAfterSwitch_data()
{
    QTest::addColumn<Cells>("start");
    QTest::addColumn<Cells>("afterSwitch");

    // A block well away from the frame, which must survive both the switch and the step. It keeps
    // the universe from dying out, so the counter ends at 4 and not at 0.
    const Cells far{{90, 90}, {91, 90}, {90, 91}, {91, 91}};
    QTest::newRow("block across column 0") << Cells{{0, 40}, {1, 40}, {0, 41}, {1, 41}} + far << far;
    QTest::newRow("block across column 180") << Cells{{179, 40}, {180, 40}, {179, 41}, {180, 41}} + far << far;
    QTest::newRow("block across row 0") << Cells{{40, 0}, {41, 0}, {40, 1}, {41, 1}} + far << far;
    QTest::newRow("block across row 180") << Cells{{40, 179}, {41, 179}, {40, 180}, {41, 180}} + far << far;
}

void TestUniverse::stillLifeAfterSwitch()
{
    QFETCH(Cells, start);
    QFETCH(Cells, afterSwitch);

    Fixture f;
    f.set(start);
    f.u.CountCells();
    f.u.NextGeneration();
    f.u.NextGeneration();
    checkMirrors(f, start);
    f.u.SetBorderMode(universe::Mode::Open);
    f.u.CountCells();
    f.u.NextGeneration();
    checkMirrors(f, afterSwitch);
    QCOMPARE(f.u.liveCount(), int(afterSwitch.size()));
}

// The counter goes down for each death and up for each birth: the horizontal
// blinker at (10, 10) hides (10, 10) and (12, 10) and shows (11, 9) and
// (11, 11), and the counter moves by those four from wherever it stood.
void TestUniverse::blinkerCountsDownAndUp()
{
    for (int drawnAfterCount : {0, 1}) {
        Fixture f;
        f.set({{10, 10}, {11, 10}, {12, 10}});
        f.u.CountCells();
        if (drawnAfterCount)
            f.set({{90, 90}, {90, 91}, {91, 90}, {91, 91}});  // a block, not counted

        f.u.NextGeneration();

        const universe::Changes changes = f.picture.take();
        QCOMPARE(changedCells(changes), (CellList{{10, 10}, {11, 9}, {11, 11}, {12, 10}}));
        QCOMPARE(f.picture.difference(), QString());
        QCOMPARE(f.u.liveCount(), 3);
    }
}

// A centre cell, dead or live, with n of its eight neighbours live: which n,
// and which of them, must not matter beyond the rule.
void TestUniverse::neighbourCount_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("arrangement");  // 0: the first n neighbours, 1: the last n, 2: every other
    QTest::addColumn<bool>("liveAfter");

    const struct {
        universe::Mode mode;
        QPoint centre;
        const char *where;
    } places[] = {{universe::Mode::Cyclic, {90, 90}, "middle"},
                  {universe::Mode::Cyclic, {0, 0}, "torus corner"},
                  {universe::Mode::Cyclic, {180, 97}, "torus right edge"},
                  {universe::Mode::Open, {90, 90}, "open middle"},
                  {universe::Mode::Open, {2, 178}, "open near frame"}};
    for (const auto &place : places)
        for (bool alive : {false, true})
            for (int n = 0; n <= 8; ++n)
                for (int arrangement = 0; arrangement < 3; ++arrangement) {
                    if (arrangement == 2 && n > 4)
                        continue;
                    const bool liveAfter = reference::livesOn(alive, n);
                    QTest::addRow("%s %s n=%d arrangement %d", place.where, alive ? "live" : "dead", n,
                                  arrangement)
                        << place.mode << place.centre << alive << n << arrangement << liveAfter;
                }
}

void TestUniverse::neighbourCount()
{
    QFETCH(universe::Mode, mode);
    QFETCH(QPoint, centre);
    QFETCH(bool, alive);
    QFETCH(int, n);
    QFETCH(int, arrangement);
    QFETCH(bool, liveAfter);

    const int x = centre.x(), y = centre.y();
    const int xl = (x + 180) % 181, xr = (x + 1) % 181, yu = (y + 180) % 181, yd = (y + 1) % 181;
    const QPoint neighbours[8] = {{xl, yu}, {xl, y}, {xl, yd}, {x, yu}, {x, yd}, {xr, yu}, {xr, y}, {xr, yd}};
    Cells cells;
    for (int i = 0; i < n; ++i)
        cells.append(neighbours[arrangement == 0 ? i : arrangement == 1 ? 7 - i : 2 * i]);
    if (alive)
        cells.append(centre);

    Fixture f(mode);
    f.set(cells);
    f.u.CountCells();
    f.u.NextGeneration();

    QCOMPARE(f.u.Grid(x, y), liveAfter);
    QCOMPARE(f.u.NextGrid(x, y), std::int16_t(liveAfter ? -1 : 0));
    f.picture.take();
    QCOMPARE(f.picture.at(x, y).visible, liveAfter);
}

void TestUniverse::countCells()
{
    Fixture f;
    f.u.CountCells();
    QCOMPARE(f.u.liveCount(), 0);

    // Editing does not count; the recount does, over the whole universe.
    f.set({{0, 0}, {180, 180}, {0, 180}, {90, 45}});
    QCOMPARE(f.u.liveCount(), 0);
    f.u.CountCells();
    QCOMPARE(f.u.liveCount(), 4);
    QVERIFY(!f.u.hasChanges());

    // Killing the frame by the open universe leaves the old number until the recount.
    f.u.SetBorderMode(universe::Mode::Open);
    QCOMPARE(f.u.liveCount(), 4);
    f.u.CountCells();
    QCOMPARE(f.u.liveCount(), 1);

    // Every cell live.
    Fixture full;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            full.u.CopiaEspanso(true, x, y);
    full.u.CountCells();
    QCOMPARE(full.u.liveCount(), 32761);
    full.u.NextGeneration();
    QCOMPARE(full.u.liveCount(), 0);
    QVERIFY(full.u.StopFlag());
    full.u.CountCells();
    QCOMPARE(full.u.liveCount(), 0);
}

// The stop test reads the counter after the generation, whatever the cells
// are, and never clears the flag.
void TestUniverse::stopTest_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<bool>("recount");
    QTest::addColumn<bool>("flagBefore");
    QTest::addColumn<bool>("flagAfter");

    QTest::newRow("empty") << Cells{} << true << false << true;
    QTest::newRow("last cells die") << Cells{{3, 3}, {4, 3}} << true << false << true;
    QTest::newRow("blinker lives on") << Cells{{10, 10}, {11, 10}, {12, 10}} << true << false << false;
    QTest::newRow("flag stays set") << Cells{{10, 10}, {11, 10}, {12, 10}} << true << true << true;
    // Without the recount the counter is still 0 after the drawing, and the
    // blinker's two deaths and two births leave it there.
    QTest::newRow("counter not recounted") << Cells{{10, 10}, {11, 10}, {12, 10}} << false << false << true;
}

void TestUniverse::stopTest()
{
    QFETCH(Cells, cells);
    QFETCH(bool, recount);
    QFETCH(bool, flagBefore);
    QFETCH(bool, flagAfter);

    Fixture f;
    f.set(cells);
    if (recount)
        f.u.CountCells();
    f.u.setGenerations(41);
    // A flag that is already set doesn't hold the step back: in that row too the generation
    // counter must go from 41 to 42.
    f.u.setStopFlag(flagBefore);
    f.u.NextGeneration();
    QCOMPARE(f.u.StopFlag(), flagAfter);
    QCOMPARE(f.u.generations(), 42);
}

// The engine and the plain universe side by side on random soups: after every
// generation the same grids, the same counters, and the picture made of the
// changes taken shows what the plain universe shows, every change recorded
// being a marker that shows otherwise. Now and then cells are drawn or the
// mode switched between two generations, without a recount, as the window
// allows after "Stop".
void TestUniverse::againstReference_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("edits");
    QTest::addRow("cyclic") << universe::Mode::Cyclic << 1u << false;
    QTest::addRow("open") << universe::Mode::Open << 2u << false;
    QTest::addRow("cyclic with edits") << universe::Mode::Cyclic << 3u << true;
    QTest::addRow("open with edits") << universe::Mode::Open << 4u << true;
}

void TestUniverse::againstReference()
{
    QFETCH(universe::Mode, mode);
    QFETCH(unsigned, seed);
    QFETCH(bool, edits);

    auto fast = std::make_unique<universe::Universe>();
    MarkerPicture picture(*fast);
    auto plain = std::make_unique<ReferenceUniverse>();
    std::mt19937 random(seed);
    auto both = [&](auto action) {
        action(*fast);
        action(*plain);
    };
    // Every recorded change a marker of the plain universe that changed.
    auto checkPicture = [&](const std::vector<std::vector<bool>> &shownBefore, int g) {
        const universe::Changes changes = picture.take();
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y) {
                if (picture.at(x, y) != MarkerPicture::Marker{plain->markerShown(x, y), plain->markerColor(x, y)})
                    return QStringLiteral("generation %1: marker (%2, %3) differs").arg(g).arg(x).arg(y);
                if (changes.cells.test(x, y) && shownBefore[x][y] == plain->markerShown(x, y))
                    return QStringLiteral("generation %1: (%2, %3) recorded unchanged").arg(g).arg(x).arg(y);
            }
        return QString();
    };
    auto shown = [&] {
        std::vector<std::vector<bool>> markers(181, std::vector<bool>(181));
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                markers[x][y] = plain->markerShown(x, y);
        return markers;
    };

    both([](auto &u) { u.InitUniverse(); });
    both([&](auto &u) { u.SetBorderMode(mode); });
    std::bernoulli_distribution live(0.35);
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (live(random))
                both([&](auto &u) { u.CopiaEspanso(true, x, y); });
    both([](auto &u) { u.CountCells(); });
    picture.take();
    QCOMPARE(picture.difference(), QString());

    std::uniform_int_distribution<int> coordinate(-2, 182);
    for (int g = 1; g <= 1200; ++g) {
        if (edits && g % 97 == 0) {
            for (int i = 0; i < 40; ++i) {
                const int x = coordinate(random), y = coordinate(random);
                if (i % 3 == 0)
                    both([&](auto &u) { u.toggleCell(x, y); });
                else
                    both([&](auto &u) { u.CopiaEspanso(i % 3 == 1, x, y); });
            }
            if (g % 291 == 0)
                both([&](auto &u) { u.SetBorderMode(u.Orlo() == universe::Mode::Open ? universe::Mode::Cyclic
                                                                                 : universe::Mode::Open); });
            if (g % 194 == 0)
                both([](auto &u) { u.CountCells(); });
            picture.take();
        }
        const auto before = shown();
        both([](auto &u) { u.NextGeneration(); });

        const QString difference = checkPicture(before, g);
        if (!difference.isEmpty())
            QFAIL(qPrintable(difference));
        QCOMPARE(fast->liveCount(), plain->liveCount());
        QCOMPARE(fast->generations(), plain->generations());
        QCOMPARE(fast->StopFlag(), plain->StopFlag());
        QCOMPARE(fast->Orlo(), plain->Orlo());
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (fast->Grid(x, y) != plain->Grid(x, y) || fast->NextGrid(x, y) != plain->NextGrid(x, y))
                    QFAIL(qPrintable(QStringLiteral("generation %1: cell (%2, %3) differs").arg(g).arg(x).arg(y)));
    }
    QVERIFY(fast->liveCount() > 0);
}

// Fast forward holds the notice of a change and gives it at its frames: the
// changes are recorded all the while, and each frame announces them once.
void TestUniverse::heldNotice()
{
    Fixture f;
    f.set({{10, 10}, {11, 10}, {12, 10}});
    const int notices = f.picture.notices;
    f.u.holdChangeNotice(true);
    f.u.NextGeneration();
    f.u.toggleCell(100, 100);
    QCOMPARE(f.picture.notices, notices);
    QVERIFY(f.u.hasChanges());
    f.u.announceChanges();
    f.u.announceChanges();
    f.u.NextGeneration();
    QCOMPARE(f.picture.notices, notices + 1);
    checkMirrors(f, {{10, 10}, {11, 10}, {12, 10}});  // the lone cell died

    f.u.announceChanges();  // nothing to announce
    f.u.NextGeneration();
    QCOMPARE(f.picture.notices, notices + 1);
    f.u.holdChangeNotice(false);
    QCOMPARE(f.picture.notices, notices + 2);
    checkMirrors(f, {{11, 9}, {11, 10}, {11, 11}});
    f.u.NextGeneration();
    QCOMPARE(f.picture.notices, notices + 3);
}

// The tests need no application object or event loop. The class with Q_OBJECT is defined in this
// .cpp, so the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestUniverse)
#include "test_universe.moc"
