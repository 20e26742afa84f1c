// The zoom editor's square on its own, with no window: the opening's fill,
// the toggle, the nine tools, and what each of them reports for repainting.
#include "ZoomSquare.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <vector>

using Cells = QList<QPoint>;
using Shift = ZoomSquare::Shift;

namespace {

// The picture's bounds and the loops here follow ZoomSquare's side, but the expected cells below
// are literals worked out for a side of 25, with 24 as the last row and column, so another side
// would need new tables.
enum { Side = ZoomSquare::Side };

// Keeps the picture the window would show, and checks at each report that the
// colour it was given is the cell's value at that moment: the window repaints
// from the cell it has just written.
struct RecordingPainter : ZoomSquare::Painter {
    // Null until Fixture's constructor body has run; paintCell reads through it, so it must be set
    // before the first report of a cell inside the square.
    const ZoomSquare *square = nullptr;
    // Starts dead everywhere, as the square does, so a cell that changes without a report later
    // shows up as a difference between paintedLive() and liveCells().
    bool picture[Side][Side] = {};
    Cells reports;
    // Counted rather than asserted here, so that the test functions can check it after the action;
    // Fixture::open() does not reset it, so the opening's own reports count too.
    int stale = 0;  // reports whose colour was not the cell's value

    void paintCell(int i, int j, bool live) override
    {
        // Recorded before the range check, so that a report outside the square still appears in
        // the list and breaks the comparison in reports(), while the array below is never indexed
        // with it.
        reports << QPoint(i, j);
        if (i < 0 || i >= Side || j < 0 || j >= Side)
            return;  // no such square: the report itself is the fault
        picture[i][j] = live;
        if (square->cell(i, j) != live)
            ++stale;
    }
};

// The painter is declared before the square because members are built in declaration order and the
// square is given a reference to it. The painter in turn points back at this fixture's own square,
// so a fixture is handed on by reference, as apply() does; a copy's painter would still look at
// the first one's square.
struct Fixture {
    RecordingPainter painter;
    ZoomSquare square{painter};

    Fixture() { painter.square = &square; }

    // Fills the square through a predicate asked for each cell's value, then forgets the reports
    // this caused, so that reports() sees those of the action alone. The painted picture is kept,
    // since later actions such as a toggle repaint one cell and rely on the rest being there.
    void open(const Cells &live)
    {
        square.fill([&](int i, int j) { return live.contains(QPoint(i, j)); });
        painter.reports.clear();
    }

