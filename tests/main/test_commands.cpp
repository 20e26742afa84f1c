// Which commands the user can give at every moment, and the run: "Step",
// "Start", "Stop", "Clear", "Exit" and a close request from the window system.

#include "MainWindowDriver.h"
#include "Caric.h"
#include "Espanso.h"
#include "Salva.h"

#include <QEventLoop>
#include <QPointer>

#include <QMap>
#include <QtTest>
#include <memory>

namespace {

// The command states as the user sees them: the enabled state of the eleven
// things that make them up, in this order, as a string of 1 (enabled) and 0.
const char *const Columns[] = {"Start", "Fine", "Passo", "Configura", "Cancella", "Memo",
                               "Carica", "Esci", "options", "Sfondo", "Ondrel"};

// What each event does to them, a row per event and a column per thing as
// above: on, off, or . for unchanged.
// clang-format off
const QMap<QString, QString> Rows = {
    //                                 Start Fine Passo Configura Cancella Memo Carica Esci options Sfondo Ondrel
    {"start-up",                       "off   off  off   on        off      on   on     on   on      off    on"},
    {"Configura",                      "on    off  on    .         on       .    .      on   on      on     ."},
    {"Cancella",                       "off   off  off   on        .        .    .      on   on      off    ."},
    {"Start",                          "off   on   off   off       off      off  off    off  off     off    ."},
    {"Fine",                           ".     off  on    on        on       on   on     on   off     .      ."},
    {"Passo",                          "on    .    .     .         .        .    .      .    .       .      ."},
    {"zoom window opens",              ".     .    .     .         .        .    .      .    .       .      off"},
    {"zoom window Exit",               ".     .    .     .         .        .    .      .    .       .      on"},
};
// clang-format on

// The states after `event`, from the states before it.
QString applyRow(const QString &before, const QString &event)
{
    const QStringList changes = Rows.value(event).split(' ', Qt::SkipEmptyParts);
    Q_ASSERT(changes.size() == int(std::size(Columns)));
    QString after = before;
    for (int i = 0; i < changes.size(); ++i)
        if (changes[i] != QLatin1String("."))
            after[i] = changes[i] == QLatin1String("on") ? '1' : '0';
    return after;
}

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

const QString AtStartUp = applyRow(QString(11, '?'), "start-up");
const QString AfterConfig = applyRow(AtStartUp, "Configura");
const QString Running = applyRow(AfterConfig, "Start");
const QString AfterStop = applyRow(Running, "Fine");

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
                if (ui().live(x, y))
                    cells << QPoint(x, y);
        return cells;
    }
    // Outside a generation every live cell shows its marker and no dead one does.
    bool markersFollowCells()
    {
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (ui().live(x, y) != ui().markerShown(x, y))
                    return false;
        return true;
    }

