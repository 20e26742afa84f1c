#include "MarkerPicture.h"
#include "ReferenceUniverse.h"

#include "Rule.h"
#include "Universe.h"

#include <QTest>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using universe::rule::Path;
using Cells = std::vector<std::pair<int, int>>;

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Cells)

namespace {

// Every cell live with the chance `density` inside the rectangle x0..x1, y0..y1.
Cells soup(unsigned seed, double density, int x0 = 0, int y0 = 0, int x1 = 180, int y1 = 180)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(density);
    Cells cells;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (live(random))
                cells.emplace_back(x, y);
    return cells;
}

// Dense bands across every place where the engine's words or vectors meet:
// rows 63/64 and 127/128 (words), row 180 against row 0 and column 180
// against column 0 (the wrap), columns 3/4 and 179 to 183 (vectors and the
// padding), and rows and columns 1 and 179 (inside the open frame).
Cells seams(unsigned seed)
{
    Cells cells;
    for (int row : {0, 63, 127, 179})
        for (auto c : soup(seed++, 0.5, 0, row - 2, 180, row + 3))
            cells.emplace_back(c.first, (c.second + 181) % 181);
    for (int column : {0, 3, 179})
        for (auto c : soup(seed++, 0.5, column - 2, 0, column + 3, 180))
            cells.emplace_back((c.first + 181) % 181, c.second);
    return cells;
}

// Gliders and blocks over the four corners and along the frame.
Cells corners()
{
    Cells cells;
    const Cells glider{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (auto [cx, cy] : {std::pair{179, 179}, {0, 179}, {179, 0}, {178, 178}, {1, 1}})
        for (auto [dx, dy] : glider)
            cells.emplace_back((cx + dx) % 181, (cy + dy) % 181);
    for (int x : {40, 90, 140})
        cells.insert(cells.end(), {{x, 179}, {x + 1, 179}, {x, 180}, {x + 1, 180}, {x, 0}, {x, 1}, {x, 2}});
    for (int y : {40, 100})
        cells.insert(cells.end(), {{179, y}, {180, y}, {0, y}, {179, y + 1}, {180, y + 1}});
    return cells;
}

// The engine, the picture made of its changes, and the plain universe.
struct Pair {
    std::unique_ptr<universe::Universe> fast = std::make_unique<universe::Universe>();
    MarkerPicture picture{*fast};
    ReferenceUniverse plain;

    void start(universe::Mode mode, const Cells &cells)
    {
        fast->InitUniverse();
        fast->SetBorderMode(mode);
        plain.InitUniverse();
        plain.SetBorderMode(mode);
        for (auto [x, y] : cells) {
            fast->CopiaEspanso(true, x, y);
            plain.CopiaEspanso(true, x, y);
        }
        fast->CountCells();
        plain.CountCells();
        picture.take();
    }

    void step()
    {
        fast->NextGeneration();
        plain.NextGeneration();
    }

    // The first cell where the two universes differ, or an empty text.
    QString difference() const
    {
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (fast->Grid(x, y) != plain.Grid(x, y) || fast->NextGrid(x, y) != plain.NextGrid(x, y))
                    return QStringLiteral("cell (%1, %2)").arg(x).arg(y);
        if (fast->liveCount() != plain.liveCount())
            return QStringLiteral("live count %1 against %2").arg(fast->liveCount()).arg(plain.liveCount());
        if (fast->generations() != plain.generations() || fast->StopFlag() != plain.StopFlag())
            return QStringLiteral("generation counter or stop flag");
        return {};
    }

    // The first marker of the picture that shows otherwise than the plain
    // universe's, or the first cell where they differ.
    QString markerDifference() const
    {
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (picture.at(x, y) != MarkerPicture::Marker{plain.markerShown(x, y), plain.markerColor(x, y)})
                    return QStringLiteral("marker of (%1, %2)").arg(x).arg(y);
        return difference();
    }

    Cells plainLive() const
    {
        Cells cells;
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (plain.Grid(x, y))
                    cells.emplace_back(x, y);
        return cells;
    }
};

// The cells live in one list and not in the other, by column then row.
Cells flipped(const Cells &before, const Cells &after)
{
    bool was[181][181] = {}, is[181][181] = {};
    for (auto [x, y] : before)
        was[x][y] = true;
    for (auto [x, y] : after)
        is[x][y] = true;
    Cells cells;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (was[x][y] != is[x][y])
                cells.emplace_back(x, y);
    return cells;
}

// Keeps the path chosen for a test and gives the widest back afterwards.
struct PathChoice {
    explicit PathChoice(Path path) { ok = universe::rule::use(path); }
    ~PathChoice() { universe::rule::use(universe::rule::widest()); }
    bool ok;
};

}  // namespace

class TestRule : public QObject {
    Q_OBJECT

private:
    // Every path this processor runs, times both modes, times the starts.
    void cases()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<Cells>("cells");
        for (Path path : {Path::Portable, Path::Avx2}) {
            if (!universe::rule::canRun(path))
                continue;
            for (universe::Mode mode : {universe::Mode::Cyclic, universe::Mode::Open}) {
                const int open = mode == universe::Mode::Open;  // the soups' seeds differ by mode
                const char *modeName = open ? "open" : "cyclic";
                const char *name = universe::rule::name(path);
                QTest::addRow("%s, %s, soup", name, modeName) << path << mode << soup(11 + open, 0.35);
                QTest::addRow("%s, %s, sparse soup", name, modeName) << path << mode << soup(21 + open, 0.08);
                QTest::addRow("%s, %s, seams", name, modeName) << path << mode << seams(31 + 10 * open);
                QTest::addRow("%s, %s, corners", name, modeName) << path << mode << corners();
                QTest::addRow("%s, %s, full", name, modeName) << path << mode << soup(1, 1.0);
            }
        }
    }

