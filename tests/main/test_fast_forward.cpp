// The fast-forward pace in the real main window: "+" beyond the unlimited
// pace, a run that ends on Stop, Escape or a close request with the universe
// exactly where the plain rule has it after the generations counted, one undo
// step for the whole run, a universe that dies out stopping it there, and
// every generation's count told to an observer.
#include "MainWindowDriver.h"
#include "engine/ReferenceUniverse.h"

#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <random>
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

// The plain universe's markers are not looked at.
// Gliders on parallel lanes of the torus: they never meet, so every
// generation differs from the ones before it for hundreds of generations.
Cells gliders()
{
    Cells cells;
    for (int k = 0; k < 4; ++k)
        for (auto [dx, dy] : Cells{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}})
            cells.emplace_back(20 + 40 * k + dx, 150 - 40 * k + dy);
    return cells;
}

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
    // The plain universe with the same cells, and its evolution.
    void setUp(ReferenceUniverse &plain, universe::Mode mode, const Cells &cells)
    {
        plain.InitUniverse();
        plain.SetBorderMode(mode);
        if (mode == universe::Mode::Open)
            ui().clickOption(1);
        for (auto [x, y] : cells) {
            window->CopiaEspanso(true, x, y);
            plain.CopiaEspanso(true, x, y);
        }
        plain.CountCells();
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

    // A soup in fast forward for 45 ms (between two frames), then the run ended the
    // user's way: the generations counted are exact, the universe and every
    // marker are the plain rule's after them, the run painted frames on the
    // way, and one undo brings back the universe before "Start".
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
        ReferenceUniverse plain;
        // The gliders show a markers' picture left behind by the run; the open
        // universe's frame turns them into debris, so a soup is added there.
        Cells cells = gliders();
        if (mode == universe::Mode::Open)
            for (auto cell : soup(7))
                cells.push_back(cell);
        setUp(plain, mode, cells);
        const QList<QPoint> before = ui().liveCells();
        toFastForward();

        int frames = 0;
        QString lastShown;
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, [&] {
            if (ui().text("Iterazioni") != lastShown) {
                lastShown = ui().text("Iterazioni");
                ++frames;
            }
        });
        watch.start();
        QTimer::singleShot(45, window.get(), [&] {
            if (how == "Stop")
                ui().click("Fine");
            else if (how == "Escape")
                key(Qt::Key_Escape);
            else
                QCoreApplication::sendEvent(window.get(), new QCloseEvent);
        });
        ui().click("Start");
        watch.stop();

        QVERIFY(!window->isRunning());
        const int generations = ui().text("Iterazioni").toInt();
        QVERIFY2(generations > 200, qPrintable(ui().text("Iterazioni")));
        QVERIFY2(frames >= 2, qPrintable(QString::number(frames)));
        for (int g = 0; g < generations; ++g)
            plain.NextGeneration();
        QCOMPARE(window->universe().generations(), generations);
        QCOMPARE(ui().text("Cellule").toInt(), plain.liveCount());
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y) {
                if (window->universe().Grid(x, y) != plain.Grid(x, y))
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
                const bool shown = plain.Grid(x, y) || (mode == universe::Mode::Open && universe::onFrame(x, y));
                if (ui().markerShown(x, y) != shown)
                    QFAIL(qPrintable(QStringLiteral("marker (%1, %2)").arg(x).arg(y)));
            }
        if (how == "close")
            return;  // the program has been told to end
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui().liveCells(), before);
    }

    // Patterns that die out: the run stops by itself at the generation the
    // last cell dies, and shows it.
    void extinction_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<int>("dies");
        QTest::newRow("one cell") << Cells{{90, 90}} << 1;
        QTest::newRow("a diagonal of three") << Cells{{10, 10}, {11, 11}, {12, 12}} << 2;
        // A small soup that dies out later: found with the engine, its
        // generation of death taken from the plain rule.
        Cells late;
        int lateDeath = 0;
        for (unsigned seed = 1; lateDeath < 20; ++seed) {
            std::mt19937 random(seed);
            std::bernoulli_distribution live(0.4);
            Cells cells;
            for (int x = 80; x < 86; ++x)
                for (int y = 80; y < 86; ++y)
                    if (live(random))
                        cells.emplace_back(x, y);
            universe::Universe u;
            u.InitUniverse();
            for (auto [x, y] : cells)
                u.CopiaEspanso(true, x, y);
            u.CountCells();
            for (int g = 0; g < 500 && !u.StopFlag(); ++g)
                u.NextGeneration();
            if (u.StopFlag()) {
                late = cells;
                lateDeath = int(u.generations());
            }
        }
        ReferenceUniverse plain;
        plain.InitUniverse();
        for (auto [x, y] : late)
            plain.CopiaEspanso(true, x, y);
        plain.CountCells();
        while (!plain.StopFlag())
            plain.NextGeneration();
        lateDeath = plain.generations();
        QTest::newRow("a soup that lasts a while") << late << lateDeath;
    }
    void extinction()
    {
        QFETCH(Cells, cells);
        QFETCH(int, dies);
        for (auto [x, y] : cells)
            window->CopiaEspanso(true, x, y);
        toFastForward();
        ui().click("Start");
        QVERIFY(!window->isRunning());
        QCOMPARE(ui().text("Iterazioni"), QString::number(dies));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QVERIFY(ui().liveCells().isEmpty());
    }

    // The observer hears of every generation, in order, with the live cells
    // the plain rule counts for it, in fast forward and at the other paces.
    void observerHearsEveryGeneration_data()
    {
        QTest::addColumn<bool>("fastForward");
        QTest::newRow("fast forward") << true;
        QTest::newRow("unlimited") << false;
    }
    void observerHearsEveryGeneration()
    {
        QFETCH(bool, fastForward);
        ReferenceUniverse plain;
        setUp(plain, universe::Mode::Cyclic, soup(3));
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
            plain.NextGeneration();
            QCOMPARE(heard[i].first, std::int64_t(i + 1));
            QCOMPARE(heard[i].second, plain.liveCount());
        }
    }
};

QTEST_MAIN(FastForwardTest)
#include "test_fast_forward.moc"
