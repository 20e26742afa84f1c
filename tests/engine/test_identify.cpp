#include "ReferenceUniverse.h"

#include "Identify.h"
#include "Universe.h"

#include <QList>
#include <QPoint>
#include <QTest>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using universe::Identity;
using Cells = QList<QPoint>;

Q_DECLARE_METATYPE(Cells)

namespace {

// The cells as the universe holds them after a user set them in the mode.
universe::Bits universeCells(const Cells &cells, universe::Mode mode)
{
    universe::Universe u;
    u.InitUniverse();
    u.SetBorderMode(mode);
    for (const QPoint &p : cells)
        u.CopiaEspanso(true, p.x(), p.y());
    return u.state().cells;
}

int wrap(int v) { return ((v % 181) + 181) % 181; }

// What the pattern becomes, found the slow and obvious way: the reference
// universe run forward with every generation kept whole, the first
// generation seen before, and then every later generation compared with it
// under every shift that brings its first live cell onto a live cell.
class ReferenceSearch {
public:
    using State = std::vector<bool>;  // cell (x, y) at x * 181 + y

    Identity identify(const Cells &cells, universe::Mode mode, std::int64_t limit)
    {
        ReferenceUniverse u;
        u.InitUniverse();
        u.SetBorderMode(mode);
        for (const QPoint &p : cells)
            u.CopiaEspanso(true, p.x(), p.y());

        std::unordered_map<State, std::int64_t> seen;
        std::vector<State> states;
        for (std::int64_t g = 0;; ++g) {
            State state(181 * 181);
            bool any = false;
            for (int x = 0; x <= 180; ++x)
                for (int y = 0; y <= 180; ++y)
                    any |= state[x * 181 + y] = u.Grid(x, y);
            if (!any)
                return g == 0 ? Identity{} : Identity{Identity::DiesOut, g};
            const auto before = seen.find(state);
            if (before != seen.end())
                return periodic(states, before->second, g - before->second);
            if (g == limit)
                return {Identity::NoRepetition, 0, 0, 0, 0, limit};
            seen.emplace(state, g);
            states.push_back(std::move(state));
            u.NextGeneration();
        }
    }

private:
    static Identity periodic(const std::vector<State> &states, std::int64_t first, std::int64_t exact)
    {
        const State &start = states[first];
        for (std::int64_t p = 1; p < exact; ++p) {
            int dx = 0, dy = 0;
            if (moved(start, states[first + p], dx, dy))
                return {dx == 0 && dy == 0 ? Identity::Oscillator : Identity::Spaceship, first, p, dx, dy};
        }
        return {exact == 1 ? Identity::StillLife : Identity::Oscillator, first, exact};
    }

    static std::vector<QPoint> live(const State &s)
    {
        std::vector<QPoint> cells;
        for (int i = 0; i < 181 * 181; ++i)
            if (s[i])
                cells.emplace_back(i / 181, i % 181);
        return cells;
    }

    static int shortest(int d) { return d > 90 ? d - 181 : d; }

    static bool moved(const State &a, const State &b, int &dx, int &dy)
    {
        const std::vector<QPoint> from = live(a), to = live(b);
        if (from.size() != to.size())
            return false;
        bool found = false;
        for (const QPoint &target : to) {
            const int mx = wrap(target.x() - from[0].x()), my = wrap(target.y() - from[0].y());
            bool all = true;
            for (const QPoint &c : from)
                all = all && b[wrap(c.x() + mx) * 181 + wrap(c.y() + my)];
            if (all && (!found || std::abs(shortest(mx)) + std::abs(shortest(my)) < std::abs(dx) + std::abs(dy))) {
                found = true;
                dx = shortest(mx);
                dy = shortest(my);
            }
        }
        return found;
    }
};

Cells shifted(Cells cells, int dx, int dy)
{
    for (QPoint &p : cells)
        p = QPoint(wrap(p.x() + dx), wrap(p.y() + dy));
    return cells;
}

// Mirrored left to right, top to bottom, or across the diagonal, about cell 90, 90.
Cells mirrored(Cells cells, bool leftRight, bool topBottom, bool diagonal = false)
{
    for (QPoint &p : cells) {
        if (diagonal)
            p = QPoint(p.y(), p.x());
        p = QPoint(leftRight ? 180 - p.x() : p.x(), topBottom ? 180 - p.y() : p.y());
    }
    return cells;
}

// Rows of a picture, 'O' live, with its top-left cell at (left, top).
Cells picture(int left, int top, const std::vector<const char *> &rows)
{
    Cells cells;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; rows[y][x] != '\0'; ++x)
            if (rows[y][x] == 'O')
                cells.append(QPoint(left + x, top + y));
    return cells;
}