private slots:
    void widestIsChosen()
    {
        QCOMPARE(universe::rule::current(), universe::rule::widest());
        QVERIFY(universe::rule::canRun(Path::Portable));
    }

    // NextGeneration, the changes taken after each: the same cells and
    // counters as the plain universe, the changes exactly the cells that
    // changed, and the picture made of them the plain universe's.
    void stepAgainstReference_data() { cases(); }
    void stepAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(universe::Mode, mode);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);
        QCOMPARE(universe::rule::current(), path);

        Pair p;
        p.start(mode, cells);
        for (int g = 1; g <= 300; ++g) {
            const Cells before = p.plainLive();
            p.step();
            const universe::Changes changes = p.picture.take();
            const QString difference = p.markerDifference();
            if (!difference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            if (changedCells(changes) != flipped(before, p.plainLive()) || changes.mode)
                QFAIL(qPrintable(QStringLiteral("generation %1: the changes differ").arg(g)));
        }
    }

    // Bursts of generations with nothing taken between them, as a run between
    // two paints: the same universe as the plain universe after every
    // generation, the observer told every generation's counters, one notice a
    // burst, and the picture made of the changes taken at the end the plain
    // universe's. A toggle after a burst acts on the current generation.
    void burstsAgainstReference_data() { cases(); }
    void burstsAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(universe::Mode, mode);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);

        Pair p;
        p.start(mode, cells);
        std::vector<std::pair<std::int64_t, int>> seen, expected;
        p.fast->setGenerationObserver([&](std::int64_t g, int live) { seen.emplace_back(g, live); });
        int g = 0;
        for (int burst : {1, 2, 7, 64, 1, 31}) {
            const int notices = p.picture.notices;
            const Cells start = p.plainLive();
            for (int b = 0; b < burst; ++b) {
                p.step();
                expected.emplace_back(p.plain.generations(), p.plain.liveCount());
                ++g;
                const QString difference = p.difference();
                if (!difference.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            }
            const bool changed = !flipped(start, p.plainLive()).empty();
            QCOMPARE(p.picture.notices - notices, changed ? 1 : 0);
            p.picture.take();
            const QString shown = p.markerDifference();
            if (!shown.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1, shown: %2").arg(g).arg(shown)));
        }
        QCOMPARE(seen, expected);

        // On a cell the last generation changed, where there is one.
        const universe::Bits before = p.fast->state().cells;
        p.step();
        QPoint cell(90, 90);
        for (int x = 1; x < 180; ++x)
            for (int y = 1; y < 180; ++y)
                if (before.test(x, y) != p.fast->Grid(x, y))
                    cell = QPoint(x, y);
        p.fast->toggleCell(cell.x(), cell.y());
        p.plain.toggleCell(cell.x(), cell.y());
        p.picture.take();
        const QString toggled = p.markerDifference();
        QVERIFY2(toggled.isEmpty(), qPrintable(toggled));
    }

    // The paths side by side on the same bits: equal next generations and
    // counts, nothing in the padding, a dead frame in the open universe.
    void pathsAgree_data()
    {
        QTest::addColumn<universe::Mode>("mode");
        QTest::addColumn<unsigned>("seed");
        QTest::addRow("cyclic") << universe::Mode::Cyclic << 5u;
        QTest::addRow("open") << universe::Mode::Open << 6u;
    }
    void pathsAgree()
    {
        QFETCH(universe::Mode, mode);
        QFETCH(unsigned, seed);
        if (!universe::rule::canRun(Path::Avx2))
            QSKIP("this processor has no AVX2");
        universe::Bits grid;
        for (auto [x, y] : soup(seed, 0.4))
            if (mode == universe::Mode::Cyclic || !universe::onFrame(x, y))
                grid.set(x, y, true);
        for (int g = 0; g < 200; ++g) {
            universe::Bits next[2];
            int live[2];
            for (int i : {0, 1}) {
                PathChoice choice(i ? Path::Avx2 : Path::Portable);
                live[i] = universe::rule::nextGeneration(grid, mode, next[i]);
            }
            QVERIFY2(next[0] == next[1], qPrintable(QStringLiteral("generation %1").arg(g)));
            QCOMPARE(live[0], live[1]);
            int count = 0;
            for (int x = 0; x < universe::PaddedSide; ++x)
                for (int y = 0; y < 192; ++y) {
                    const bool bit = next[0].w[y >> 6][x] >> (y & 63) & 1;
                    count += bit;
                    if (bit && (x > 180 || y > 180 || (mode == universe::Mode::Open && universe::onFrame(x, y))))
                        QFAIL(qPrintable(QStringLiteral("bit (%1, %2) set").arg(x).arg(y)));
                }
            QCOMPARE(live[0], count);
            grid = next[0];
        }
    }
};

QTEST_APPLESS_MAIN(TestRule)
#include "test_rule.moc"
