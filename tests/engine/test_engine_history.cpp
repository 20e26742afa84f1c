#include "MarkerPicture.h"

#include "History.h"
#include "Universe.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <random>
#include <vector>

using universe::History;
using State = universe::Universe::State;

namespace {

// Distinct states by number, of every kind: sparse drawings, dense soups, an
// empty universe, the open universe; the counters carry the number too.
State numbered(int n)
{
    State state;
    std::mt19937_64 random(n + 1);
    switch (n % 4) {
    case 0:
        for (int i = 0; i < 5; ++i)
            state.cells.set(int(random() % 181), int(random() % 181), true);
        break;
    case 1:
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                state.cells.set(x, y, random() % 3 == 0);
        break;
    case 2:
        break;
    case 3:
        state.mode = universe::Mode::Open;
        for (int x = 1; x < 180; ++x)
            for (int y = 1; y < 180; ++y)
                state.cells.set(x, y, random() % 8 == 0);
        break;
    }
    state.liveCount = 7 * n;
    state.generations = 3 * n + 1;
    return state;
}

// Every cell random: no word of it, nor of its difference from another such
// state, is 0, so each one takes as much room as a state can.
State dense(int n)
{
    State state;
    std::mt19937_64 random(1000 + n);
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            state.cells.set(x, y, random() & 1);
    state.generations = n;
    return state;
}

// The number of the state, or -1.
int numberOf(const State &state, int upTo)
{
    for (int n = 0; n <= upTo; ++n)
        if (state == numbered(n))
            return n;
    return -1;
}

// A session as the window would have it: the current state, steps to new
// states, undo and redo.
struct Session {
    History history;
    State current = numbered(0);
    int made = 0;

    explicit Session(History h = History()) : history(std::move(h)) {}

    bool apply(const QString &op)
    {
        if (op == "step") {
            history.record(current);
            current = numbered(++made);
            return true;
        }
        if (op == "undo")
            return history.undo(current, current);
        if (op == "redo")
            return history.redo(current, current);
        history.clear();
        return true;
    }
};

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void nothingToDoChangesNothing();
    void stepBound_data();
    void stepBound();
    void byteCap();
    void smallStepsTakeLittleOfTheCap();
    void keepsAThousandWholeUniverses();
    void againstPlainCopies();
    void walkThroughASession();
    void tellsEveryStep();
    void selectionGoesWithItsState();
};

// Each row: what the user does ("step" makes state 1, 2, ... in turn), the
// state the universe is in at the end, what the last action returned and how
// many steps are left to undo and to redo.
void TestHistory::rules_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("lastDone");
    QTest::addColumn<int>("undoSteps");
    QTest::addColumn<int>("redoSteps");

    QTest::newRow("nothing to undo") << QStringList{"undo"} << 0 << false << 0 << 0;
    QTest::newRow("nothing to redo") << QStringList{"redo"} << 0 << false << 0 << 0;
    QTest::newRow("one step") << QStringList{"step"} << 1 << true << 1 << 0;
    QTest::newRow("one step undone") << QStringList{"step", "undo"} << 0 << true << 0 << 1;
    QTest::newRow("and redone") << QStringList{"step", "undo", "redo"} << 1 << true << 1 << 0;
    QTest::newRow("redo past the end") << QStringList{"step", "undo", "redo", "redo"} << 1 << false << 1 << 0;
    QTest::newRow("undo past the start") << QStringList{"step", "step", "undo", "undo", "undo"} << 0 << false << 0
                                         << 2;
    QTest::newRow("four steps, three undone")
        << QStringList{"step", "step", "step", "step", "undo", "undo", "undo"} << 1 << true << 1 << 3;
    QTest::newRow("three undone, two redone")
        << QStringList{"step", "step", "step", "step", "undo", "undo", "undo", "redo", "redo"} << 3 << true << 3
        << 1;
    QTest::newRow("a step after an undo discards the redo side")
        << QStringList{"step", "step", "undo", "step", "redo"} << 3 << false << 2 << 0;
    QTest::newRow("and undo then goes back through the new step")
        << QStringList{"step", "step", "undo", "step", "undo", "undo"} << 0 << true << 0 << 2;
    QTest::newRow("and redo comes back to it")
        << QStringList{"step", "step", "undo", "step", "undo", "undo", "redo", "redo"} << 3 << true << 2 << 0;
    QTest::newRow("cleared") << QStringList{"step", "step", "undo", "clear", "undo"} << 1 << false << 0 << 0;
    QTest::newRow("cleared, nothing to redo") << QStringList{"step", "undo", "clear", "redo"} << 0 << false << 0
                                              << 0;
    QTest::newRow("steps after a clear") << QStringList{"step", "clear", "step", "step", "undo", "undo", "undo"}
                                         << 1 << false << 0 << 2;
}

