/*
 * Checks universe::Universe through what a caller and its marker sink can observe: both grids, the
 * counters, the stop flag and the log of marker calls. Most cases are tables of live cells written
 * by hand; a Fixture starts the universe and draws the cells, the test acts on it, and
 * checkMirrors compares the cells, both grids and the markers in one go. Drawing leaves the live
 * counter alone, so a test that relies on the counter calls CountCells before it steps. The call
 * log grows until it is cleared, so it is emptied just before the action whose calls are compared.
 * The last test needs no table: it drives the engine and ReferenceUniverse with the same random
 * edits and compares them after each generation.
 */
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
using Call = RecordingSink::Call;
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

// A universe straight after start-up, with its sink, and the calls of the
// start-up forgotten.
struct Fixture {
    // The sink has to stand before the universe: members are built in this order and destroyed in
    // reverse, and the universe is handed a reference to the sink.
    RecordingSink sink;
    universe::Universe u{sink};

    explicit Fixture(int orlo = 0)
    {
        // InitUniverse comes first because it creates the markers that SetBorderMode recolours. It
        // leaves the mode at 0, so the cyclic case needs no switch.
        u.InitUniverse();
        if (orlo != 0)
            u.SetBorderMode(orlo);
        sink.calls.clear();
    }

    // Adds cells to those already live. In the open universe CopiaEspanso refuses the frame, so
    // frame cells in the list are dropped there without a failure.
    void set(const Cells &cells)
    {
        for (const QPoint &p : cells)
            u.CopiaEspanso(true, p.x(), p.y());
        sink.calls.clear();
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
// both grids, and each marker visible exactly on a live cell (or on the red
// frame of the open universe).
void checkMirrors(const Fixture &f, const Cells &expected)
{
    // By default a failed QCOMPARE returns from this helper only: the test is marked as failed,
    // but the caller carries on with its next statement.
    QCOMPARE(f.live(), sorted(expected));
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            const bool live = f.u.Grid(x, y);
            // The next grid stores -1 for a live cell and 0 for a dead one. The cast is needed
            // because QCOMPARE wants the same type on both sides.
            QCOMPARE(f.u.NextGrid(x, y), std::int16_t(live ? -1 : 0));
            const RecordingSink::Marker &m = f.sink.marker(x, y);
            // In the open universe a frame marker is visible although its cell is dead, so
            // visibility alone doesn't mean life there; the colour tells the two apart.
            const bool redFrame = f.u.Orlo() != 0 && onFrame(x, y);
            QCOMPARE(m.visible, live || redFrame);
            QCOMPARE(m.color, redFrame ? FrameColor : LiveColor);
        }
}

// The marker calls one generation must make: one per changed cell, in marker
// order (column by column, each column top to bottom).
std::vector<Call> changeCalls(const Cells &before, const Cells &after)
{
    // Only cells that differ between the lists give a call. When a blinker turns, its centre is in
    // both lists and is skipped, so four calls remain: two deaths and two births. The order inside
    // the two lists doesn't matter, as they are only asked whether they contain a cell.
    std::vector<Call> calls;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            const bool was = before.contains(QPoint(x, y)), is = after.contains(QPoint(x, y));
            if (was != is)
                calls.push_back({Call::Visible, markerIndex(x, y), is});
        }
    return calls;
}

}  // namespace

// QTest runs the private slots as tests. A slot ending in _data isn't a test itself: it fills the
// table for the slot of the same name, which then runs once per row and reads the columns with
// QFETCH. Column names and types must match in both.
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
};

