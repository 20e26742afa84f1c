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

// A sink that takes words and keeps what every marker shows; a word that names
// no change, or a marker that already shows what it is told, is counted bad.
struct WordSink : RecordingSink {
    bool takesWords() const override { return true; }
    void setMarkersVisible(int x, int i, std::uint64_t changed, std::uint64_t visible) override
    {
        ++words;
        badWords += changed == 0;
        for (std::uint64_t rows = changed; rows != 0; rows &= rows - 1) {
            const int row = __builtin_ctzll(rows);
            badWords += markers.at(universe::markerIndex(x, i * 64 + row)).visible == bool(visible >> row & 1);
        }
        RecordingSink::setMarkersVisible(x, i, changed, visible);
    }
    int words = 0;
    int badWords = 0;
};

// A sink that takes words and catches up by itself: it counts how often it is
// told that the markers fell behind.
struct CatchingUpSink : WordSink {
    bool catchesUp() const override { return true; }
    void markersFellBehind() override { ++fellBehind; }
    int fellBehind = 0;
};

struct Pair {
    RecordingSink plainSink;
    ReferenceUniverse plain{plainSink};
    explicit Pair(universe::MarkerSink &sink) : fast(std::make_unique<universe::Universe>(sink)) {}
    std::unique_ptr<universe::Universe> fast;

    void start(int orlo, const Cells &cells)
    {
        fast->InitUniverse();
        fast->SetBorderMode(orlo);
        plain.InitUniverse();
        plain.SetBorderMode(orlo);
        for (auto [x, y] : cells) {
            fast->CopiaEspanso(true, x, y);
            plain.CopiaEspanso(true, x, y);
        }
        fast->CountCells();
        plain.CountCells();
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

    // The first marker that `sink` shows otherwise than the plain universe's sink.
    QString markerDifference(const RecordingSink &sink) const
    {
        for (int k = 1; k <= universe::MarkerCount; ++k)
            if (sink.markers[k].visible != plainSink.markers[k].visible)
                return QStringLiteral("marker %1").arg(k);
        return difference();
    }
};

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
        QTest::addColumn<int>("orlo");
        QTest::addColumn<Cells>("cells");
        for (Path path : {Path::Portable, Path::Avx2}) {
            if (!universe::rule::canRun(path))
                continue;
            for (int orlo : {0, 1}) {
                const char *mode = orlo ? "open" : "cyclic";
                const char *name = universe::rule::name(path);
                QTest::addRow("%s, %s, soup", name, mode) << path << orlo << soup(11 + orlo, 0.35);
                QTest::addRow("%s, %s, sparse soup", name, mode) << path << orlo << soup(21 + orlo, 0.08);
                QTest::addRow("%s, %s, seams", name, mode) << path << orlo << seams(31 + 10 * orlo);
                QTest::addRow("%s, %s, corners", name, mode) << path << orlo << corners();
                QTest::addRow("%s, %s, full", name, mode) << path << orlo << soup(1, 1.0);
            }
        }
    }