void TestHistory::rules()
{
    QFETCH(QStringList, ops);
    QFETCH(int, current);
    QFETCH(bool, lastDone);
    QFETCH(int, undoSteps);
    QFETCH(int, redoSteps);

    Session s;
    bool done = false;
    for (const QString &op : ops)
        done = s.apply(op);

    QCOMPARE(numberOf(s.current, s.made), current);
    QCOMPARE(done, lastDone);
    QCOMPARE(int(s.history.undoSteps()), undoSteps);
    QCOMPARE(int(s.history.redoSteps()), redoSteps);
    QCOMPARE(s.history.canUndo(), undoSteps > 0);
    QCOMPARE(s.history.canRedo(), redoSteps > 0);
}

// With nothing to undo or redo, the universe is not touched: no change recorded.
void TestHistory::nothingToDoChangesNothing()
{
    universe::Universe u;
    u.InitUniverse();
    u.toggleCell(3, 4);
    u.takeChanges();
    History history;
    State out = numbered(1);

    QVERIFY(!history.undo(u));
    QVERIFY(!history.redo(u));
    QVERIFY(!history.undo(u.state(), out));
    QVERIFY(!history.redo(u.state(), out));

    QVERIFY(!u.hasChanges());
    QVERIFY(u.Grid(3, 4));
    QVERIFY(out == numbered(1));
}

void TestHistory::stepBound_data()
{
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("oldestKept");

    QTest::newRow("below the bound") << 5 << 4 << 0;
    QTest::newRow("at the bound") << 5 << 5 << 0;
    QTest::newRow("one over") << 5 << 6 << 1;
    QTest::newRow("far over") << 5 << 40 << 35;
    QTest::newRow("one step only") << 1 << 3 << 2;
}

// Past the bound the oldest steps go first: undo walks back through the
// newest ones in order and stops at the oldest kept.
void TestHistory::stepBound()
{
    QFETCH(int, maxSteps);
    QFETCH(int, steps);
    QFETCH(int, oldestKept);

    Session s{History(maxSteps)};
    for (int i = 0; i < steps; ++i)
        s.apply("step");
    QCOMPARE(int(s.history.undoSteps()), steps - oldestKept);
    for (int n = steps - 1; n >= oldestKept; --n) {
        QVERIFY(s.apply("undo"));
        QCOMPARE(numberOf(s.current, steps), n);
    }
    QVERIFY(!s.apply("undo"));
    QCOMPARE(int(s.history.redoSteps()), steps - oldestKept);
}

// A cap of three and a half of the largest steps keeps the newest three,
// through undo and redo as well.
void TestHistory::byteCap()
{
    History one;
    one.record(dense(0));
    const std::size_t largest = one.bytes();
    QVERIFY(largest > 0);

    const std::size_t cap = largest * 7 / 2;
    History history(1000, cap);
    for (int n = 0; n < 10; ++n) {
        history.record(dense(n));
        QVERIFY(history.bytes() <= cap);
    }
    QCOMPARE(int(history.undoSteps()), 3);

    State current = dense(10);
    for (int n = 9; n >= 7; --n) {
        QVERIFY(history.undo(current, current));
        QVERIFY(current == dense(n));
        QVERIFY(history.bytes() <= cap);
    }
    QVERIFY(!history.undo(current, current));
    for (int n = 8; n <= 10; ++n) {
        QVERIFY(history.redo(current, current));
        QVERIFY(current == dense(n));
        QVERIFY(history.bytes() <= cap);
    }
    QVERIFY(!history.redo(current, current));
}