void TestUniverse::initUniverse()
{
    RecordingSink sink;
    universe::Universe u(sink);
    u.InitUniverse();

    // One Create call for each cell: 181 * 181 = 32761.
    QCOMPARE(sink.calls.size(), std::size_t(32761));
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            // Marker numbers start at 1, so cell (1, 0) is 182. The call log counts from 0, hence
            // k - 1, while the markers are looked up by k itself.
            const int k = x * 181 + y + 1;
            QCOMPARE(sink.calls[k - 1], (Call{Call::Create, k, LiveColor}));
            QCOMPARE(sink.markers[k].x, x);
            QCOMPARE(sink.markers[k].y, y);
            QVERIFY(!sink.markers[k].visible);
        }
    QCOMPARE(markerIndex(0, 0), 1);
    QCOMPARE(markerIndex(0, 180), 181);
    QCOMPARE(markerIndex(1, 0), 182);
    QCOMPARE(markerIndex(180, 180), 32761);
    QCOMPARE(u.Orlo(), 0);
    QCOMPARE(u.Color(), LiveColor);
    QCOMPARE(u.liveCount(), 0);
    QCOMPARE(u.generations(), 0);
    Fixture f;
    checkMirrors(f, {});
}

void TestUniverse::copiaEspanso_data()
{
    QTest::addColumn<int>("orlo");
    QTest::addColumn<Cells>("before");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<Cells>("after");
    // Tells whether exactly one marker call is expected, or none. It depends on whether the cell
    // may be written, not on whether its state changes.
    QTest::addColumn<bool>("writes");

    QTest::newRow("cyclic frame cell born") << 0 << Cells{} << true << QPoint(0, 5) << Cells{{0, 5}} << true;
    QTest::newRow("open frame cell ignored") << 1 << Cells{} << true << QPoint(0, 5) << Cells{} << false;
    QTest::newRow("open frame corner ignored") << 1 << Cells{} << true << QPoint(180, 180) << Cells{} << false;
    QTest::newRow("open interior cell born") << 1 << Cells{} << true << QPoint(1, 179) << Cells{{1, 179}} << true;
    QTest::newRow("live cell killed") << 0 << Cells{{10, 20}, {10, 21}} << false << QPoint(10, 20)
                                      << Cells{{10, 21}} << true;
    // Writing the state a cell already has still makes its marker call.
    QTest::newRow("same state again") << 0 << Cells{{10, 20}} << true << QPoint(10, 20)
                                      << Cells{{10, 20}} << true;
    QTest::newRow("x below 0") << 0 << Cells{{0, 5}} << true << QPoint(-1, 5) << Cells{{0, 5}} << false;
    QTest::newRow("x above 180") << 0 << Cells{} << true << QPoint(181, 0) << Cells{} << false;
    // A range check on the marker number alone would not catch this: (5, -1) works out as 5 * 181
    // - 1 + 1 = 905, the number of (4, 180). Likewise (5, 181) in the next row gives 1087, the
    // number of (6, 0). Each coordinate has to be checked by itself.
    QTest::newRow("y below 0") << 0 << Cells{} << true << QPoint(5, -1) << Cells{} << false;
    QTest::newRow("y above 180") << 1 << Cells{} << true << QPoint(5, 181) << Cells{} << false;
    // The two ends of the signed 16-bit range.
    QTest::newRow("far out") << 0 << Cells{} << false << QPoint(32767, -32768) << Cells{} << false;
}

void TestUniverse::copiaEspanso()
{
    QFETCH(int, orlo);
    QFETCH(Cells, before);
    QFETCH(bool, flag);
    QFETCH(QPoint, cell);
    QFETCH(Cells, after);
    QFETCH(bool, writes);

    Fixture f(orlo);
    f.set(before);
    // Counted before the edit, so that the last check can show that CopiaEspanso leaves the
    // counter as it was, even when a cell is born or killed.
    f.u.CountCells();
    const int counted = f.u.liveCount();

    f.u.CopiaEspanso(flag, cell.x(), cell.y());

    checkMirrors(f, after);
    if (writes)
        QCOMPARE(f.sink.calls, (std::vector<Call>{{Call::Visible, markerIndex(cell.x(), cell.y()), flag}}));
    else
        QVERIFY(f.sink.calls.empty());
    QCOMPARE(f.u.liveCount(), counted);
}