Cells pulsar()
{
    Cells cells;
    for (int i : {2, 3, 4, 8, 9, 10})
        for (int j : {0, 5, 7, 12})
            cells << QPoint(84 + i, 84 + j) << QPoint(84 + j, 84 + i);
    return cells;
}

Cells soup(unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(0.4);
    Cells cells;
    for (int x = 78; x < 102; ++x)
        for (int y = 78; y < 102; ++y)
            if (live(random))
                cells.append(QPoint(x, y));
    return cells;
}

const Cells Glider = picture(89, 89, {".O.", "..O", "OOO"});
const Cells Lwss = picture(88, 89, {".O..O", "O....", "O...O", "OOOO."});
const Cells RPentomino = picture(89, 89, {".OO", "OO.", ".O."});

class Reports : public Progress {
public:
    explicit Reports(int cancelAt) : cancelAt_(cancelAt) {}
    bool carryOn(std::int64_t done, std::int64_t total) override
    {
        reports.push_back({done, total});
        return int(reports.size()) < cancelAt_;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;

private:
    int cancelAt_;
};

}  // namespace

class TestIdentify : public QObject {
    Q_OBJECT

private slots:
    void againstReference_data();
    void againstReference();
    void cancelled();
};

void TestIdentify::againstReference_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("expected");  // empty: only as the reference finds it

    const qint64 limit = universe::IdentifyLimit;
    const Cells block = picture(90, 90, {"OO", "OO"});
    const Cells blinker = picture(89, 90, {"OOO"});

    QTest::newRow("empty") << Cells{} << universe::Mode::Cyclic << limit << "empty";
    QTest::newRow("empty open") << Cells{} << universe::Mode::Open << limit << "empty";
    QTest::newRow("block") << block << universe::Mode::Cyclic << limit << "still life";
    QTest::newRow("block across both seams")
        << shifted(block, 90, 90) << universe::Mode::Cyclic << limit << "still life";
    QTest::newRow("three cells become a block") << picture(90, 90, {"OO", "O."}) << universe::Mode::Cyclic << limit
                                                << "still life, from generation 1";
    QTest::newRow("blinker") << blinker << universe::Mode::Cyclic << limit << "oscillator, period 2";
    QTest::newRow("blinker open") << blinker << universe::Mode::Open << limit << "oscillator, period 2";
    QTest::newRow("blinker across the seam")
        << shifted(blinker, 0, 90) << universe::Mode::Cyclic << limit << "oscillator, period 2";
    QTest::newRow("pulsar") << pulsar() << universe::Mode::Cyclic << limit << "oscillator, period 3";
    QTest::newRow("ten in a row") << picture(85, 90, {"OOOOOOOOOO"}) << universe::Mode::Cyclic << limit << "";
    QTest::newRow("one cell") << picture(90, 90, {"O"}) << universe::Mode::Cyclic << limit
                              << "dies out at generation 1";
    QTest::newRow("diehard") << picture(86, 89, {"......O.", "OO......", ".O...OOO"}) << universe::Mode::Cyclic << limit
                             << "dies out at generation 130";
    QTest::newRow("on the open frame") << picture(0, 89, {"O", "O", "O"}) << universe::Mode::Open << limit << "empty";

    QTest::newRow("glider down right") << Glider << universe::Mode::Cyclic << limit
                                       << "spaceship, period 4, moving (1, 1)";
    QTest::newRow("glider down left") << mirrored(Glider, true, false) << universe::Mode::Cyclic << limit
                                      << "spaceship, period 4, moving (-1, 1)";
    QTest::newRow("glider up right") << mirrored(Glider, false, true) << universe::Mode::Cyclic << limit
                                     << "spaceship, period 4, moving (1, -1)";
    QTest::newRow("glider up left") << mirrored(Glider, true, true) << universe::Mode::Cyclic << limit
                                    << "spaceship, period 4, moving (-1, -1)";
    QTest::newRow("glider across both seams") << shifted(mirrored(Glider, true, true), 90, 90) << universe::Mode::Cyclic
                                              << limit << "spaceship, period 4, moving (-1, -1)";
    QTest::newRow("glider open") << Glider << universe::Mode::Open << limit << "";
    QTest::newRow("lwss left") << Lwss << universe::Mode::Cyclic << limit << "spaceship, period 4, moving (-2, 0)";
    QTest::newRow("lwss right") << mirrored(Lwss, true, false) << universe::Mode::Cyclic << limit
                                << "spaceship, period 4, moving (2, 0)";
    QTest::newRow("lwss up") << mirrored(Lwss, false, false, true) << universe::Mode::Cyclic << limit
                             << "spaceship, period 4, moving (0, -2)";
    QTest::newRow("lwss down across the seam")
        << shifted(mirrored(Lwss, false, true, true), 0, 90) << universe::Mode::Cyclic << limit
        << "spaceship, period 4, moving (0, 2)";

    QTest::newRow("r-pentomino") << RPentomino << universe::Mode::Cyclic << limit
                                 << "oscillator, period 724, from generation 2095";
    QTest::newRow("r-pentomino open") << RPentomino << universe::Mode::Open << limit
                                      << "oscillator, period 2, from generation 1103";
    QTest::newRow("acorn") << picture(87, 89, {".O.....", "...O...", "OO..OOO"}) << universe::Mode::Cyclic << limit
                           << "";
    QTest::newRow("acorn open") << picture(87, 89, {".O.....", "...O...", "OO..OOO"}) << universe::Mode::Open << limit
                                << "";
    QTest::newRow("soup") << soup(7) << universe::Mode::Cyclic << limit << "";
    QTest::newRow("soup open") << soup(7) << universe::Mode::Open << limit << "";

    // The last generation searched is the limit: a repeat there is found,
    // one a generation later is not.
    QTest::newRow("blinker at the limit") << blinker << universe::Mode::Cyclic << qint64(2) << "oscillator, period 2";
    QTest::newRow("blinker past the limit")
        << blinker << universe::Mode::Cyclic << qint64(1) << "no repetition within 1 generations";
    QTest::newRow("r-pentomino past the limit") << RPentomino << universe::Mode::Cyclic << qint64(2818)
                                                << "no repetition within 2818 generations";
}