// A step keeps only what it changed: under the same cap, fifty toggles in a
// dense universe are all kept beside it.
void TestHistory::smallStepsTakeLittleOfTheCap()
{
    History one;
    one.record(dense(0));
    History history(1000, one.bytes() * 7 / 2);

    State current = dense(0);
    std::vector<State> states{current};
    for (int i = 0; i < 50; ++i) {
        history.record(current);
        current.cells.set(i * 3, 180 - i, !current.cells.test(i * 3, 180 - i));
        states.push_back(current);
    }
    QCOMPARE(int(history.undoSteps()), 50);
    for (int i = 49; i >= 0; --i) {
        QVERIFY(history.undo(current, current));
        QVERIFY(current == states[i]);
    }
}

// The default bounds keep at least 1,000 steps even when every step changes
// the whole universe.
void TestHistory::keepsAThousandWholeUniverses()
{
    History history;
    for (int n = 0; n < 1000; ++n)
        history.record(dense(n));
    QCOMPARE(int(history.undoSteps()), 1000);
    State current = dense(1000);
    for (int n = 999; n >= 0; --n) {
        QVERIFY(history.undo(current, current));
        if (!(current == dense(n)))
            QFAIL(qPrintable(QStringLiteral("undo to state %1 differs").arg(n)));
    }
    QVERIFY(!history.canUndo());
}

// A long random session beside the plainest history there is, whole copies
// in two lists: the same answers and the same states at every turn.
void TestHistory::againstPlainCopies()
{
    const std::size_t maxSteps = 40;
    History history(maxSteps);
    std::vector<State> undo, redo;
    std::mt19937 random(5);
    State current = numbered(0);
    int made = 0;

    for (int turn = 0; turn < 3000; ++turn) {
        const int op = int(random() % 10);
        if (op < 5) {
            history.record(current);
            undo.push_back(current);
            redo.clear();
            if (undo.size() > maxSteps)
                undo.erase(undo.begin());
            if (op == 0) {
                current = numbered(++made);
            } else {
                const int x = int(random() % 181), y = int(random() % 181);
                current.cells.set(x, y, !current.cells.test(x, y));
                current.generations++;
            }
        } else if (op < 8) {
            const bool expected = !undo.empty();
            const State before = current;
            QCOMPARE(history.undo(current, current), expected);
            if (expected) {
                redo.push_back(before);
                if (!(current == undo.back()))
                    QFAIL(qPrintable(QStringLiteral("turn %1: undo differs").arg(turn)));
                undo.pop_back();
            }
        } else {
            const bool expected = !redo.empty();
            State out;
            QCOMPARE(history.redo(current, out), expected);
            if (expected) {
                undo.push_back(current);
                current = redo.back();
                redo.pop_back();
                if (!(out == current))
                    QFAIL(qPrintable(QStringLiteral("turn %1: redo differs").arg(turn)));
            }
        }
        QCOMPARE(history.undoSteps(), undo.size());
        QCOMPARE(history.redoSteps(), redo.size());
    }
    while (history.undo(current, current)) {
        QVERIFY(current == undo.back());
        undo.pop_back();
    }
    QVERIFY(undo.empty());
}

