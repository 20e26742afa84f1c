#include "MarkerPicture.h"

#include "Universe.h"

#include <QList>
#include <QPoint>
#include <QTest>
#include <functional>
#include <random>
#include <set>
#include <utility>

using universe::FrameColor;
using universe::LiveColor;
using universe::markerIndex;
using universe::onFrame;
using Markers = std::vector<MarkerPicture::Marker>;
using Action = std::function<void(universe::Universe &)>;

Q_DECLARE_METATYPE(Action)

namespace {

void draw(universe::Universe &u, const QList<QPoint> &cells)
{
    for (const QPoint &p : cells)
        u.CopiaEspanso(true, p.x(), p.y());
}

void soup(universe::Universe &u, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(0.35);
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (live(random))
                u.CopiaEspanso(true, x, y);
}

// Live cells on every side of the frame and inside, counted, some generations on.
const QList<QPoint> FrameCells{{0, 0}, {0, 90}, {180, 7}, {42, 0}, {99, 180}, {180, 180}};
const QList<QPoint> Inside{{1, 1}, {90, 90}, {91, 90}, {92, 90}, {179, 179}, {1, 179}};

const Action Drawing = [](universe::Universe &u) {
    draw(u, FrameCells + Inside);
    u.CountCells();
    u.setGenerations(12);
};
const Action OpenDrawing = [](universe::Universe &u) {
    u.SetBorderMode(universe::Mode::Open);
    draw(u, Inside);
    u.CountCells();
    u.setGenerations(5);
};
const Action CyclicSoup = [](universe::Universe &u) {
    soup(u, 7);
    u.CountCells();
    for (int g = 0; g < 3; ++g)
        u.NextGeneration();
};
const Action OpenSoup = [](universe::Universe &u) {
    u.SetBorderMode(universe::Mode::Open);
    soup(u, 8);
    u.CountCells();
    for (int g = 0; g < 3; ++g)
        u.NextGeneration();
};

// What the markers must be for the cells and the mode, whatever came before.
void checkMirrors(const universe::Universe &u, const MarkerPicture &picture)
{
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            const bool live = u.Grid(x, y), redFrame = u.Orlo() == universe::Mode::Open && onFrame(x, y);
            QVERIFY(!(live && redFrame));
            QCOMPARE(u.NextGrid(x, y), std::int16_t(live ? -1 : 0));
            QCOMPARE(picture.at(x, y).visible, live || redFrame);
            QCOMPARE(picture.at(x, y).color, redFrame ? FrameColor : LiveColor);
        }
}

// The markers a change recorded: one for each cell recorded, and the 720
// frame markers recoloured on a change of mode.
int changedMarkers(const universe::Changes &changes)
{
    return int(changedCells(changes).size()) + (changes.mode ? 4 * universe::Last : 0);
}

// After restoring `target` on a universe whose markers were `from`: the
// universe is the target in every cell, mode and counter, its picture is the
// target's, and the changes recorded are exactly the markers that differ: the
// cells whose marker is shown otherwise, and a change of mode where the
// frame's colour differs.
void checkRestored(const universe::Universe &u, const MarkerPicture &picture, const universe::Changes &changes,
                   const universe::Universe::State &target, const Markers &targetMarkers, const Markers &from)
{
    QCOMPARE(u.Orlo(), target.mode);
    QCOMPARE(u.liveCount(), target.liveCount);
    QCOMPARE(u.generations(), target.generations);
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (u.Grid(x, y) != target.cells.test(x, y))
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2) differs").arg(x).arg(y)));
    QVERIFY(u.state() == target);
    checkMirrors(u, picture);

    bool recoloured = false;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y) {
            const int k = markerIndex(x, y);
            QCOMPARE(picture.markers[k], targetMarkers[k]);
            recoloured |= from[k].color != targetMarkers[k].color;
            if (changes.cells.test(x, y) != (from[k].visible != targetMarkers[k].visible))
                QFAIL(qPrintable(QStringLiteral("marker %1 recorded %2").arg(k).arg(
                    changes.cells.test(x, y) ? "unchanged" : "not at all")));
        }
    QCOMPARE(changes.mode, recoloured);
    for (auto [x, y] : changedCells(changes))
        QVERIFY(universe::inUniverse(x, y));
}

}  // namespace

class TestRestore : public QObject {
    Q_OBJECT

private slots:
    void backAndForth_data();
    void backAndForth();
    void keepsTheRulesOfTheUniverse();
};