// The first four toggles hit two frame cells and two places just outside the grid, and none of
// them may reach the sink. The two toggles at (90, 90) then show that an interior cell still goes
// both ways.
void TestUniverse::toggleCellKeepsTheOpenFrame()
{
    Fixture f(1);
    f.u.toggleCell(0, 90);
    f.u.toggleCell(90, 180);
    f.u.toggleCell(-1, 90);
    f.u.toggleCell(181, 90);
    QVERIFY(f.sink.calls.empty());
    f.u.toggleCell(90, 90);
    checkMirrors(f, {{90, 90}});
    f.u.toggleCell(90, 90);
    checkMirrors(f, {});
}

void TestUniverse::setBorderMode_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("to open") << 0 << 1;
    QTest::addRow("back to cyclic") << 1 << 0;
    // Setting the mode already in force is no shortcut: the frame is cleared and the full series
    // of marker calls is made again.
    QTest::addRow("open again") << 1 << 1;
    QTest::addRow("cyclic again") << 0 << 0;
}

void TestUniverse::setBorderMode()
{
    QFETCH(int, from);
    QFETCH(int, to);

    Fixture f(from);
    // Live cells on every side of the frame (possible only while cyclic) and inside.
    const Cells frame{{0, 0}, {0, 90}, {180, 7}, {42, 0}, {99, 180}, {180, 180}};
    // Three of these cells touch the frame's corners from inside, so clearing one ring too many
    // would kill them.
    const Cells inside{{1, 1}, {90, 90}, {179, 179}, {1, 179}};
    // From the cyclic mode all ten cells are drawn; from the open mode the six frame cells are
    // refused and four remain.
    f.set(frame + inside);
    f.u.CountCells();
    const int counted = f.u.liveCount();

    f.u.SetBorderMode(to);

    QCOMPARE(f.u.Orlo(), to);
    checkMirrors(f, inside);
    // The switch doesn't recount. Coming from the cyclic mode the counter still says 10 here,
    // though only the four inside cells live.
    QCOMPARE(f.u.liveCount(), counted);

    // Column 0, column 180, row 0, row 180; colour first, then visibility.
    const universe::Rgb color = to ? FrameColor : LiveColor;
    // Four runs of 181 cells make 724 visits for 720 frame cells, because each corner lies on a
    // column and on a row and is visited twice. With two calls a visit, 1448 calls are expected.
    std::vector<Call> expected;
    auto visit = [&](int x, int y) {
        expected.push_back({Call::Color, markerIndex(x, y), color});
        expected.push_back({Call::Visible, markerIndex(x, y), to != 0});
    };
    for (int y = 0; y <= 180; ++y)
        visit(0, y);
    for (int y = 0; y <= 180; ++y)
        visit(180, y);
    for (int x = 0; x <= 180; ++x)
        visit(x, 0);
    for (int x = 0; x <= 180; ++x)
        visit(x, 180);
    QCOMPARE(f.sink.calls, expected);
}

void TestUniverse::clearInterior_data()
{
    QTest::addColumn<int>("orlo");
    QTest::addRow("cyclic") << 0;
    QTest::addRow("open") << 1;
}

void TestUniverse::clearInterior()
{
    QFETCH(int, orlo);

    Fixture f(orlo);
    f.set({{0, 0}, {1, 1}, {90, 90}, {179, 179}, {180, 3}});
    f.u.CountCells();
    f.u.NextGeneration();
    // A value that is neither the starting 0 nor the 1 left by the step, so the check below would
    // notice a reset.
    f.u.setGenerations(7);
    const int counted = f.u.liveCount();
    f.sink.calls.clear();

    f.u.ClearInterior();

    checkMirrors(f, {});
    QCOMPARE(f.u.liveCount(), counted);
    QCOMPARE(f.u.generations(), 7);
    std::vector<Call> expected;
    // Dead cells are told to hide as well, so the number of calls depends on the mode alone: 181 *
    // 181 = 32761 when cyclic, and 179 * 179 = 32041 when open, where the red frame must stay
    // visible.
    for (int x = orlo; x <= 180 - orlo; ++x)
        for (int y = orlo; y <= 180 - orlo; ++y)
            expected.push_back({Call::Visible, markerIndex(x, y), false});
    QCOMPARE(f.sink.calls, expected);
}