private slots:
    void init()
    {
        window = std::make_unique<Ondrel>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // Each row is a walk through the commands, checked after every event
    // against the rows of the table above. "Start" checks the running states
    // inside the run and then clicks "Stop" there; "Start (dies out)" lets the
    // run end by itself; "zoom" opens the zoom window with a right press,
    // checks the states while it is open and leaves it by its "Exit".
    void commandStatesFollowTheTable_data()
    {
        QTest::addColumn<bool>("withCells");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("config, start, stop, step, config")
            << true << QStringList{"Configura", "Start", "Passo", "Configura"};
        QTest::newRow("clear after config") << true << QStringList{"Configura", "Cancella"};
        QTest::newRow("config twice, clear twice")
            << true << QStringList{"Configura", "Configura", "Cancella", "Cancella"};
        QTest::newRow("start on an empty universe dies out, then stop")
            << false << QStringList{"Configura", "Start (dies out)", "Fine"};
        QTest::newRow("clear after a run, then config")
            << true << QStringList{"Configura", "Start", "Cancella", "Configura"};
        QTest::newRow("steps before and after a run")
            << true << QStringList{"Configura", "Passo", "Start", "Passo", "Passo"};
        QTest::newRow("zoom window before and after a run")
            << true << QStringList{"Configura", "zoom", "Start", "Configura", "zoom"};
    }
    void commandStatesFollowTheTable()
    {
        QFETCH(bool, withCells);
        QFETCH(QStringList, events);
        if (withCells)
            placeBlinker();
        QString expected = AtStartUp;
        QCOMPARE(commandStates(ui()), expected);
        for (const QString &event : events) {
            QString during;
            QString duringExpected;
            if (event == QLatin1String("Start")) {
                duringExpected = applyRow(expected, "Start");
                ui().run([&] {
                    during = commandStates(ui());
                    ui().click("Fine");
                    return true;
                });
                expected = applyRow(duringExpected, "Fine");
            } else if (event == QLatin1String("Start (dies out)")) {
                ui().runUntilItEnds();
                expected = applyRow(expected, "Start");
            } else if (event == QLatin1String("zoom")) {
                duringExpected = applyRow(expected, "zoom window opens");
                ui().press(300, 150, Qt::RightButton);
                during = commandStates(ui());
                QVERIFY(window->zoomWindow()->isVisible());
                QTest::mouseClick(window->zoomWindow()->findChild<QPushButton *>("Exit"), Qt::LeftButton);
                expected = applyRow(duringExpected, "zoom window Exit");
            } else {
                ui().click(qPrintable(event));
                expected = applyRow(expected, event);
            }
            QVERIFY2(during == duringExpected,
                     qPrintable(QStringLiteral("during %1: %2, expected %3").arg(event, during, duringExpected)));
            QVERIFY2(commandStates(ui()) == expected,
                     qPrintable(QStringLiteral("after %1: %2, expected %3")
                                    .arg(event, commandStates(ui()), expected)));
        }
        QVERIFY(markersFollowCells());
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
        QVERIFY(markersFollowCells());
        QCOMPARE(ui().text("Cellule"), QStringLiteral("3"));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("1"));
        ui().click("Passo");
        QCOMPARE(liveCells(), (QList<QPoint>{{10, 10}, {11, 10}, {12, 10}}));
        QVERIFY(markersFollowCells());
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
        QString readOutInRun = QStringLiteral("not seen");
        ui().run([&] {
            seen << ui().text("Iterazioni");
            if (seen.size() == 1) {
                // Start emptied the read-out, and the surface takes no presses.
                readOutInRun = ui().text("Ascissa") + ui().text("Ordinata");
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
        QVERIFY(markersFollowCells());
        QCOMPARE(seen.first(), QStringLiteral("1"));
        QCOMPARE(readOutInRun, QString());
        QCOMPARE(ui().text("Ascissa"), QString());
        QVERIFY(!ui().live(50, 50));
    }

    void aRunThatDiesOutEndsByItself()
    {
        // A pair of cells dies in the first generation.
        window->CopiaEspanso(true, 40, 40);
        window->CopiaEspanso(true, 41, 40);
        ui().click("Configura");
        ui().runUntilItEnds();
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
        ui().runUntilItEnds();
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


    // "Exit" unloads the dialogs and the zoom window and ends the event loop
    // with status 0; the main window is left for its owner to unload.
    void exitUnloadsTheOtherWindowsAndEndsTheProgram()
    {
        ui().click("Carica");
        QTest::mouseClick(window->loadDialog()->findChild<QPushButton *>("Exit"), Qt::LeftButton);
        ui().click("Memo");
        QTest::mouseClick(window->saveDialog()->findChild<QPushButton *>("Exit"), Qt::LeftButton);
        const QPointer<QWidget> others[] = {window->loadDialog(), window->saveDialog(), window->zoomWindow()};

        QEventLoop program;
        QTimer::singleShot(0, window.get(), [this] { ui().click("Esci"); });
        QTimer::singleShot(5000, &program, [&] { program.exit(99); });
        QCOMPARE(program.exec(), 0);
        for (const QPointer<QWidget> &other : others)
            QVERIFY(other.isNull());
    }
};

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