// Each row: a universe, a change to it; the change is then undone by
// restoring the state from before it, and redone by restoring the state
// after it. "changes back" is the exact number of markers the undo changes,
// where it is easy to count (-1: checked against the markers only).
void TestRestore::backAndForth_data()
{
    QTest::addColumn<Action>("prepare");
    QTest::addColumn<Action>("change");
    QTest::addColumn<int>("changesBack");

    using U = universe::Universe;
    QTest::newRow("toggle") << Drawing << Action([](U &u) { u.toggleCell(60, 61); }) << 1;
    QTest::newRow("toggle off") << Drawing << Action([](U &u) { u.toggleCell(90, 90); }) << 1;
    QTest::newRow("toggle a frame cell, cyclic") << Drawing << Action([](U &u) { u.toggleCell(0, 90); }) << 1;
    QTest::newRow("toggle, open") << OpenDrawing << Action([](U &u) { u.toggleCell(179, 1); }) << 1;
    QTest::newRow("toggle in a soup") << CyclicSoup << Action([](U &u) { u.toggleCell(17, 130); }) << 1;
    QTest::newRow("nothing changes") << Drawing << Action([](U &u) { u.toggleCell(-1, 5); }) << 0;
    QTest::newRow("open again") << OpenSoup << Action([](U &u) { u.SetBorderMode(universe::Mode::Open); }) << 0;
    QTest::newRow("a square written back")
        << CyclicSoup << Action([](U &u) {
               for (int x = 170; x < 195; ++x)
                   for (int y = 80; y < 105; ++y)
                       u.CopiaEspanso((x * 7 + y * 3) % 5 == 0, x % 181, y);
           })
        << -1;
    // 720 frame markers recoloured; all but the 6 live frame cells hidden again.
    QTest::newRow("to open with live frame cells")
        << Drawing << Action([](U &u) { u.SetBorderMode(universe::Mode::Open); }) << 720 + 714;
    QTest::newRow("to open, soup") << CyclicSoup << Action([](U &u) { u.SetBorderMode(universe::Mode::Open); }) << -1;
    QTest::newRow("back to cyclic") << OpenDrawing << Action([](U &u) { u.SetBorderMode(universe::Mode::Cyclic); })
                                    << 720 + 720;
    QTest::newRow("back to cyclic, soup")
        << OpenSoup << Action([](U &u) { u.SetBorderMode(universe::Mode::Cyclic); }) << -1;
    QTest::newRow("clear, cyclic") << Drawing << Action([](U &u) { u.ClearInterior(); })
                                   << int(FrameCells.size() + Inside.size());
    QTest::newRow("clear, open") << OpenSoup << Action([](U &u) { u.ClearInterior(); }) << -1;
    QTest::newRow("load") << CyclicSoup << Action([](U &u) {
        u.ClearInterior();
        draw(u, Inside);
        u.CountCells();
        u.setGenerations(0);
    }) << -1;
    QTest::newRow("one step") << Drawing << Action([](U &u) {
        u.CountCells();
        u.NextGeneration();
    }) << -1;
    QTest::newRow("one step, open soup") << OpenSoup << Action([](U &u) {
        u.CountCells();
        u.NextGeneration();
    }) << -1;
    QTest::newRow("a run") << CyclicSoup << Action([](U &u) {
        u.CountCells();
        for (int g = 0; g < 150; ++g)
            u.NextGeneration();
    }) << -1;
    QTest::newRow("counters only") << Drawing << Action([](U &u) {
        u.setGenerations(0);
        u.ClearInterior();
        u.CountCells();
        draw(u, FrameCells + Inside);
    }) << 0;
    QTest::newRow("steps, then to open") << CyclicSoup << Action([](U &u) {
        for (int g = 0; g < 4; ++g)
            u.NextGeneration();
        u.SetBorderMode(universe::Mode::Open);
    }) << -1;
    QTest::newRow("to cyclic, then steps") << OpenSoup << Action([](U &u) {
        u.SetBorderMode(universe::Mode::Cyclic);
        for (int g = 0; g < 4; ++g)
            u.NextGeneration();
    }) << -1;
}

void TestRestore::backAndForth()
{
    QFETCH(Action, prepare);
    QFETCH(Action, change);
    QFETCH(int, changesBack);

    universe::Universe u;
    MarkerPicture picture(u);
    u.InitUniverse();
    prepare(u);
    picture.take();
    const universe::Universe::State before = u.state();
    const Markers markersBefore = picture.markers;
    change(u);
    picture.take();
    const universe::Universe::State after = u.state();
    const Markers markersAfter = picture.markers;

    u.restore(before);
    universe::Changes changes = picture.take();
    checkRestored(u, picture, changes, before, markersBefore, markersAfter);
    if (QTest::currentTestFailed())
        return;
    if (changesBack >= 0)
        QCOMPARE(changedMarkers(changes), changesBack);

    u.restore(after);
    changes = picture.take();
    checkRestored(u, picture, changes, after, markersAfter, markersBefore);
}

// A state that breaks the universe's rules is taken as the rules allow: the
// frame of the open universe stays dead and the bits outside the universe stay 0.
void TestRestore::keepsTheRulesOfTheUniverse()
{
    universe::Universe u;
    MarkerPicture picture(u);
    u.InitUniverse();
    universe::Universe::State state = u.state();
    state.mode = universe::Mode::Open;
    state.cells.set(0, 5, true);
    state.cells.set(180, 180, true);
    state.cells.set(5, 5, true);
    state.cells.w[0][181] = ~std::uint64_t(0);  // a padding column
    state.cells.w[2][10] |= std::uint64_t(1) << 60;  // row 188
    state.liveCount = 3;

    u.restore(state);

    universe::Universe::State expected = u.state();
    expected.cells = {};
    expected.cells.set(5, 5, true);
    QVERIFY(u.state() == expected);
    QCOMPARE(u.liveCount(), 3);
    picture.take();
    checkMirrors(u, picture);
}

QTEST_APPLESS_MAIN(TestRestore)
#include "test_restore.moc"
