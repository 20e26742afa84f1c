// The zoom window's tools: Clear, Copia, Incolla, Inverti, the two flips, the
// transposition and the four shift arrows, and the arrows' pictures.
#include "ZoomDriver.h"

using Cells = QList<QPoint>;

namespace {

// A square with no symmetry, with cells on row 0, row 24, column 0 and column 24.
const Cells Pattern{{0, 0}, {3, 10}, {5, 2}, {24, 7}, {12, 24}};

// Builds the complement on the 25 by 25 grid, column by column: 620 cells for Pattern, 625 for an
// empty list. The order differs from hand-written lists, so the comparisons sort both sides.
Cells allCellsBut(const Cells &cells)
{
    Cells rest;
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j)
            if (!cells.contains(QPoint(i, j)))
                rest << QPoint(i, j);
    return rest;
}

// "Freccia0 x25" stands for twenty-five clicks on the up arrow.
QStringList expand(const QStringList &actions)
{
    QStringList clicks;
    for (const QString &action : actions) {
        // Splitting at " x" gives two parts only when a count follows: "Freccia3 x24" becomes
        // "Freccia3" and "24". A plain name such as "Copia" has one part and counts as a single
        // click.
        const QStringList parts = action.split(QLatin1String(" x"));
        const int times = parts.size() == 2 ? parts[1].toInt() : 1;
        for (int n = 0; n < times; ++n)
            clicks << parts[0];
    }
    return clicks;
}

}  // namespace

class TestZoomTools : public QObject {
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup() around every test row, so no row inherits the
    // copy buffer, the universe or the read-outs of the row before it.
    std::unique_ptr<ZoomDriver> d;

private slots:
    void init()
    {
        d = std::make_unique<ZoomDriver>();
        // When this check fails, Qt Test skips the test function for that row, so the test bodies
        // can rely on a started driver.
        QVERIFY(d->start());
    }
    void cleanup() { d.reset(); }