// Each row: a universe, then the live cells after each of its generations.
void TestUniverse::generations_data()
{
    QTest::addColumn<int>("orlo");
    QTest::addColumn<Cells>("start");
    // The cells of a generation may be listed in any order, but none twice: the length of the list
    // is compared with the live counter.
    QTest::addColumn<QList<Cells>>("expected");

    QTest::newRow("empty cyclic") << 0 << Cells{} << QList<Cells>{{}, {}};
    QTest::newRow("empty open") << 1 << Cells{} << QList<Cells>{{}};
    QTest::newRow("single cell dies") << 0 << Cells{{50, 50}} << QList<Cells>{{}};
    QTest::newRow("blinker") << 0 << Cells{{10, 10}, {11, 10}, {12, 10}}
                             << QList<Cells>{{{11, 9}, {11, 10}, {11, 11}}, {{10, 10}, {11, 10}, {12, 10}}};
    QTest::newRow("blinker open") << 1 << Cells{{10, 10}, {11, 10}, {12, 10}}
                                  << QList<Cells>{{{11, 9}, {11, 10}, {11, 11}}};
    QTest::newRow("blinker across the torus")
        << 0 << Cells{{179, 50}, {180, 50}, {0, 50}}
        << QList<Cells>{{{180, 49}, {180, 50}, {180, 51}}, {{179, 50}, {180, 50}, {0, 50}}};
    QTest::newRow("vertical blinker across the torus")
        << 0 << Cells{{60, 180}, {60, 0}, {60, 1}}
        << QList<Cells>{{{59, 0}, {60, 0}, {61, 0}}, {{60, 180}, {60, 0}, {60, 1}}};
    QTest::newRow("corner block cyclic") << 0 << Cells{{180, 180}, {0, 180}, {180, 0}, {0, 0}}
                                         << QList<Cells>{{{180, 180}, {0, 180}, {180, 0}, {0, 0}},
                                                         {{180, 180}, {0, 180}, {180, 0}, {0, 0}}};
    QTest::newRow("block beside the open frame")
        << 1 << Cells{{1, 1}, {2, 1}, {1, 2}, {2, 2}}
        << QList<Cells>{{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}};
    QTest::newRow("block beside the far open frame")
        << 1 << Cells{{178, 178}, {179, 178}, {178, 179}, {179, 179}}
        << QList<Cells>{{{178, 178}, {179, 178}, {178, 179}, {179, 179}}};
    // The middle cell (6, 1) lives on with two neighbours and (6, 2) is born with three, but (6,
    // 0) would lie on the frame and stays dead. The pair that is left has one neighbour each and
    // dies in the second generation.
    QTest::newRow("blinker in open row 1") << 1 << Cells{{5, 1}, {6, 1}, {7, 1}}
                                           << QList<Cells>{{{6, 1}, {6, 2}}, {}};
    QTest::newRow("blinker in open column 179") << 1 << Cells{{179, 5}, {179, 6}, {179, 7}}
                                                << QList<Cells>{{{178, 6}, {179, 6}}, {}};
    // The same blinker in the cyclic universe reaches across row 0 to row 180.
    QTest::newRow("blinker in cyclic row 1") << 0 << Cells{{5, 1}, {6, 1}, {7, 1}}
                                             << QList<Cells>{{{6, 0}, {6, 1}, {6, 2}}};
    // After four generations a glider has its first shape again, moved by one cell in x and in y.
    // Modulo 181 that takes (179, 178) to (180, 179) and (180, 180) to (0, 0), as the last list
    // shows.
    QTest::newRow("glider over the corner")
        << 0 << Cells{{179, 178}, {180, 179}, {178, 180}, {179, 180}, {180, 180}}
        << QList<Cells>{{{178, 179}, {180, 179}, {179, 180}, {180, 180}, {179, 0}},
                        {{180, 179}, {178, 180}, {180, 180}, {179, 0}, {180, 0}},
                        {{179, 179}, {180, 180}, {0, 180}, {179, 0}, {180, 0}},
                        {{180, 179}, {0, 180}, {179, 0}, {180, 0}, {0, 0}}};
}

