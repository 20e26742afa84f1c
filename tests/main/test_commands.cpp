// Which commands the user can give at every moment, and the run: "Step",
// "Start", "Stop", "Clear", "Exit" and a close request from the window system.

#include "MainWindowDriver.h"
#include "Espanso.h"

#include <QtTest>
#include <memory>

namespace {

// The enabled state of the eleven things that make up the command states, in
// this order, as a string of 1 (enabled) and 0 (disabled).
const char *const Columns[] = {"Start", "Fine", "Passo", "Configura", "Cancella", "Memo",
                               "Carica", "Esci", "options", "Sfondo", "Ondrel"};

const QString AtStartUp = "00010111101";
const QString AfterConfig = "10111111111";
const QString Running = "01000000001";
const QString AfterStop = "00111111001";
const QString AfterStepFromStopped = "10111111001";
const QString AfterClearFromConfig = "00011111101";

QString commandStates(const MainWindowDriver &ui)
{
    QString states;
    for (const char *name : Columns) {
        bool enabled;
        if (QLatin1String(name) == QLatin1String("options")) {
            // The two options are always switched together.
            if (ui.option(0)->isEnabledTo(&ui.window) != ui.option(1)->isEnabledTo(&ui.window))
                return QStringLiteral("options differ");
            enabled = ui.option(0)->isEnabledTo(&ui.window);
        } else if (QLatin1String(name) == QLatin1String("Sfondo")) {
            enabled = ui.surface()->isEnabledTo(&ui.window);
        } else if (QLatin1String(name) == QLatin1String("Ondrel")) {
            enabled = ui.window.isEnabled();
        } else {
            enabled = ui.button(name)->isEnabledTo(&ui.window);
        }
        states += enabled ? '1' : '0';
    }
    return states;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Ondrel> window;
    MainWindowDriver ui() { return {*window}; }

    void placeBlinker()
    {
        window->CopiaEspanso(true, 10, 10);
        window->CopiaEspanso(true, 11, 10);
        window->CopiaEspanso(true, 12, 10);
    }
    QList<QPoint> liveCells()
    {
        QList<QPoint> cells;
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (ui().live(x, y)) {
                    cells << QPoint(x, y);
                    if (!ui().markerShown(x, y))
                        qWarning("marker of a live cell hidden");
                }
        return cells;
    }

private slots:
    void init()
    {
        window = std::make_unique<Ondrel>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // Each row is a walk through the commands: the events, and the command
    // states after each of them. "Start" checks the running states inside the
    // run and then clicks "Stop" there; "Start (dies out)" lets the run end by
    // itself.
    void commandStatesFollowTheTable_data()
    {
        QTest::addColumn<bool>("withCells");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("config, start, stop, step, config")
            << true << QStringList{"Configura", "Start", "Passo", "Configura"}
            << QStringList{AfterConfig, AfterStop, AfterStepFromStopped, AfterConfig};
        QTest::newRow("clear after config")
            << true << QStringList{"Configura", "Cancella"} << QStringList{AfterConfig, AfterClearFromConfig};
        QTest::newRow("config twice, clear twice")
            << true << QStringList{"Configura", "Configura", "Cancella", "Cancella"}
            << QStringList{AfterConfig, AfterConfig, AfterClearFromConfig, AfterClearFromConfig};
        QTest::newRow("start on an empty universe dies out, then stop")
            << false << QStringList{"Configura", "Start (dies out)", "Fine"}
            << QStringList{AfterConfig, Running, AfterStop};
        QTest::newRow("clear after a run, then config")
            << true << QStringList{"Configura", "Start", "Cancella", "Configura"}
            << QStringList{AfterConfig, AfterStop, "00011111101", AfterConfig};
        QTest::newRow("steps before and after a run")
            << true << QStringList{"Configura", "Passo", "Start", "Passo", "Passo"}
            << QStringList{AfterConfig, AfterConfig, AfterStop, AfterStepFromStopped, AfterStepFromStopped};
    }
    void commandStatesFollowTheTable()
    {
        QFETCH(bool, withCells);
        QFETCH(QStringList, events);
        QFETCH(QStringList, states);
        if (withCells)
            placeBlinker();
        QCOMPARE(commandStates(ui()), AtStartUp);
        for (int i = 0; i < events.size(); ++i) {
            const QString &event = events[i];
            if (event == QLatin1String("Start")) {
                QString during;
                ui().run([&] {
                    during = commandStates(ui());
                    ui().click("Fine");
                    return true;
                });
                QCOMPARE(during, Running);
            } else if (event == QLatin1String("Start (dies out)")) {
                ui().click("Start");
            } else {
                ui().click(qPrintable(event));
            }
            QVERIFY2(commandStates(ui()) == states[i],
                     qPrintable(QStringLiteral("after %1: %2, expected %3")
                                    .arg(event, commandStates(ui()), states[i])));
        }
    }

    void clearEmptiesTheInteriorAndKeepsTheCounters()
    {
        placeBlinker();
        ui().click("Configura");
        ui().click("Passo");
        ui().clickOption(1);
        window->CopiaEspanso(true, 11, 11);
        ui().click("Cancella");
        QVERIFY(liveCells().isEmpty());
        QCOMPARE(ui().text("Cellule"), QStringLiteral("3"));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("1"));
        QVERIFY(window->markerVisible(universe::markerIndex(0, 40)));  // the red frame stays
    }

    void stepComputesOneGenerationAndCounts()
    {
        placeBlinker();
        ui().click("Configura");
        ui().click("Passo");
        QCOMPARE(liveCells(), (QList<QPoint>{{11, 9}, {11, 10}, {11, 11}}));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("3"));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("1"));
        ui().click("Passo");
        QCOMPARE(liveCells(), (QList<QPoint>{{10, 10}, {11, 10}, {12, 10}}));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("2"));
    }

    void stepRecountsAfterEditing()
    {
        ui().click("Configura");
        ui().pressCell(50, 50);
        ui().pressCell(51, 50);
        ui().pressCell(50, 51);
        ui().pressCell(51, 51);
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        ui().click("Passo");
        QCOMPARE(ui().text("Cellule"), QStringLiteral("4"));
    }

    void stopTakesEffectAfterTheGenerationInProgress_data()
    {
        QTest::addColumn<int>("generations");
        QTest::addColumn<QList<QPoint>>("cells");
        const QList<QPoint> vertical{{11, 9}, {11, 10}, {11, 11}};
        const QList<QPoint> horizontal{{10, 10}, {11, 10}, {12, 10}};
        QTest::newRow("1") << 1 << vertical;
        QTest::newRow("6") << 6 << horizontal;
        QTest::newRow("7") << 7 << vertical;
        QTest::newRow("40") << 40 << horizontal;
    }
    void stopTakesEffectAfterTheGenerationInProgress()
    {
        QFETCH(int, generations);
        QFETCH(QList<QPoint>, cells);
        placeBlinker();
        ui().click("Configura");
        ui().move(100, 100);
        QList<QString> seen;
        ui().run([&] {
            seen << ui().text("Iterazioni");
            if (seen.size() == 1) {
                // Start emptied the read-out, and the surface takes no presses.
                if (!ui().text("Ascissa").isEmpty() || !ui().text("Ordinata").isEmpty())
                    qWarning("read-out not emptied");
                ui().press(150, 150);
            }
            if (seen.last().toInt() < generations)
                return false;
            ui().click("Fine");
            return true;
        });
        QCOMPARE(ui().text("Iterazioni"), QString::number(generations));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("3"));
        QCOMPARE(liveCells(), cells);
        QCOMPARE(seen.first(), QStringLiteral("1"));
        QCOMPARE(ui().text("Ascissa"), QString());
        QVERIFY(!ui().live(50, 50));
    }

    void aRunThatDiesOutEndsByItself()
    {
        // A pair of cells dies in the first generation.
        window->CopiaEspanso(true, 40, 40);
        window->CopiaEspanso(true, 41, 40);
        ui().click("Configura");
        ui().click("Start");
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("1"));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QCOMPARE(commandStates(ui()), Running);
        ui().click("Fine");
        QCOMPARE(commandStates(ui()), AfterStop);
    }

    void aRunEndsInTheGenerationWhoseLastCellsDie()
    {
        // Open universe: the blinker in row 1 becomes two cells, then nothing.
        ui().clickOption(1);
        for (int x = 5; x <= 7; ++x)
            window->CopiaEspanso(true, x, 1);
        ui().click("Configura");
        ui().click("Start");
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("2"));
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QCOMPARE(commandStates(ui()), Running);
    }

    void stepAfterStopGoesOnCounting()
    {
        placeBlinker();
        ui().click("Configura");
        ui().runFor(3);
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("3"));
        ui().click("Passo");
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("4"));
        QVERIFY(ui().button("Start")->isEnabled());
        // A new run counts from the start again.
        QString first;
        ui().run([&] {
            first = ui().text("Iterazioni");
            ui().click("Fine");
            return true;
        });
        QCOMPARE(first, QStringLiteral("1"));
    }

    void startRecountsTheLiveCells()
    {
        placeBlinker();
        ui().click("Configura");
        ui().clickOption(1);  // changes nothing here, the count is still "0"
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QString during;
        ui().run([&] {
            during = ui().text("Cellule");
            ui().click("Fine");
            return true;
        });
        QCOMPARE(during, QStringLiteral("3"));
    }

    void runRepaintsTheSurfaceEveryGeneration()
    {
        placeBlinker();
        ui().click("Configura");
        QList<bool> verticalShown;
        ui().run([&] {
            // What the screen shows matches the generation just computed.
            const QImage picture = ui().surface()->picture();
            verticalShown << (picture.pixel(3 * 11 + 1, 3 * 9 + 1) == qRgb(0, 0, 255));
            if (verticalShown.size() < 4)
                return false;
            ui().click("Fine");
            return true;
        });
        QCOMPARE(verticalShown, (QList<bool>{true, false, true, false}));
    }

};

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