    // Walks x outside and y inside, both ascending, which is the order sorted() gives; a result
    // can therefore be compared with a sorted expectation without being sorted itself.
    Cells liveCells() const
    {
        Cells cells;
        for (int i = 0; i < Side; ++i)
            for (int j = 0; j < Side; ++j)
                if (square.cell(i, j))
                    cells << QPoint(i, j);
        return cells;
    }
    Cells paintedLive() const
    {
        Cells cells;
        for (int i = 0; i < Side; ++i)
            for (int j = 0; j < Side; ++j)
                if (painter.picture[i][j])
                    cells << QPoint(i, j);
        return cells;
    }
    // Takes any value but 0 as a copied cell; that such a value is exactly -1 is left to
    // bufferIsBoolean().
    Cells bufferCells() const
    {
        Cells cells;
        for (int i = 0; i < Side; ++i)
            for (int j = 0; j < Side; ++j)
                if (square.buffer(i, j) != 0)
                    cells << QPoint(i, j);
        return cells;
    }
    bool bufferIsBoolean() const
    {
        for (int i = 0; i < Side; ++i)
            for (int j = 0; j < Side; ++j)
                if (square.buffer(i, j) != 0 && square.buffer(i, j) != -1)
                    return false;
        return true;
    }
};

// By x, then by y. List comparison depends on order, and the tables are written in whatever order
// reads best: flippedH begins with (24, 0), which belongs last. The list comes by value, so the
// caller's stays as it was.
Cells sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end(),
              [](QPoint a, QPoint b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return cells;
}

// The complement within the square, already in sorted() order. An empty list gives all 625 cells,
// which is how tools_data() makes its full square.
Cells allCellsBut(const Cells &cells)
{
    Cells rest;
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            if (!cells.contains(QPoint(i, j)))
                rest << QPoint(i, j);
    return rest;
}

Cells column(int i)
{
    Cells cells;
    for (int j = 0; j < Side; ++j)
        cells << QPoint(i, j);
    return cells;
}

// A square with no symmetry, with cells on row 0, row 24, column 0 and column 24.
const Cells Pattern{{0, 0}, {3, 10}, {5, 2}, {24, 7}, {12, 24}};
// What a later opening at another place of the universe finds.
const Cells Elsewhere{{1, 1}, {20, 20}};

// One action of a table row: a tool ("flipH"), "toggle i j", "open elsewhere"
// (a new opening, filled from Elsewhere), any of them followed by " xN" for N
// times in a row.
bool apply(Fixture &f, const QString &action)
{
    QStringList words = action.split(QLatin1Char(' '));
    int times = 1;
    // A lone word is never taken for a count. "toggle 24 24 x2" gives times = 2 and leaves the
    // tool "toggle 24 24"; "open elsewhere" has no word starting with x at its end and stays
    // whole.
    if (words.size() > 1 && words.last().startsWith(QLatin1Char('x'))) {
        times = words.last().mid(1).toInt();
        words.removeLast();
    }
    const QString tool = words.join(QLatin1Char(' '));
    for (int n = 0; n < times; ++n) {
        // The names are compared whole, after the count is gone. An unknown one returns false, so
        // a misspelt row fails its test instead of passing as an action that did nothing. "open
        // elsewhere" calls fill() directly and not Fixture::open(), which would throw away the
        // reports that reports() wants to see. Toggle coordinates go through unchecked, so that -1
        // or 25 reaches the square itself.
        if (tool == QLatin1String("clear"))
            f.square.clear();
        else if (tool == QLatin1String("copy"))
            f.square.copy();
        else if (tool == QLatin1String("paste"))
            f.square.paste();
        else if (tool == QLatin1String("invert"))
            f.square.invert();
        else if (tool == QLatin1String("flipH"))
            f.square.flipH();
        else if (tool == QLatin1String("flipV"))
            f.square.flipV();
        else if (tool == QLatin1String("transpose"))
            f.square.transpose();
        else if (tool == QLatin1String("up"))
            f.square.shift(Shift::Up);
        else if (tool == QLatin1String("down"))
            f.square.shift(Shift::Down);
        else if (tool == QLatin1String("left"))
            f.square.shift(Shift::Left);
        else if (tool == QLatin1String("right"))
            f.square.shift(Shift::Right);
        else if (tool == QLatin1String("open elsewhere"))
            f.square.fill([](int i, int j) { return Elsewhere.contains(QPoint(i, j)); });
        else if (words.size() == 3 && words[0] == QLatin1String("toggle"))
            f.square.toggle(words[1].toInt(), words[2].toInt());
        else
            return false;
    }
    return true;
}

// All 625 cells in the order of two nested loops: columns outside and rows
// inside when columnsOuter, else rows outside; the inner loop from 24 down to
// 0 when innerDescending.
Cells loopOrder(bool columnsOuter, bool innerDescending)
{
    Cells cells;
    for (int outer = 0; outer < Side; ++outer)
        for (int n = 0; n < Side; ++n) {
            // With innerDescending, n = 0 gives 24 and n = 24 gives 0. loopOrder(false, true) thus
            // starts (24, 0), (23, 0) and goes on to (24, 1) after (0, 0).
            const int inner = innerDescending ? Side - 1 - n : n;
            cells << (columnsOuter ? QPoint(outer, inner) : QPoint(inner, outer));
        }
    return cells;
}

}  // namespace