void TestUniverse::generations()
{
    QFETCH(int, orlo);
    QFETCH(Cells, start);
    QFETCH(QList<Cells>, expected);

    Fixture f(orlo);
    f.set(start);
    // NextGeneration only adds births to the counter and subtracts deaths, so it needs a true
    // starting value.
    f.u.CountCells();
    // Also guards the table: a start cell on the open frame or named twice would make the count
    // smaller than the list.
    QCOMPARE(f.u.liveCount(), int(start.size()));

    Cells before = start;
    for (int g = 0; g < expected.size(); ++g) {
        const Cells &after = expected[g];
        f.sink.calls.clear();
        f.u.NextGeneration();
        checkMirrors(f, after);
        QCOMPARE(f.sink.calls, changeCalls(before, after));
        QCOMPARE(f.u.liveCount(), int(after.size()));
        QCOMPARE(f.u.generations(), g + 1);
        // A step never clears the flag, so this comparison relies on an empty universe staying
        // empty.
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
    // Two steps that change no cell. A shortcut that passes over quiet regions would see nothing
    // to do here, so the switch itself must bring the neighbours of the cells it kills back into
    // play.
    f.u.NextGeneration();
    f.u.NextGeneration();
    checkMirrors(f, start);
    f.u.SetBorderMode(1);
    // The counter still says 8 after the switch. The recount makes it 6, and the two deaths of the
    // next step bring it to 4; without the recount it would end at 6.
    f.u.CountCells();
    f.u.NextGeneration();
    checkMirrors(f, afterSwitch);
    QCOMPARE(f.u.liveCount(), int(afterSwitch.size()));
}

// The counter goes down for each death and up for each birth as the pass
// reaches it: the horizontal blinker at (10, 10) hides (10, 10), shows (11, 9)
// and (11, 11), then hides (12, 10).
void TestUniverse::blinkerCountsDownAndUp()
{
    struct CountingSink : RecordingSink {
        // The universe needs the sink at construction, so the pointer can only be set afterwards.
        // It must be set before InitUniverse and the drawing, since setMarkerVisible follows it
        // without a check.
        const universe::Universe *u = nullptr;
        std::vector<int> counts;
        void setMarkerVisible(int k, bool visible) override
        {
            // The base class keeps the call log and the marker states; without this call the
            // comparison of sink.calls below would have nothing to look at.
            RecordingSink::setMarkerVisible(k, visible);
            counts.push_back(u->liveCount());
        }
    } sink;
    universe::Universe u(sink);
    sink.u = &u;
    u.InitUniverse();
    for (int x : {10, 11, 12})
        u.CopiaEspanso(true, x, 10);
    u.CountCells();
    sink.calls.clear();
    // Drawing goes through the same override, so its counts have to go too, along with its calls.
    sink.counts.clear();

    u.NextGeneration();

    QCOMPARE(sink.calls, (std::vector<Call>{{Call::Visible, markerIndex(10, 10), false},
                                            {Call::Visible, markerIndex(11, 9), true},
                                            {Call::Visible, markerIndex(11, 11), true},
                                            {Call::Visible, markerIndex(12, 10), false}}));
    // The engine reports before or after its own count; either way the
    // sequence is down, up, up, down around the start value 3.
    const std::vector<int> after{2, 3, 4, 3}, before{3, 2, 3, 4};
    QVERIFY2(sink.counts == after || sink.counts == before, "counter does not follow the cells");
    QCOMPARE(u.liveCount(), 3);
}

// A centre cell, dead or live, with n of its eight neighbours live: which n,
// and which of them, must not matter beyond the rule.
void TestUniverse::neighbourCount_data()
{
    QTest::addColumn<int>("orlo");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("arrangement");  // 0: the first n neighbours, 1: the last n, 2: every other
    QTest::addColumn<bool>("liveAfter");

    // The open places must have all eight neighbours off the frame, or the Fixture would refuse
    // some and n would be wrong. (2, 178) is as near to a corner as that allows: its neighbours
    // span columns 1 to 3 and rows 177 to 179.
    const struct {
        int orlo;
        QPoint centre;
        const char *where;
    } places[] = {{0, {90, 90}, "middle"},
                  {0, {0, 0}, "torus corner"},
                  {0, {180, 97}, "torus right edge"},
                  {1, {90, 90}, "open middle"},
                  {1, {2, 178}, "open near frame"}};
    // Five places, two states and 23 pairs of n and arrangement make 230 rows.
    for (const auto &place : places)
        for (bool alive : {false, true})
            for (int n = 0; n <= 8; ++n)
                for (int arrangement = 0; arrangement < 3; ++arrangement) {
                    // Every other neighbour means the indices 0, 2, 4 and 6, so four is the limit;
                    // a fifth would be index 8, past the end of the array.
                    if (arrangement == 2 && n > 4)
                        continue;
                    const bool liveAfter = reference::livesOn(alive, n);
                    QTest::addRow("%s %s n=%d arrangement %d", place.where, alive ? "live" : "dead", n,
                                  arrangement)
                        << place.orlo << place.centre << alive << n << arrangement << liveAfter;
                }
}

void TestUniverse::neighbourCount()
{
    QFETCH(int, orlo);
    QFETCH(QPoint, centre);
    QFETCH(bool, alive);
    QFETCH(int, n);
    QFETCH(int, arrangement);
    QFETCH(bool, liveAfter);

    const int x = centre.x(), y = centre.y();
    // Adding 180 steps back by one without a negative remainder: 90 gives 270 % 181 = 89, and 0
    // wraps to 180. Adding 1 takes 180 to 0.
    const int xl = (x + 180) % 181, xr = (x + 1) % 181, yu = (y + 180) % 181, yd = (y + 1) % 181;
    const QPoint neighbours[8] = {{xl, yu}, {xl, y}, {xl, yd}, {x, yu}, {x, yd}, {xr, yu}, {xr, y}, {xr, yd}};
    Cells cells;
    // With n = 3 the arrangements pick the indices 0, 1, 2, then 7, 6, 5, then 0, 2, 4.
    for (int i = 0; i < n; ++i)
        cells.append(neighbours[arrangement == 0 ? i : arrangement == 1 ? 7 - i : 2 * i]);
    if (alive)
        cells.append(centre);

    Fixture f(orlo);
    f.set(cells);
    f.u.CountCells();
    f.u.NextGeneration();

    // Only the centre is judged; its neighbours live or die by their own counts.
    QCOMPARE(f.u.Grid(x, y), liveAfter);
    QCOMPARE(f.u.NextGrid(x, y), std::int16_t(liveAfter ? -1 : 0));
    QCOMPARE(f.sink.marker(x, y).visible, liveAfter);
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
    // Neither the empty count nor the recount may touch a marker.
    QVERIFY(f.sink.calls.empty());

    // Killing the frame by the open universe leaves the old number until the recount.
    f.u.SetBorderMode(1);
    QCOMPARE(f.u.liveCount(), 4);
    f.u.CountCells();
    // Three of the four cells lay in corners and died with the frame; (90, 45) is left.
    QCOMPARE(f.u.liveCount(), 1);

    // Every cell live.
    Fixture full;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            full.u.CopiaEspanso(true, x, y);
    full.u.CountCells();
    QCOMPARE(full.u.liveCount(), 32761);
    // On the full torus each cell has eight live neighbours, so all die at once and the counter
    // runs from 32761 down to 0. The recount afterwards shows that the grid agrees with it.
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
// generation the same grids, the same marker calls in the same order and the
// same counters. Now and then cells are drawn or the mode switched between two
// generations, without a recount, as the window allows after "Stop".
void TestUniverse::againstReference_data()
{
    QTest::addColumn<int>("orlo");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("edits");
    QTest::addRow("cyclic") << 0 << 1u << false;
    QTest::addRow("open") << 1 << 2u << false;
    QTest::addRow("cyclic with edits") << 0 << 3u << true;
    QTest::addRow("open with edits") << 1 << 4u << true;
}

void TestUniverse::againstReference()
{
    QFETCH(int, orlo);
    QFETCH(unsigned, seed);
    QFETCH(bool, edits);

    RecordingSink fastSink, plainSink;
    auto fast = std::make_unique<universe::Universe>(fastSink);
    auto plain = std::make_unique<ReferenceUniverse>(plainSink);
    // A fixed seed makes a failure repeatable. The distributions are not specified down to their
    // results, so another standard library may draw a different soup from the same seed.
    std::mt19937 random(seed);
    // Runs the action on the engine first and then on the plain universe. Random values must be
    // drawn outside the action: drawn inside, they would differ between the two.
    auto both = [&](auto action) {
        action(*fast);
        action(*plain);
    };

    both([](auto &u) { u.InitUniverse(); });
    both([&](auto &u) { u.SetBorderMode(orlo); });
    std::bernoulli_distribution live(0.35);
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (live(random))
                both([&](auto &u) { u.CopiaEspanso(true, x, y); });
    both([](auto &u) { u.CountCells(); });
    QCOMPARE(fastSink.calls, plainSink.calls);

    // Reaches two cells beyond the grid on each side, so some edits are ones that both universes
    // must ignore.
    std::uniform_int_distribution<int> coordinate(-2, 182);
    for (int g = 1; g <= 1200; ++g) {
        // Twelve rounds of edits, at generations 97 to 1164. The periods inside are multiples of
        // 97, as they would otherwise never be met: 291 switches the mode in every third round,
        // 194 recounts in every second. In the rounds without a recount both counters drift from
        // the cells, and must drift alike.
        if (edits && g % 97 == 0) {
            for (int i = 0; i < 40; ++i) {
                const int x = coordinate(random), y = coordinate(random);
                // Of the 40 edits 14 are toggles, 13 set a cell live and 13 set it dead.
                if (i % 3 == 0)
                    both([&](auto &u) { u.toggleCell(x, y); });
                else
                    both([&](auto &u) { u.CopiaEspanso(i % 3 == 1, x, y); });
            }
            if (g % 291 == 0)
                both([&](auto &u) { u.SetBorderMode(1 - u.Orlo()); });
            if (g % 194 == 0)
                both([](auto &u) { u.CountCells(); });
        }
        // Drops the calls of the edits as well, so the logs hold one generation only; what the
        // edits did to the cells shows in the grids compared below.
        fastSink.calls.clear();
        plainSink.calls.clear();
        both([](auto &u) { u.NextGeneration(); });

        if (fastSink.calls != plainSink.calls)
            QFAIL(qPrintable(QStringLiteral("generation %1: the marker calls differ").arg(g)));
        QCOMPARE(fast->liveCount(), plain->liveCount());
        QCOMPARE(fast->generations(), plain->generations());
        QCOMPARE(fast->StopFlag(), plain->StopFlag());
        QCOMPARE(fast->Orlo(), plain->Orlo());
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (fast->Grid(x, y) != plain->Grid(x, y) || fast->NextGrid(x, y) != plain->NextGrid(x, y))
                    QFAIL(qPrintable(QStringLiteral("generation %1: cell (%2, %3) differs").arg(g).arg(x).arg(y)));
    }
    // Two universes that had died out would agree trivially. With edits the last round, at 1164,
    // ends in a recount, so the counter can be relied on here.
    QVERIFY(fast->liveCount() > 0);
}

// The tests need no application object or event loop. The class with Q_OBJECT is defined in this
// .cpp, so the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestUniverse)
#include "test_universe.moc"
