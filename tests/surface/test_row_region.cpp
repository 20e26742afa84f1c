// Rectangles in rows made into a region directly: the region Qt's own unions
// make of the same rectangles, in no more rectangles than theirs; and a
// refusal where the rectangles do not lie in rows.
#include "RowRegion.h"

#include <QTest>
#include <algorithm>
#include <random>

namespace {

using Rects = std::vector<QRect>;

QRegion unionOf(const Rects &rects)
{
    QRegion region;
    for (const QRect &r : rects)
        region |= r;
    return region;
}

// Squares of `side` pixels on a grid of `pitch`, each there with chance
// `density`, listed column by column as a surface's shapes are.
Rects gridSquares(int columns, int rows, int pitch, int side, double density, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution there(density);
    Rects rects;
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            if (there(random))
                rects.emplace_back(x * pitch, y * pitch, side, side);
    return rects;
}

}  // namespace

Q_DECLARE_METATYPE(Rects)

class TestRowRegion : public QObject {
    Q_OBJECT

private slots:
    void sameAsQtsUnion_data()
    {
        QTest::addColumn<Rects>("rects");
        QTest::newRow("nothing") << Rects{};
        QTest::newRow("one square") << Rects{{6, 9, 3, 3}};
        QTest::newRow("a row of touching squares") << Rects{{0, 0, 3, 3}, {3, 0, 3, 3}, {6, 0, 3, 3}, {12, 0, 3, 3}};
        QTest::newRow("a column of squares, one rectangle") << Rects{{3, 0, 3, 3}, {3, 3, 3, 3}, {3, 6, 3, 3}};
        QTest::newRow("rows alike, then not") << Rects{{0, 0, 3, 3}, {9, 0, 3, 3}, {0, 3, 3, 3}, {9, 3, 3, 3},
                                                        {0, 6, 3, 3}, {0, 12, 3, 3}};
        QTest::newRow("listed out of order in a row") << Rects{{9, 0, 3, 3}, {0, 0, 3, 3}, {3, 0, 3, 3}};
        for (double density : {0.02, 0.1, 0.5, 0.95})
            for (unsigned seed : {1u, 2u})
                QTest::addRow("a soup's changes, %g, seed %u", density, seed)
                    << gridSquares(181, 181, 3, 3, density, seed);
        QTest::newRow("squares apart on their grid") << gridSquares(40, 40, 12, 9, 0.3, 3);
        Rects shuffled = gridSquares(181, 181, 3, 3, 0.1, 6);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(6));
        QTest::newRow("a soup's changes in any order") << shuffled;
    }

    void sameAsQtsUnion()
    {
        QFETCH(Rects, rects);
        RowRegion builder;
        QRegion region;
        QVERIFY(builder.build(rects, 543, region));
        const QRegion expected = unionOf(rects);
        QVERIFY(region.xored(expected).isEmpty());
        QVERIFY(region.rectCount() <= expected.rectCount());
        // Qt's operations take it as they take their own regions.
        QVERIFY((region | QRect(0, 600, 1, 1)).subtracted(expected) == QRegion(0, 600, 1, 1));
    }

    void refused_data()
    {
        QTest::addColumn<Rects>("rects");
        QTest::newRow("overlapping squares") << Rects{{0, 0, 3, 3}, {2, 0, 3, 3}};
        QTest::newRow("heights differ in a row") << Rects{{0, 0, 3, 3}, {6, 0, 3, 5}};
        QTest::newRow("rows overlap") << Rects{{0, 0, 3, 3}, {6, 2, 3, 3}};
        QTest::newRow("above the rows") << Rects{{0, -1, 3, 3}};
        QTest::newRow("below the rows") << Rects{{0, 543, 3, 3}};
        QTest::newRow("the bordered squares of a magnifier") << gridSquares(25, 25, 12, 13, 0.5, 4);
    }

    // Rectangles that are not in rows give no region, and a region made
    // before by the same builder is still made right afterwards.
    void refused()
    {
        QFETCH(Rects, rects);
        RowRegion builder;
        QRegion region;
        QVERIFY(!builder.build(rects, 543, region));
        const Rects squares = gridSquares(30, 30, 3, 3, 0.3, 5);
        QVERIFY(builder.build(squares, 543, region));
        QVERIFY(region.xored(unionOf(squares)).isEmpty());
    }
};

QTEST_MAIN(TestRowRegion)
#include "test_row_region.moc"
