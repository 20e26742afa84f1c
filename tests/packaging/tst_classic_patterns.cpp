// The classic patterns installed beside the program, checked against what
// their names promise: each file is exactly what "Save" would write, sits at
// the centre of the universe and lives the history published for it.

#include "Universe.h"
#include "PatternFormat.h"
#include "engine/ReferenceRule.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <vector>

using pattern::Cell;
using Cells = std::vector<Cell>;

Q_DECLARE_METATYPE(Cells)

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile file(QStringLiteral(CLASSIC_PATTERN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The cells of a file as the program's reader takes them; empty when refused.
Cells readCells(const QByteArray &bytes, QString *error = nullptr)
{
    pattern::Reader reader(pattern::MaxBound);
    reader.feed(bytes.constData(), std::size_t(bytes.size()));
    reader.finish();
    if (error)
        *error = QString::fromStdString(reader.error());
    return reader.failed() ? Cells{} : reader.cells();
}

Cells shifted(Cells cells, int dx, int dy)
{
    for (Cell &c : cells) {
        c.x += dx;
        c.y += dy;
    }
    return cells;
}

struct NoMarkers : universe::MarkerSink {
    void createMarker(int, int, int, universe::Rgb) override {}
    void setMarkerVisible(int, bool) override {}
    void setMarkerColor(int, universe::Rgb) override {}
};

// The program's own universe, cyclic, started from a set of cells.
class Run {
public:
    explicit Run(const Cells &start)
    {
        u_.InitUniverse();
        for (const Cell &c : start)
            u_.CopiaEspanso(true, c.x, c.y);
    }

    void generations(int n)
    {
        for (int i = 0; i < n; ++i)
            u_.NextGeneration();
    }

    // The live cells by column then row, as the reader lists them.
    Cells live() const
    {
        Cells cells;
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y)
                if (u_.Grid(x, y))
                    cells.push_back({x, y});
        return cells;
    }

private:
    NoMarkers sink_;
    universe::Universe u_{sink_};
};

// Life on a plane without edges, for the two patterns whose published
// histories outgrow 181 x 181 cells: the gliders they send off must fly on
// instead of wrapping round into the debris.
// The population at each generation from 0 to the last.
std::vector<int> unboundedPopulations(const Cells &start, int last)
{
    reference::Cells live;
    for (const Cell &c : start)
        live.insert({c.x, c.y});
    std::vector<int> populations{int(live.size())};
    for (int g = 0; g < last; ++g) {
        live = reference::nextGeneration(live);
        populations.push_back(int(live.size()));
    }
    return populations;
}

}  // namespace

class TestClassicPatterns : public QObject {
    Q_OBJECT

private slots:
    void ownFormatAtTheCentre_data();
    void ownFormatAtTheCentre();
    void gliderMovesOneCellDiagonallyEveryFourGenerations();
    void blinkerHasPeriodTwo();
    void gunSendsAGliderEveryThirtyGenerations();
    void publishedHistory_data();
    void publishedHistory();
};

void TestClassicPatterns::ownFormatAtTheCentre_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("liveCells");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("glider") << "glider.lif" << 5 << 3 << 3;
    QTest::newRow("blinker") << "blinker.lif" << 3 << 3 << 1;
    QTest::newRow("R-pentomino") << "r-pentomino.lif" << 5 << 3 << 3;
    QTest::newRow("acorn") << "acorn.lif" << 7 << 7 << 3;
    QTest::newRow("Gosper glider gun") << "gosper-glider-gun.lif" << 36 << 36 << 9;
}

void TestClassicPatterns::ownFormatAtTheCentre()
{
    QFETCH(QString, file);
    QFETCH(int, liveCells);
    QFETCH(int, width);
    QFETCH(int, height);

    const QByteArray bytes = fileBytes(file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file + " is missing or empty"));
    QString error;
    const Cells cells = readCells(bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(int(cells.size()), liveCells);

    // Byte for byte what "Save" writes for these cells: no header, CR LF, by column then row.
    const std::string saved = pattern::formatPattern(0, universe::Last, [&](int x, int y) {
        return std::find(cells.begin(), cells.end(), Cell{x, y}) != cells.end();
    });
    QCOMPARE(bytes, QByteArray::fromStdString(saved));

    // The pattern's box is centred on (90, 90): its top-left cell is (90 - W div 2, 90 - H div 2).
    int left = universe::Last, top = universe::Last, right = 0, bottom = 0;
    for (const Cell &c : cells) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    QCOMPARE(right - left + 1, width);
    QCOMPARE(bottom - top + 1, height);
    QCOMPARE(left, 90 - width / 2);
    QCOMPARE(top, 90 - height / 2);
}

void TestClassicPatterns::gliderMovesOneCellDiagonallyEveryFourGenerations()
{
    const Cells start = readCells(fileBytes(QStringLiteral("glider.lif")));
    QCOMPARE(int(start.size()), 5);
    Run run(start);
    for (int g = 1; g <= 3; ++g) {
        run.generations(1);
        QCOMPARE(int(run.live().size()), 5);
        QVERIFY(run.live() != start);
    }
    run.generations(1);
    QCOMPARE(run.live(), shifted(start, 1, 1));
}

void TestClassicPatterns::blinkerHasPeriodTwo()
{
    const Cells start = readCells(fileBytes(QStringLiteral("blinker.lif")));
    QCOMPARE(int(start.size()), 3);
    Run run(start);
    run.generations(1);
    const Cells upright{{90, 89}, {90, 90}, {90, 91}};
    QCOMPARE(run.live(), upright);
    run.generations(1);
    QCOMPARE(run.live(), start);
}

void TestClassicPatterns::gunSendsAGliderEveryThirtyGenerations()
{
    const Cells start = readCells(fileBytes(QStringLiteral("gosper-glider-gun.lif")));
    QCOMPARE(int(start.size()), 36);
    // The gun's own box; every glider it sends leaves it, down and to the right.
    auto inGun = [](const Cell &c) { return c.x >= 72 && c.x <= 107 && c.y >= 86 && c.y <= 94; };
    auto gunPart = [&](const Cells &cells) {
        Cells part;
        std::copy_if(cells.begin(), cells.end(), std::back_inserter(part), inGun);
        return part;
    };

    Run run(start);
    for (int period = 1; period <= 4; ++period) {
        run.generations(30);
        const Cells now = run.live();
        QCOMPARE(gunPart(now), start);
        QCOMPARE(int(now.size()), 36 + 5 * period);
    }
}

void TestClassicPatterns::publishedHistory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("generations");
    QTest::addColumn<int>("population");

    // Each settles at the generation given; its population holds from then on.
    QTest::newRow("R-pentomino") << "r-pentomino.lif" << 1103 << 116;
    QTest::newRow("acorn") << "acorn.lif" << 5206 << 633;
}

void TestClassicPatterns::publishedHistory()
{
    QFETCH(QString, file);
    QFETCH(int, generations);
    QFETCH(int, population);

    const Cells start = readCells(fileBytes(file));
    QVERIFY(!start.empty());
    const std::vector<int> populations = unboundedPopulations(start, generations + 10);
    for (int g = generations; g <= generations + 10; ++g)
        QCOMPARE(populations[g], population);
}

QTEST_APPLESS_MAIN(TestClassicPatterns)
#include "tst_classic_patterns.moc"