class TestZoomSquare : public QObject {
    Q_OBJECT

private slots:
    // Nothing is live and nothing is copied before the first opening, and
    // making the square paints nothing.
    void startsDead()
    {
        Fixture f;
        QVERIFY(f.liveCells().isEmpty());
        QVERIFY(f.bufferCells().isEmpty());
        // open() has not been called, so nothing has cleared the list: a report made during
        // construction would still be in it.
        QVERIFY(f.painter.reports.isEmpty());
    }

    void tools_data()
    {
        QTest::addColumn<Cells>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<Cells>("square");
        QTest::addColumn<Cells>("buffer");

        const Cells none;
        const Cells full = allCellsBut(none);
        // Pattern with x replaced by 24 - x: (3, 10) becomes (21, 10), and (12, 24), on the middle
        // column, stays. flippedV does the same with y, and transposed swaps the two.
        const Cells flippedH{{24, 0}, {21, 10}, {19, 2}, {0, 7}, {12, 24}};
        const Cells flippedV{{0, 24}, {3, 14}, {5, 22}, {24, 17}, {12, 0}};
        const Cells transposed{{0, 0}, {10, 3}, {2, 5}, {7, 24}, {24, 12}};
        // Four cells from five: (24, 7) would move to column 25 and is lost.
        const Cells shiftedRight{{1, 0}, {4, 10}, {6, 2}, {13, 24}};
        const Cells symmetric{{0, 0}, {3, 10}, {10, 3}, {24, 24}};

        QTest::newRow("opening") << Pattern << QStringList{} << Pattern << none;
        QTest::newRow("opening keeps the buffer")
            << Pattern << QStringList{"copy", "open elsewhere"} << Elsewhere << Pattern;
        QTest::newRow("toggle") << Pattern << QStringList{"toggle 3 10", "toggle 7 7"}
                                << Cells{{0, 0}, {7, 7}, {5, 2}, {24, 7}, {12, 24}} << none;
        QTest::newRow("toggle twice") << Pattern << QStringList{"toggle 24 24 x2"} << Pattern << none;
        QTest::newRow("toggle outside the square")
            << Pattern << QStringList{"toggle 25 0", "toggle 0 25", "toggle -1 3", "toggle 3 -1", "toggle 25 25"}
            << Pattern << none;

        QTest::newRow("clear") << Pattern << QStringList{"clear"} << none << none;
        QTest::newRow("clear keeps the buffer") << Pattern << QStringList{"copy", "clear"} << none << Pattern;
        QTest::newRow("copy") << Pattern << QStringList{"copy"} << Pattern << Pattern;
        QTest::newRow("copy, clear, paste") << Pattern << QStringList{"copy", "clear", "paste"} << Pattern << Pattern;
        // The buffer starts at 0 throughout, and paste writes dead cells as well as live ones.
        QTest::newRow("paste before any copy clears") << Pattern << QStringList{"paste"} << none << none;
        // After invert, the live cells are exactly those outside Pattern. A paste that wrote just
        // the live cells of the buffer would leave the full square.
        QTest::newRow("paste overwrites live with dead")
            << Pattern << QStringList{"copy", "invert", "paste"} << Pattern << Pattern;
        QTest::newRow("paste at another opening")
            << Pattern << QStringList{"copy", "open elsewhere", "paste"} << Pattern << Pattern;
        QTest::newRow("invert") << Pattern << QStringList{"invert"} << allCellsBut(Pattern) << none;
        QTest::newRow("invert an empty square") << none << QStringList{"invert"} << full << none;
        QTest::newRow("invert twice") << Pattern << QStringList{"invert x2"} << Pattern << none;

        // The flips and transpose leave the square as it was before them in the buffer, unlike
        // invert and the shifts. Hence Pattern is expected there without a copy, and a paste
        // straight afterwards undoes them.
        QTest::newRow("flipH") << Pattern << QStringList{"flipH"} << flippedH << Pattern;
        QTest::newRow("flipV") << Pattern << QStringList{"flipV"} << flippedV << Pattern;
        QTest::newRow("transpose") << Pattern << QStringList{"transpose"} << transposed << Pattern;
        QTest::newRow("transpose (3, 10)") << Cells{{3, 10}} << QStringList{"transpose"} << Cells{{10, 3}}
                                           << Cells{{3, 10}};
        // The second flip stores its own starting point, so the buffer ends with the once-flipped
        // square and not with Pattern.
        QTest::newRow("flipH twice") << Pattern << QStringList{"flipH x2"} << Pattern << flippedH;
        QTest::newRow("flipV twice") << Pattern << QStringList{"flipV x2"} << Pattern << flippedV;
        QTest::newRow("transpose twice") << Pattern << QStringList{"transpose x2"} << Pattern << transposed;
        QTest::newRow("transpose a symmetric square") << symmetric << QStringList{"transpose"} << symmetric
                                                      << symmetric;
        // Followed through for one cell: (3, 10) is transposed to (10, 3), then flipped to (24 -
        // 10, 3) = (14, 3). Rows count downwards, so the top left corner going to the top right,
        // in the corner row below, is a clockwise turn.
        QTest::newRow("transpose, flipH turns clockwise")
            << Pattern << QStringList{"transpose", "flipH"} << Cells{{24, 0}, {14, 3}, {22, 5}, {17, 24}, {0, 12}}
            << transposed;
        QTest::newRow("transpose, flipV turns anticlockwise")
            << Pattern << QStringList{"transpose", "flipV"} << Cells{{0, 24}, {10, 21}, {2, 19}, {7, 0}, {24, 12}}
            << transposed;
        QTest::newRow("corner after transpose, flipH") << Cells{{0, 0}} << QStringList{"transpose", "flipH"}
                                                       << Cells{{24, 0}} << Cells{{0, 0}};
        QTest::newRow("corner after transpose, flipV") << Cells{{0, 0}} << QStringList{"transpose", "flipV"}
                                                       << Cells{{0, 24}} << Cells{{0, 0}};
        QTest::newRow("flipH, paste undoes") << Pattern << QStringList{"flipH", "paste"} << Pattern << Pattern;
        QTest::newRow("flipV, paste undoes") << Pattern << QStringList{"flipV", "paste"} << Pattern << Pattern;
        QTest::newRow("transpose, paste undoes") << Pattern << QStringList{"transpose", "paste"} << Pattern
                                                 << Pattern;
        // flipV replaces the copied Pattern with the shifted square, so paste brings back
        // shiftedRight and the cell lost at column 24 does not return.
        QTest::newRow("a flip overwrites what copy stored")
            << Pattern << QStringList{"copy", "right", "flipV", "paste"} << shiftedRight << shiftedRight;

        QTest::newRow("up") << Pattern << QStringList{"up"} << Cells{{3, 9}, {5, 1}, {24, 6}, {12, 23}} << none;
        QTest::newRow("down") << Pattern << QStringList{"down"} << Cells{{0, 1}, {3, 11}, {5, 3}, {24, 8}} << none;
        QTest::newRow("left") << Pattern << QStringList{"left"} << Cells{{2, 10}, {4, 2}, {23, 7}, {11, 24}}
                              << none;
        QTest::newRow("right") << Pattern << QStringList{"right"} << shiftedRight << none;
        // Shifts do not wrap: (0, 0) leaves at the top, and the way down brings in a dead row 0
        // instead of it.
        QTest::newRow("up, down loses row 0") << Pattern << QStringList{"up", "down"}
                                              << Cells{{3, 10}, {5, 2}, {24, 7}, {12, 24}} << none;
        QTest::newRow("down, up loses row 24") << Pattern << QStringList{"down", "up"}
                                               << Cells{{0, 0}, {3, 10}, {5, 2}, {24, 7}} << none;
        QTest::newRow("left, right loses column 0") << Pattern << QStringList{"left", "right"}
                                                    << Cells{{3, 10}, {5, 2}, {24, 7}, {12, 24}} << none;
        QTest::newRow("right, left loses column 24") << Pattern << QStringList{"right", "left"}
                                                     << Cells{{0, 0}, {3, 10}, {5, 2}, {12, 24}} << none;
        QTest::newRow("25 up clear") << full << QStringList{"up x25"} << none << none;
        QTest::newRow("25 down clear") << full << QStringList{"down x25"} << none << none;
        QTest::newRow("25 left clear") << full << QStringList{"left x25"} << none << none;
        QTest::newRow("25 right clear") << full << QStringList{"right x25"} << none << none;
        // One step short of clearing: what began in column 0 now stands in column 24, and the 24
        // columns behind it came in dead.
        QTest::newRow("24 right keep column 24") << full << QStringList{"right x24"} << column(24) << none;
        QTest::newRow("shifts keep the buffer") << Pattern << QStringList{"copy", "up", "left"}
                                                << Cells{{2, 9}, {4, 1}, {23, 6}, {11, 23}} << Pattern;
    }
    void tools()
    {
        QFETCH(Cells, start);
        QFETCH(QStringList, actions);
        QFETCH(Cells, square);
        QFETCH(Cells, buffer);

        Fixture f;
        f.open(start);
        for (const QString &action : actions)
            QVERIFY2(apply(f, action), qPrintable(QStringLiteral("no such action: ") + action));

        // Only the expected list needs sorting.
        QCOMPARE(f.liveCells(), sorted(square));
        QCOMPARE(f.bufferCells(), sorted(buffer));
        QVERIFY(f.bufferIsBoolean());
        // The window shows what the square holds, each square painted from its
        // cell's new value.
        QCOMPARE(f.paintedLive(), f.liveCells());
        // Covers the opening as well as the actions.
        QCOMPARE(f.painter.stale, 0);
    }