private slots:
    void widestIsChosen()
    {
        QCOMPARE(universe::rule::current(), universe::rule::widest());
        QVERIFY(universe::rule::canRun(Path::Portable));
    }

    // NextGeneration with a sink told marker by marker: the same cells,
    // counters and marker calls as the plain universe, every generation.
    void stepAgainstReference_data() { cases(); }
    void stepAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(int, orlo);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);
        QCOMPARE(universe::rule::current(), path);

        RecordingSink sink;
        Pair p(sink);
        p.start(orlo, cells);
        for (int g = 1; g <= 300; ++g) {
            sink.calls.clear();
            p.plainSink.calls.clear();
            p.fast->NextGeneration();
            p.plain.NextGeneration();
            const QString difference = p.difference();
            if (!difference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            if (sink.calls != p.plainSink.calls)
                QFAIL(qPrintable(QStringLiteral("generation %1: the marker calls differ").arg(g)));
        }
    }

    // A sink that takes words sees every marker as the plain universe's sink
    // does, after each generation; each word names changes only.
    void wordsAgainstReference_data() { cases(); }
    void wordsAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(int, orlo);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);

        WordSink sink;
        Pair p(sink);
        p.start(orlo, cells);
        for (int g = 1; g <= 150; ++g) {
            p.fast->NextGeneration();
            p.plain.NextGeneration();
            const QString difference = p.markerDifference(sink);
            if (!difference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
        }
        QCOMPARE(sink.badWords, 0);
        if (!cells.empty())
            QVERIFY(sink.words > 0);
    }

    // The rule alone, a burst of generations at a time, then the markers told
    // at once: the same universe and markers as the plain universe after the
    // same generations, and the observer told every generation's counters.
    void advanceAgainstReference_data() { cases(); }
    void advanceAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(int, orlo);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);

        WordSink sink;
        Pair p(sink);
        p.start(orlo, cells);
        std::vector<std::pair<std::int64_t, int>> seen, expected;
        p.fast->setGenerationObserver([&](std::int64_t g, int live) { seen.emplace_back(g, live); });
        int g = 0;
        for (int burst : {1, 2, 7, 64, 1, 31}) {
            for (int b = 0; b < burst; ++b) {
                p.fast->advance();
                p.plain.NextGeneration();
                expected.emplace_back(p.plain.generations(), p.plain.liveCount());
                ++g;
            }
            QVERIFY(p.fast->markersBehind());
            const QString difference = p.difference();
            if (!difference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            p.fast->showMarkers();
            QVERIFY(!p.fast->markersBehind());
            const QString shown = p.markerDifference(sink);
            if (!shown.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1, shown: %2").arg(g).arg(shown)));
        }
        QCOMPARE(seen, expected);
        QCOMPARE(sink.badWords, 0);
    }

    // NextGeneration with a sink that catches up by itself: the cells and
    // counters of the plain universe every generation, the markers left as
    // they were and the sink told once that they fell behind, and after the
    // catch-up the markers the plain universe's sink shows. A change to a cell
    // brings the markers up to date first.
    void catchUpAgainstReference_data() { cases(); }
    void catchUpAgainstReference()
    {
        QFETCH(Path, path);
        QFETCH(int, orlo);
        QFETCH(Cells, cells);
        PathChoice choice(path);
        QVERIFY(choice.ok);

        CatchingUpSink sink;
        Pair p(sink);
        p.start(orlo, cells);
        int g = 0;
        for (int burst : {1, 3, 64, 2}) {
            const int wordsBefore = sink.words;
            const int fellBefore = sink.fellBehind;
            for (int b = 0; b < burst; ++b) {
                p.fast->NextGeneration();
                p.plain.NextGeneration();
                ++g;
                const QString difference = p.difference();
                if (!difference.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(difference)));
            }
            QCOMPARE(sink.words, wordsBefore);
            QCOMPARE(sink.fellBehind, fellBefore + 1);
            QVERIFY(p.fast->markersBehind());
            p.fast->showMarkers();
            const QString shown = p.markerDifference(sink);
            if (!shown.isEmpty())
                QFAIL(qPrintable(QStringLiteral("generation %1, shown: %2").arg(g).arg(shown)));
        }
        QCOMPARE(sink.badWords, 0);

        // A toggle while behind acts on the current generation, and shows it:
        // on a cell the last generation changed, where there is one.
        const universe::Bits before = p.fast->state().cells;
        p.fast->NextGeneration();
        p.plain.NextGeneration();
        QPoint cell(90, 90);
        for (int x = 1; x < 180; ++x)
            for (int y = 1; y < 180; ++y)
                if (before.test(x, y) != p.fast->Grid(x, y))
                    cell = QPoint(x, y);
        p.fast->toggleCell(cell.x(), cell.y());
        p.plain.toggleCell(cell.x(), cell.y());
        QVERIFY(!p.fast->markersBehind());
        const QString toggled = p.markerDifference(sink);
        QVERIFY2(toggled.isEmpty(), qPrintable(toggled));
    }

    // The paths side by side on the same bits: equal next generations and
    // counts, nothing in the padding, a dead frame in the open universe.
    void pathsAgree_data()
    {
        QTest::addColumn<int>("orlo");
        QTest::addColumn<unsigned>("seed");
        QTest::addRow("cyclic") << 0 << 5u;
        QTest::addRow("open") << 1 << 6u;
    }
    void pathsAgree()
    {
        QFETCH(int, orlo);
        QFETCH(unsigned, seed);
        if (!universe::rule::canRun(Path::Avx2))
            QSKIP("this processor has no AVX2");
        universe::Bits grid;
        for (auto [x, y] : soup(seed, 0.4))
            if (orlo == 0 || !universe::onFrame(x, y))
                grid.set(x, y, true);
        for (int g = 0; g < 200; ++g) {
            universe::Bits next[2];
            int live[2];
            for (int i : {0, 1}) {
                PathChoice choice(i ? Path::Avx2 : Path::Portable);
                live[i] = universe::rule::nextGeneration(grid, orlo, next[i]);
            }
            QVERIFY2(next[0] == next[1], qPrintable(QStringLiteral("generation %1").arg(g)));
            QCOMPARE(live[0], live[1]);
            int count = 0;
            for (int x = 0; x < universe::PaddedSide; ++x)
                for (int y = 0; y < 192; ++y) {
                    const bool bit = next[0].w[y >> 6][x] >> (y & 63) & 1;
                    count += bit;
                    if (bit && (x > 180 || y > 180 || (orlo && universe::onFrame(x, y))))
                        QFAIL(qPrintable(QStringLiteral("bit (%1, %2) set").arg(x).arg(y)));
                }
            QCOMPARE(live[0], count);
            grid = next[0];
        }
    }
};

QTEST_APPLESS_MAIN(TestRule)
#include "test_rule.moc"
