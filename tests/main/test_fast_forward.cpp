// The fast-forward pace in the real main window: "+" beyond the unlimited
// pace, a run that ends on Stop, Escape or a close request with the universe
// exactly where the reference rule has it after the generations counted, one
// undo step for the whole run, a universe that dies out stopping it there, and
// every generation's count told to an observer.
//
// Fast forward makes tens of thousands of generations in a few milliseconds.
// The reference rule does not replay them: each pattern here comes back to a
// state it had before, a cycle the reference finds once, and from then on the
// state after any number of generations is one of the states of that cycle.
#include "MainWindowDriver.h"
#include "engine/ReferenceRule.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;
}
Q_DECLARE_METATYPE(Cells)
namespace {

Cells soup(unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(0.3);
    Cells cells;
    for (int x = 60; x < 120; ++x)
        for (int y = 60; y < 120; ++y)
            if (live(random))
                cells.emplace_back(x, y);
    return cells;
}

// Gliders on parallel lanes of the torus: they never meet, and each is back
// where it started after 4 x 181 generations, not before.
Cells gliders()
{
    Cells cells;
    for (int k = 0; k < 4; ++k)
        for (auto [dx, dy] : Cells{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}})
            cells.emplace_back(20 + 40 * k + dx, 150 - 40 * k + dy);
    return cells;
}

// A pulsar, an oscillator of period 3 whose population goes 48, 56, 72,
// between two of the gliders' lanes, on cells (124..136, 44..56).
Cells pulsar()
{
    static const char *const rows[] = {"..OOO...OOO..", ".............", "O....O.O....O", "O....O.O....O",
                                       "O....O.O....O", "..OOO...OOO..", ".............", "..OOO...OOO..",
                                       "O....O.O....O", "O....O.O....O", "O....O.O....O", ".............",
                                       "..OOO...OOO.."};
    Cells cells;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            if (rows[y][x] == 'O')
                cells.emplace_back(124 + x, 44 + y);
    return cells;
}

Cells operator+(Cells a, const Cells &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The generations of a pattern by the reference rule, in the cyclic universe
// (its edges wrap round) or the open one (its frame cells stay dead), kept
// until the pattern comes back to a state it had.
class ReferenceEvolution {
public:
    ReferenceEvolution(const Cells &cells, universe::Mode mode, int atMost) : mode_(mode)
    {
        reference::Cells now;
        for (auto [x, y] : cells)
            if (mode == universe::Mode::Cyclic || !universe::onFrame(x, y))
                now.insert({x, y});
        std::unordered_map<std::size_t, std::vector<int>> seen;  // a state's hash: the generations it came in
        for (int g = 0; g <= atMost; ++g) {
            std::vector<reference::Cell> state(now.begin(), now.end());
            const std::size_t hash = hashOf(state);
            for (int earlier : seen[hash])
                if (states_[std::size_t(earlier)] == state) {
                    cycleStart_ = earlier;
                    return;
                }
            seen[hash].push_back(g);
            states_.push_back(std::move(state));
            now = next(now);
        }
    }

    bool cycles() const { return cycleStart_ >= 0; }
    int period() const { return int(states_.size()) - cycleStart_; }
    // The live cells after `generations`, sorted by column then row.
    const std::vector<reference::Cell> &after(std::int64_t generations) const
    {
        const std::int64_t g =
            generations < cycleStart_ ? generations : cycleStart_ + (generations - cycleStart_) % period();
        return states_[std::size_t(g)];
    }

private:
    reference::Cells next(const reference::Cells &live) const
    {
        if (mode_ == universe::Mode::Cyclic)
            return reference::nextGeneration(live, universe::Side);
        reference::Cells inside;
        for (const reference::Cell &cell : reference::nextGeneration(live))
            if (cell.first > 0 && cell.first < universe::Last && cell.second > 0 && cell.second < universe::Last)
                inside.insert(cell);
        return inside;
    }
    static std::size_t hashOf(const std::vector<reference::Cell> &state)
    {
        std::size_t hash = state.size();
        for (auto [x, y] : state)
            hash = hash * 1'000'003 + std::size_t(x * universe::Side + y);
        return hash;
    }

    universe::Mode mode_;
    std::vector<std::vector<reference::Cell>> states_;  // from generation 0
    int cycleStart_ = -1;                               // the first state that comes again
};

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

}  // namespace

class FastForwardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Ondrel> window;
    MainWindowDriver ui() const { return {*window}; }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }
    void toFastForward()
    {
        key(Qt::Key_Plus, Qt::ShiftModifier);
        QVERIFY(window->pace().fastForward());
    }
    void setUp(universe::Mode mode, const Cells &cells)
    {
        if (mode == universe::Mode::Open)
            ui().clickOption(1);
        for (auto [x, y] : cells)
            window->CopiaEspanso(true, x, y);
    }
    // The window's universe and its markers against the reference's state
    // after the generations the run counted.
    void compare(const ReferenceEvolution &reference, universe::Mode mode)
    {
        const std::vector<reference::Cell> &state = reference.after(window->universe().generations());
        QCOMPARE(ui().text("Cellule").toInt(), int(state.size()));
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y) {
                const bool live = std::binary_search(state.begin(), state.end(), reference::Cell{x, y});
                if (window->universe().Grid(x, y) != live)
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
                const bool shown = live || (mode == universe::Mode::Open && universe::onFrame(x, y));
                if (ui().markerShown(x, y) != shown)
                    QFAIL(qPrintable(QStringLiteral("marker (%1, %2)").arg(x).arg(y)));
            }
    }

private slots:
    void init()
    {
        window = std::make_unique<Ondrel>();
        QVERIFY(ui().showActive());
        ui().click("Configura");
    }
    void cleanup() { window.reset(); }

    void title_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fastForward");
        QTest::newRow("+") << "+" << "Ondrel \u2013 fast forward" << true;
        QTest::newRow("+ beyond fast forward") << "+++" << "Ondrel \u2013 fast forward" << true;
        QTest::newRow("+ and - back") << "+-" << "Ondrel" << false;
        QTest::newRow("from 1000 up to fast forward") << "-++" << "Ondrel \u2013 fast forward" << true;
        QTest::newRow("from fast forward down to 1000") << "+--" << "Ondrel \u2013 1000 generations/s" << false;
    }
    void title()
    {
        QFETCH(QString, keys);
        QFETCH(QString, title);
        QFETCH(bool, fastForward);
        for (QChar c : keys)
            key(c == '+' ? Qt::Key_Plus : Qt::Key_Minus, c == '+' ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->pace().fastForward(), fastForward);
    }

    // A pattern in fast forward for 45 ms (between two frames), then the run
    // ended the user's way: the generations counted are exact, the universe
    // and every marker are the reference rule's after them, the run painted
    // frames on the way, and one undo brings back the universe before "Start".
    void endedRun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<universe::Mode>("mode");
        QTest::newRow("Stop, cyclic") << "Stop" << universe::Mode::Cyclic;
        QTest::newRow("Stop, open") << "Stop" << universe::Mode::Open;
        QTest::newRow("Escape, cyclic") << "Escape" << universe::Mode::Cyclic;
        QTest::newRow("close request, open") << "close" << universe::Mode::Open;
    }
    void endedRun()
    {
        QFETCH(QString, how);
        QFETCH(universe::Mode, mode);
        // The cyclic universe goes round a cycle of 3 x 4 x 181 generations.
        // In the open one the frame turns the gliders into debris, and a
        // soup with them settles in a few thousand generations.
        const Cells cells = mode == universe::Mode::Open ? gliders() + soup(7) : gliders() + pulsar();
        const ReferenceEvolution reference(cells, mode, 20'000);
        QVERIFY(reference.cycles());
        setUp(mode, cells);
        const QList<QPoint> before = ui().liveCells();
        toFastForward();

        int frames = 0;
        QString lastShown;
        auto paints = std::make_unique<PaintCounter>(ui().surface());
        QElapsedTimer sinceStart;
        sinceStart.start();
        ui().run([&] {
            if (ui().text("Iterazioni") != lastShown) {
                lastShown = ui().text("Iterazioni");
                ++frames;
            }
            if (sinceStart.elapsed() < 45)
                return false;
            if (how == "Stop")
                ui().click("Fine");
            else if (how == "Escape")
                key(Qt::Key_Escape);
            else {
                QCloseEvent close;
                QCoreApplication::sendEvent(window.get(), &close);
            }
            return true;
        });

        QVERIFY(!window->isRunning());
        const int generations = ui().text("Iterazioni").toInt();
        QVERIFY2(generations > 200, qPrintable(ui().text("Iterazioni")));
        QVERIFY2(frames >= 2, qPrintable(QString::number(frames)));
        // The universe too is shown once a frame, not at every turn of the
        // event loop: besides the frames, the surface is painted as the run
        // begins and as it ends.
        QVERIFY2(paints->paints <= frames + 2, qPrintable(QStringLiteral("%1 paints, %2 frames").arg(paints->paints).arg(frames)));
        QCOMPARE(window->universe().generations(), generations);
        compare(reference, mode);
        if (how == "close")
            return;  // the program has been told to end
        // The run over, the universe is painted as it changes again.
        paints = std::make_unique<PaintCounter>(ui().surface());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui().liveCells(), before);
        QTRY_VERIFY(paints->paints > 0);
    }

    // Patterns that die out: the run stops by itself at the generation the
    // last cell dies, and shows it.
    void extinction_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<int>("dies");
        QTest::newRow("one cell") << Cells{{90, 90}} << 1;
        QTest::newRow("a diagonal of three") << Cells{{10, 10}, {11, 11}, {12, 12}} << 2;
        // A small soup that dies out later, its generation of death taken
        // from the reference rule.
        for (unsigned seed = 1;; ++seed) {
            std::mt19937 random(seed);
            std::bernoulli_distribution live(0.4);
            Cells cells;
            for (int x = 80; x < 86; ++x)
                for (int y = 80; y < 86; ++y)
                    if (live(random))
                        cells.emplace_back(x, y);
            reference::Cells now(cells.begin(), cells.end());
            int generations = 0;
            for (; generations < 500 && !now.empty(); ++generations)
                now = reference::nextGeneration(now, universe::Side);
            if (now.empty() && generations >= 20) {
                QTest::newRow("a soup that lasts a while") << cells << generations;
                break;
            }
        }
    }
    void extinction()
    {
        QFETCH(Cells, cells);
        QFETCH(int, dies);
        for (auto [x, y] : cells)
            window->CopiaEspanso(true, x, y);
        toFastForward();
        ui().runUntilItEnds();
        QVERIFY(!window->isRunning());
        QCOMPARE(ui().text("Iterazioni"), QString::number(dies));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QVERIFY(ui().liveCells().isEmpty());
    }

    // The observer hears of every generation, in order, with the live cells
    // the reference rule counts for it, in fast forward and at the other paces.
    void observerHearsEveryGeneration_data()
    {
        QTest::addColumn<bool>("fastForward");
        QTest::newRow("fast forward") << true;
        QTest::newRow("unlimited") << false;
    }
    void observerHearsEveryGeneration()
    {
        QFETCH(bool, fastForward);
        const Cells cells = gliders() + pulsar();
        const ReferenceEvolution reference(cells, universe::Mode::Cyclic, 20'000);
        QVERIFY(reference.cycles());
        setUp(universe::Mode::Cyclic, cells);
        std::vector<std::pair<std::int64_t, int>> heard;
        window->setGenerationObserver([&](std::int64_t g, int live) { heard.emplace_back(g, live); });
        if (fastForward)
            toFastForward();
        ui().run([&] {
            if (heard.size() < 300)
                return false;
            ui().click("Fine");
            return true;
        });
        QVERIFY(heard.size() >= 300);
        for (std::size_t i = 0; i < heard.size(); ++i) {
            QCOMPARE(heard[i].first, std::int64_t(i + 1));
            QCOMPARE(heard[i].second, int(reference.after(std::int64_t(i + 1)).size()));
        }
    }
};

QTEST_MAIN(FastForwardTest)
#include "test_fast_forward.moc"