    void tools_data()
    {
        // Each row gives the live cells before the tools, the clicks in order, and then the live
        // cells expected in the square and in the copy buffer. Points are (column, row), counted
        // from the top left.
        QTest::addColumn<Cells>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<Cells>("square");
        QTest::addColumn<Cells>("buffer");

        const Cells none;
        // Flip O maps column i to 24 - i and keeps the row: (3, 10) goes to (21, 10), while (12,
        // 24) is on the middle column and stays.
        const Cells flippedH{{24, 0}, {21, 10}, {19, 2}, {0, 7}, {12, 24}};
        // Flip V keeps the column and maps row j to 24 - j, so (3, 10) goes to (3, 14).
        const Cells flippedV{{0, 24}, {3, 14}, {5, 22}, {24, 17}, {12, 0}};
        // Ruota by itself is a transposition, not a quarter turn: it swaps column and row, so (3,
        // 10) goes to (10, 3).
        const Cells transposed{{0, 0}, {10, 3}, {2, 5}, {7, 24}, {24, 12}};
        // One step right adds 1 to the column. (24, 7) would land on column 25, so it drops out
        // and four cells remain.
        const Cells shiftedRight{{1, 0}, {4, 10}, {6, 2}, {13, 24}};

        QTest::newRow("Clear") << Pattern << QStringList{"Clear"} << none << none;
        QTest::newRow("Clear keeps the buffer") << Pattern << QStringList{"Copia", "Clear"} << none << Pattern;
        QTest::newRow("Copia shows nothing") << Pattern << QStringList{"Copia"} << Pattern << Pattern;
        QTest::newRow("Copia Clear Incolla") << Pattern << QStringList{"Copia", "Clear", "Incolla"} << Pattern
                                             << Pattern;
        // The buffer starts with no live cell, and a paste copies dead cells too, so pasting
        // before a copy wipes the square.
        QTest::newRow("Incolla before any copy clears") << Pattern << QStringList{"Incolla"} << none << none;
        // After Inverti 620 cells are live. Getting Pattern back needs a paste that replaces the
        // whole square; one that merely added the live cells would leave it full.
        QTest::newRow("Incolla overwrites live with dead")
            << Pattern << QStringList{"Copia", "Inverti", "Incolla"} << Pattern << Pattern;
        QTest::newRow("Inverti") << Pattern << QStringList{"Inverti"} << allCellsBut(Pattern) << none;
        QTest::newRow("Inverti on an empty square") << none << QStringList{"Inverti"} << allCellsBut(none) << none;
        QTest::newRow("Inverti twice") << Pattern << QStringList{"Inverti", "Inverti"} << Pattern << none;

        // The flips and Ruota leave the square as it was before the click in the copy buffer,
        // which is why Pattern is expected there without any Copia.
        QTest::newRow("Flip O") << Pattern << QStringList{"FlipH"} << flippedH << Pattern;
        QTest::newRow("Flip V") << Pattern << QStringList{"FlipV"} << flippedV << Pattern;
        QTest::newRow("Ruota") << Pattern << QStringList{"Ruota"} << transposed << Pattern;
        // The second click restores the square, but the buffer then holds what that click found,
        // the once-flipped cells, and not the starting pattern.
        QTest::newRow("Flip O twice") << Pattern << QStringList{"FlipH", "FlipH"} << Pattern << flippedH;
        QTest::newRow("Flip V twice") << Pattern << QStringList{"FlipV", "FlipV"} << Pattern << flippedV;
        QTest::newRow("Ruota twice") << Pattern << QStringList{"Ruota", "Ruota"} << Pattern << transposed;
        // (3, 10) and (10, 3) change places and the two corners lie on the diagonal, so the square
        // looks untouched. A transposition that overwrote a cell before reading its mirror could
        // still pass here; the Pattern rows are the ones that catch it.
        QTest::newRow("Ruota on a symmetric square")
            << Cells{{0, 0}, {3, 10}, {10, 3}, {24, 24}} << QStringList{"Ruota"}
            << Cells{{0, 0}, {3, 10}, {10, 3}, {24, 24}} << Cells{{0, 0}, {3, 10}, {10, 3}, {24, 24}};
        // Transposing and then mirroring the columns takes (i, j) to (24 - j, i), a clockwise
        // quarter turn: (3, 10) goes to (10, 3) and then to (14, 3). The buffer keeps the step
        // between, the transposed square.
        QTest::newRow("Ruota then Flip O turns clockwise")
            << Pattern << QStringList{"Ruota", "FlipH"} << Cells{{24, 0}, {14, 3}, {22, 5}, {17, 24}, {0, 12}}
            << transposed;
        // Mirroring the rows instead takes (i, j) to (j, 24 - i), so (3, 10) goes by way of (10,
        // 3) to (10, 21).
        QTest::newRow("Ruota then Flip V turns anticlockwise")
            << Pattern << QStringList{"Ruota", "FlipV"} << Cells{{0, 24}, {10, 21}, {2, 19}, {7, 0}, {24, 12}}
            << transposed;
        // The corner lies on the diagonal, so Ruota leaves it alone and the flip does the visible
        // move, from top left to top right.
        QTest::newRow("corner after Ruota, Flip O") << Cells{{0, 0}} << QStringList{"Ruota", "FlipH"}
                                                    << Cells{{24, 0}} << Cells{{0, 0}};
        QTest::newRow("corner after Ruota, Flip V") << Cells{{0, 0}} << QStringList{"Ruota", "FlipV"}
                                                    << Cells{{0, 24}} << Cells{{0, 0}};
        // Because a flip saves the square it starts from, Incolla straight after it works as an
        // undo. The same holds for Flip V and Ruota below.
        QTest::newRow("Flip O then Incolla undoes") << Pattern << QStringList{"FlipH", "Incolla"} << Pattern
                                                    << Pattern;
        QTest::newRow("Flip V then Incolla undoes") << Pattern << QStringList{"FlipV", "Incolla"} << Pattern
                                                    << Pattern;
        QTest::newRow("Ruota then Incolla undoes") << Pattern << QStringList{"Ruota", "Incolla"} << Pattern
                                                   << Pattern;
        // Copia stores Pattern, the right arrow moves the square on, and Flip V then stores the
        // shifted square. Had the flip left the buffer alone, Incolla would bring back Pattern,
        // with (24, 7) in it.
        QTest::newRow("a flip overwrites what Copia stored")
            << Pattern << QStringList{"Copia", "Freccia3", "FlipV", "Incolla"} << shiftedRight << shiftedRight;

        // A shift drops the cells that leave the grid and does not wrap them: up loses (0, 0),
        // down loses (12, 24). It also leaves the copy buffer alone, unlike a flip.
        QTest::newRow("up") << Pattern << QStringList{"Freccia0"} << Cells{{3, 9}, {5, 1}, {24, 6}, {12, 23}}
                            << none;
        QTest::newRow("down") << Pattern << QStringList{"Freccia1"} << Cells{{0, 1}, {3, 11}, {5, 3}, {24, 8}}
                              << none;
        QTest::newRow("left") << Pattern << QStringList{"Freccia2"} << Cells{{2, 10}, {4, 2}, {23, 7}, {11, 24}}
                              << none;
        QTest::newRow("right") << Pattern << QStringList{"Freccia3"} << shiftedRight << none;
        // Going there and back shows the loss is real: (0, 0) left by the top, and the row that
        // comes in again is dead. The next three rows do the same at the other edges.
        QTest::newRow("up, down loses row 0") << Pattern << QStringList{"Freccia0", "Freccia1"}
                                              << Cells{{3, 10}, {5, 2}, {24, 7}, {12, 24}} << none;
        QTest::newRow("down, up loses row 24") << Pattern << QStringList{"Freccia1", "Freccia0"}
                                               << Cells{{0, 0}, {3, 10}, {5, 2}, {24, 7}} << none;
        QTest::newRow("left, right loses column 0") << Pattern << QStringList{"Freccia2", "Freccia3"}
                                                    << Cells{{3, 10}, {5, 2}, {24, 7}, {12, 24}} << none;
        QTest::newRow("right, left loses column 24") << Pattern << QStringList{"Freccia3", "Freccia2"}
                                                     << Cells{{0, 0}, {3, 10}, {5, 2}, {12, 24}} << none;
        const Cells full = allCellsBut(none);
        QTest::newRow("25 up clear") << full << QStringList{"Freccia0 x25"} << none << none;
        QTest::newRow("25 down clear") << full << QStringList{"Freccia1 x25"} << none << none;
        QTest::newRow("25 left clear") << full << QStringList{"Freccia2 x25"} << none << none;
        QTest::newRow("25 right clear") << full << QStringList{"Freccia3 x25"} << none << none;
        // The boundary case for the 25-click rows. After 24 steps the cells that began in column 0
        // stand in column 24 and the columns behind them are dead, so one more click would empty
        // the square.
        QTest::newRow("24 right keep column 24") << full << QStringList{"Freccia3 x24"}
                                                 << Cells{{24, 0}, {24, 1}, {24, 2}, {24, 3}, {24, 4}, {24, 5},
                                                          {24, 6}, {24, 7}, {24, 8}, {24, 9}, {24, 10}, {24, 11},
                                                          {24, 12}, {24, 13}, {24, 14}, {24, 15}, {24, 16},
                                                          {24, 17}, {24, 18}, {24, 19}, {24, 20}, {24, 21},
                                                          {24, 22}, {24, 23}, {24, 24}}
                                                 << none;
    }
    void tools()
    {
        QFETCH(Cells, start);
        QFETCH(QStringList, actions);
        QFETCH(Cells, square);
        QFETCH(Cells, buffer);

        // Around (90, 90) the square spans 78 to 102 on both axes, far from the seams, so no
        // wrapping and no seam line can disturb the results.
        d->openAt(90, 90);
        // A full start is made with one click on Inverti over the empty square instead of 625
        // presses. The check that follows confirms the start either way.
        if (start.size() == 625)
            d->click(QStringLiteral("Inverti"));
        else
            d->toggleAll(start);
        QCOMPARE(sorted(d->liveZoomCells()), sorted(start));
        // Pixel 40 lies over zoom column 3, so the read-out is filled before the tools run. Were
        // it still empty, a tool that cleared it would go unnoticed.
        d->moveTo(40, 40);
        const QString ascissa = d->zoomText("Ascissa");

        for (const QString &action : expand(actions))
            d->click(action);

        QCOMPARE(sorted(d->liveZoomCells()), sorted(square));
        QVERIFY(d->squaresFollowCells());
        QCOMPARE(sorted(d->copyBufferCells()), sorted(buffer));
        QVERIFY(d->copyBufferIsBoolean());
        // The tools touch only the square: not the universe, not the read-outs,
        // not the window's place in the universe.
        QVERIFY(d->liveUniverseCells().isEmpty());
        QCOMPARE(d->zoomText("Ascissa"), ascissa);
        QCOMPARE(d->main->XE(), 90);
        QCOMPARE(d->lineYAt(), -1);
    }