    // Which cells each action reports, in the order the window repaints them:
    // every cell it writes, once, right after writing it.
    void reports_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Cells>("order");

        const Cells byColumns = loopOrder(true, false);
        QTest::newRow("open elsewhere") << "open elsewhere" << byColumns;
        QTest::newRow("toggle") << "toggle 3 10" << Cells{{3, 10}};
        QTest::newRow("toggle outside") << "toggle 25 3" << Cells{};
        QTest::newRow("clear") << "clear" << byColumns;
        // Copy changes the buffer and no cell, so there is nothing to repaint.
        QTest::newRow("copy") << "copy" << Cells{};
        QTest::newRow("paste") << "paste" << byColumns;
        QTest::newRow("invert") << "invert" << byColumns;
        QTest::newRow("flipH") << "flipH" << byColumns;
        QTest::newRow("flipV") << "flipV" << byColumns;
        QTest::newRow("transpose") << "transpose" << byColumns;
        // A shift writes the incoming dead cell of each line last.
        QTest::newRow("up") << "up" << loopOrder(true, false);
        // Rows run from 24 to 0, against the direction of "up". Moving down in place, (3, 11) must
        // take the value of (3, 10) before (3, 10) is overwritten; in ascending order a live cell
        // would be spread down its whole column.
        QTest::newRow("down") << "down" << loopOrder(true, true);
        QTest::newRow("left") << "left" << loopOrder(false, false);
        QTest::newRow("right") << "right" << loopOrder(false, true);
    }
    void reports()
    {
        QFETCH(QString, action);
        QFETCH(Cells, order);

        Fixture f;
        f.open(Pattern);
        QVERIFY(apply(f, action));
        // Compared unsorted: a cell missing, reported twice or out of turn fails here, even where
        // the final picture would be right.
        QCOMPARE(f.painter.reports, order);
        QCOMPARE(f.painter.stale, 0);
    }
};

// Runs with a core application and no GUI, which is enough because the square paints through an
// interface and needs no widget.
QTEST_GUILESS_MAIN(TestZoomSquare)
#include "test_zoomsquare.moc"