// Every kind of step on a real universe, then all of them undone and redone,
// one at a time: at each point the cells, the mode, both counters and every
// marker are what they were.
void TestHistory::walkThroughASession()
{
    using U = universe::Universe;
    const std::vector<std::function<void(U &)>> steps{
        [](U &u) { u.toggleCell(90, 90); },
        [](U &u) { u.toggleCell(0, 3); },
        [](U &u) {  // the zoom window's "OK"
            for (int x = 80; x < 105; ++x)
                for (int y = 170; y < 195; ++y)
                    u.CopiaEspanso((x + 2 * y) % 3 == 0, x, y % 181);
        },
        [](U &u) {  // one "Step"
            u.CountCells();
            u.NextGeneration();
        },
        [](U &u) { u.SetBorderMode(universe::Mode::Open); },
        [](U &u) {  // a load
            u.ClearInterior();
            std::mt19937 random(3);
            for (int i = 0; i < 4000; ++i)
                u.CopiaEspanso(true, int(random() % 181), int(random() % 181));
        },
        [](U &u) {  // a whole run
            u.CountCells();
            for (int g = 0; g < 60; ++g)
                u.NextGeneration();
        },
        [](U &u) { u.SetBorderMode(universe::Mode::Cyclic); },
        [](U &u) { u.toggleCell(0, 0); },
        [](U &u) { u.ClearInterior(); },
    };

    U u;
    MarkerPicture picture(u);
    u.InitUniverse();
    History history;
    std::vector<State> states{u.state()};
    std::vector<std::vector<MarkerPicture::Marker>> markers{picture.markers};
    for (const auto &step : steps) {
        history.record(u.state());
        step(u);
        picture.take();
        states.push_back(u.state());
        markers.push_back(picture.markers);
    }

    auto check = [&](std::size_t i) {
        QVERIFY(u.state() == states[i]);
        picture.take();
        for (int k = 1; k <= universe::MarkerCount; ++k)
            if (picture.markers[k] != markers[i][k])
                QFAIL(qPrintable(QStringLiteral("state %1: marker %2 differs").arg(i).arg(k)));
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                QCOMPARE(u.NextGrid(x, y), std::int16_t(u.Grid(x, y) ? -1 : 0));
    };
    for (std::size_t i = steps.size(); i-- > 0;) {
        QVERIFY(history.undo(u));
        check(i);
    }
    QVERIFY(!history.undo(u));
    for (std::size_t i = 1; i <= steps.size(); ++i) {
        QVERIFY(history.redo(u));
        check(i);
    }
    QVERIFY(!history.redo(u));
}

// The listener hears of each step recorded, undone or redone, and of
// nothing when there was nothing to undo or redo.
void TestHistory::tellsEveryStep()
{
    History history;
    int told = 0;
    history.setStepListener([&] { ++told; });
    State state = numbered(0);
    QVERIFY(!history.undo(state, state));
    QCOMPARE(told, 0);
    history.record(numbered(1));
    history.record(numbered(2));
    QCOMPARE(told, 2);
    QVERIFY(history.undo(state, state));
    QVERIFY(history.redo(state, state));
    QCOMPARE(told, 4);
    QVERIFY(!history.redo(state, state));
    QCOMPARE(told, 4);
}

// Each state comes back with the selection that went with it, both ways, also
// once the oldest steps have gone for the bound.
void TestHistory::selectionGoesWithItsState()
{
    using universe::CellRect;
    History history(3);
    State state = numbered(0);
    const CellRect a{1, 2, 3, 4}, b{5, 6, 7, 8}, c{179, 0, 4, 4};
    history.setSelection(a);
    history.record(state);  // a step that keeps the selection
    state = numbered(1);
    history.record(state);  // a turn: a step, then the turned selection
    state = numbered(2);
    history.setSelection(b);
    history.setSelection(std::nullopt);  // removed before the next step
    history.record(state);
    state = numbered(3);
    history.setSelection(c);
    history.record(state);  // the first step goes for the bound
    state = numbered(4);
    // By the state's number: the selection shown when the step left it.
    const std::optional<CellRect> with[] = {a, a, std::nullopt, c, c};
    for (int n = 3; n >= 1; --n) {
        QVERIFY(history.undo(state, state));
        QCOMPARE(numberOf(state, 4), n);
        QCOMPARE(history.selection(), with[n]);
    }
    QVERIFY(!history.undo(state, state));
    history.setSelection(b);  // changed where the undo ended
    for (int n = 2; n <= 4; ++n) {
        QVERIFY(history.redo(state, state));
        QCOMPARE(numberOf(state, 4), n);
        QCOMPARE(history.selection(), with[n]);
    }
    QVERIFY(history.undo(state, state));
    QVERIFY(history.undo(state, state));
    QVERIFY(history.undo(state, state));
    QCOMPARE(history.selection(), b);
}

QTEST_APPLESS_MAIN(TestHistory)
#include "test_engine_history.moc"