    // The shifted square is what "OK" writes: the pattern moves one cell in
    // the universe, while the seam lines stay where they were.
    void shiftThenOk()
    {
        // With the centre at (3, 5) these cells appear at zoom (11, 12) and (12, 12). The left
        // arrow moves them to columns 10 and 11, which OK maps back to universe columns 1 and 2.
        d->toggleUniverseCells({{2, 5}, {3, 5}});
        d->openAt(3, 5);
        d->click(QStringLiteral("Freccia2"));
        // The seam lies where universe column 0 begins, zoom column 12 - 3 = 9, at 12 pixels a
        // column: 108. For row 5 it is 12 * (12 - 5) = 84.
        QCOMPARE(d->lineYAt(), 108);
        QCOMPARE(d->lineXAt(), 84);
        d->click(QStringLiteral("OK"));
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(Cells{{1, 5}, {2, 5}}));
    }

    // The buffer lasts from one opening to the next: a square copied at one
    // place is pasted at another.
    void copyBufferAcrossOpenings()
    {
        d->openAt(90, 90);
        d->toggleAll({{0, 0}, {12, 12}, {20, 3}});
        d->click(QStringLiteral("Copia"));
        d->click(QStringLiteral("Exit"));

        d->openAt(30, 40);
        // Exit dropped the edits made at (90, 90), so what is pasted next can come from the buffer
        // alone.
        QVERIFY(d->liveZoomCells().isEmpty());
        d->click(QStringLiteral("Incolla"));
        d->click(QStringLiteral("OK"));
        // The square around (30, 40) starts at (18, 28), which is added to each copied cell: (20,
        // 3) becomes (38, 31).
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(Cells{{18, 28}, {30, 40}, {38, 31}}));

        // A flip at the next opening replaces the buffer with the square it found.
        d->openAt(150, 150);
        // No live cell lies within 138 to 162, so the flip starts from an empty square and that is
        // what it stores. The later Incolla then wipes the cell pressed at (1, 1).
        d->click(QStringLiteral("FlipH"));
        QVERIFY(d->copyBufferCells().isEmpty());
        d->click(QStringLiteral("Exit"));
        d->openAt(90, 90);
        d->pressSquare(1, 1);
        d->click(QStringLiteral("Incolla"));
        QVERIFY(d->liveZoomCells().isEmpty());
    }

    // While a button is held on an arrow it has a single-line border; the
    // border goes on release, and only the click shifts.
    void pressedLook_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Qt::MouseButton>("button");
        for (int index = 0; index < 4; ++index) {
            QTest::addRow("Freccia%d left", index) << index << Qt::LeftButton;
            QTest::addRow("Freccia%d right", index) << index << Qt::RightButton;
        }
    }
    void pressedLook()
    {
        QFETCH(int, index);
        QFETCH(Qt::MouseButton, button);
        d->openAt(90, 90);
        d->toggleAll(Pattern);
        ArrowImage *arrow = d->arrow(index);
        const QColor text = arrow->palette().color(QPalette::WindowText);
        QVERIFY(!arrow->hasBorder());
        // At rest the picture fills the widget from its corner, so pixel (1, 1) shows the white
        // highlight just inside the black outline.
        QCOMPARE(arrow->grab().toImage().pixelColor(1, 1), QColor(255, 255, 255));

        QTest::mousePress(arrow, button, {}, QPoint(16, 16));
        QVERIFY(arrow->hasBorder());
        const QImage held = arrow->grab().toImage();
        QCOMPARE(held.pixelColor(0, 0), text);
        QCOMPARE(held.pixelColor(16, 31), text);
        // With the border on, widget pixel (1, 1) shows picture pixel (0, 0), which is black.
        // Reading the same pixel before, during and after the press thus reveals the one-pixel
        // move.
        QCOMPARE(held.pixelColor(1, 1), QColor(0, 0, 0));  // the picture sits one pixel in
        QCOMPARE(sorted(d->liveZoomCells()), sorted(Pattern));

        QTest::mouseRelease(arrow, button, {}, QPoint(16, 16));
        QVERIFY(!arrow->hasBorder());
        QCOMPARE(arrow->grab().toImage().pixelColor(1, 1), QColor(255, 255, 255));
        // The two sides must agree: after a left click the cells differ from Pattern, after a
        // right click they are still Pattern, even though both buttons draw the border.
        QCOMPARE(d->liveZoomCells() == sorted(Pattern), button != Qt::LeftButton);
    }

    // A press that leaves the arrow before the release is no click.
    void releaseOutsideArrowDoesNotShift()
    {
        d->openAt(90, 90);
        d->toggleAll(Pattern);
        QTest::mousePress(d->arrow(3), Qt::LeftButton, {}, QPoint(16, 16));
        // The arrow is 32 pixels wide, so x = 40 is beyond its right edge. The release must still
        // take the border away, or the arrow would stay looking pressed.
        QTest::mouseRelease(d->arrow(3), Qt::LeftButton, {}, QPoint(40, 16));
        QVERIFY(!d->arrow(3)->hasBorder());
        QCOMPARE(sorted(d->liveZoomCells()), sorted(Pattern));
    }

    // The pictures: a raised light grey button in at most 16 colours with a
    // triangle pointing the arrow's way.
    void arrowPictures_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("points");
        QTest::newRow("Freccia0") << 0 << "up";
        QTest::newRow("Freccia1") << 1 << "down";
        QTest::newRow("Freccia2") << 2 << "left";
        QTest::newRow("Freccia3") << 3 << "right";
    }
    void arrowPictures()
    {
        QFETCH(int, index);
        QFETCH(QString, points);
        const QImage picture = d->arrow(index)->picture();
        QCOMPARE(picture.size(), QSize(32, 32));
        // QImage reports a colour count of 0 for images without a colour table, so the lower bound
        // demands an indexed image and not just a small number of colours.
        QVERIFY(picture.colorCount() <= 16 && picture.colorCount() > 0);

        const QColor black(0, 0, 0), white(255, 255, 255), face(192, 192, 192), grey(128, 128, 128);
        // The bevel from outside in: a black outline on pixels 0 and 31, white along the top and
        // left at 1, grey along the bottom and right at 30, and the face colour further in.
        QCOMPARE(picture.pixelColor(0, 0), black);
        QCOMPARE(picture.pixelColor(31, 31), black);
        QCOMPARE(picture.pixelColor(16, 0), black);
        QCOMPARE(picture.pixelColor(0, 16), black);
        QCOMPARE(picture.pixelColor(16, 1), white);
        QCOMPARE(picture.pixelColor(1, 16), white);
        QCOMPARE(picture.pixelColor(16, 30), grey);
        QCOMPARE(picture.pixelColor(30, 16), grey);
        QCOMPARE(picture.pixelColor(4, 4), face);

        // The triangle: the extent of its outline along each row (or column)
        // of the face shrinks towards the point.
        QList<int> rowWidths, columnHeights;
        // Pixels 4 to 27 keep clear of the bevel, whose black and white would count as triangle.
        // One pass measures row k and column k together.
        for (int k = 4; k < 28; ++k) {
            // The start values lie outside the range scanned. A line without a triangle pixel
            // keeps its maximum at -1 and is left out of the lists below.
            int rowMin = 99, rowMax = -1, colMin = 99, colMax = -1;
            for (int m = 4; m < 28; ++m) {
                const QColor across = picture.pixelColor(m, k), down = picture.pixelColor(k, m);
                if (across == black || across == white)
                    rowMin = qMin(rowMin, m), rowMax = qMax(rowMax, m);
                if (down == black || down == white)
                    colMin = qMin(colMin, m), colMax = qMax(colMax, m);
            }
            if (rowMax >= 0)
                rowWidths << rowMax - rowMin;
            if (colMax >= 0)
                columnHeights << colMax - colMin;
        }
        // Besides asking for a triangle of some size, this keeps first() and last() below from
        // being called on an empty list.
        QVERIFY(rowWidths.size() > 5 && columnHeights.size() > 5);
        const bool vertical = points == QLatin1String("up") || points == QLatin1String("down");
        // An up or down arrow narrows from row to row, a left or right one from column to column,
        // so the list measured across the arrow's direction is used.
        const QList<int> &extent = vertical ? rowWidths : columnHeights;
        const bool towardsStart = points == QLatin1String("up") || points == QLatin1String("left");
        // The lists run from top or left, so the point comes first for up and left and last for
        // the others. The division is whole: with a base extent of 17 the limit is 5, and the
        // point's extent may be at most 4.
        if (towardsStart)
            QVERIFY2(extent.first() < extent.last() / 3, qPrintable(points));
        else
            QVERIFY2(extent.last() < extent.first() / 3, qPrintable(points));
        // Both colours draw the triangle.
        int blackOnFace = 0, whiteOnFace = 0;
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x) {
                blackOnFace += picture.pixelColor(x, y) == black;
                whiteOnFace += picture.pixelColor(x, y) == white;
            }
        QVERIFY(blackOnFace > 10 && whiteOnFace > 10);
    }
};

// Supplies main() and runs the private slots as tests. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestZoomTools)
#include "test_zoomtools.moc"