void TestIdentify::againstReference()
{
    QFETCH(Cells, cells);
    QFETCH(universe::Mode, mode);
    QFETCH(qint64, limit);
    QFETCH(QString, expected);

    const std::optional<Identity> found = universe::identify(universeCells(cells, mode), mode, nullptr, limit);
    QVERIFY(found);
    const std::string reference = universe::describe(ReferenceSearch().identify(cells, mode, limit));
    QCOMPARE(QString::fromStdString(universe::describe(*found)), QString::fromStdString(reference));
    if (!expected.isEmpty())
        QCOMPARE(QString::fromStdString(reference), expected);
}

// Progress is told in steps of a run long enough to show it, and a false
// answer ends the search with nothing found.
void TestIdentify::cancelled()
{
    Reports progress(2);
    QVERIFY(!universe::identify(universeCells(RPentomino, universe::Mode::Cyclic), universe::Mode::Cyclic, &progress));
    QCOMPARE(progress.reports.size(), std::size_t(2));
    for (std::size_t i = 0; i < progress.reports.size(); ++i) {
        QCOMPARE(progress.reports[i].second, universe::IdentifyLimit);
        QVERIFY(progress.reports[i].first > (i == 0 ? 0 : progress.reports[i - 1].first));
    }
}

QTEST_GUILESS_MAIN(TestIdentify)
#include "test_identify.moc"
