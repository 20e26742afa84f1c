// Undo and redo through the real main window: every kind of step goes back
// to the universe, mode and counters just before it and forward again; and
// the pace keys with the title they show.

#include "MainWindowDriver.h"
#include "Espanso.h"

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Everything an undo must bring back: the cells, the mode with its red frame,
// and the counters' texts.
struct Snapshot {
    QList<QPoint> cells;
    universe::Mode mode;
    int shownFrameMarkers;
    int selectedOption;  // which of Ciclico and Aperto shows as chosen
    QString cellule;
    QString iterazioni;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const MainWindowDriver &ui)
{
    int frame = 0;
    for (int i = 0; i <= 180; ++i)
        frame += ui.markerShown(i, 0) + ui.markerShown(i, 180) + ui.markerShown(0, i) + ui.markerShown(180, i);
    const int selected = ui.window.findChild<QRadioButton *>(QStringLiteral("Bordo1"))->isChecked() ? 1 : 0;
    return {ui.liveCells(), ui.window.Orlo(), frame, selected, ui.text("Cellule"), ui.text("Iterazioni")};
}

QString describe(const Snapshot &s)
{
    QStringList cells;
    for (const QPoint &c : s.cells)
        cells << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
    return QStringLiteral("cells %1, mode %2, frame %3, cellule %4, iterazioni %5")
        .arg(cells.join(' '))
        .arg(s.mode == universe::Mode::Open ? "open" : "cyclic")
        .arg(s.shownFrameMarkers)
        .arg(s.cellule, s.iterazioni);
}

QString commandStates(const MainWindowDriver &ui)
{
    QString states;
    for (const char *name : {"Start", "Fine", "Passo", "Configura", "Cancella", "Memo", "Carica", "Esci"})
        states += ui.button(name)->isEnabled() ? '1' : '0';
    states += ui.option(0)->isEnabled() ? '1' : '0';
    states += ui.surface()->isEnabled() ? '1' : '0';
    return states;
}

using Step = std::function<void(const MainWindowDriver &)>;

}  // namespace

Q_DECLARE_METATYPE(Step)

class HistoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Ondrel> window;
    MainWindowDriver ui() const { return {*window}; }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }
    void undo() { key(Qt::Key_Z); }
    void redo() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

private slots:
    void init()
    {
        window = std::make_unique<Ondrel>();
        QVERIFY(ui().showActive());
        // A blinker and a Step, so the counters have something to go back to.
        ui().click("Configura");
        for (int x = 10; x <= 12; ++x)
            ui().pressCell(x, 10);
        ui().click("Passo");
    }
    void cleanup() { window.reset(); }

    void everyKindOfStepUndoesAndRedoes_data()
    {
        QTest::addColumn<Step>("step");
        QTest::newRow("a cell toggled") << Step([](const MainWindowDriver &ui) { ui.pressCell(40, 41); });
        QTest::newRow("the zoom window's OK") << Step([](const MainWindowDriver &ui) {
            ui.openZoomAt(11, 10);
            Espanso *zoom = ui.window.zoomWindow();
            QTest::mouseClick(zoom->findChild<QPushButton *>("Inverti"), Qt::LeftButton);
            QTest::mouseClick(zoom->findChild<QPushButton *>("OK"), Qt::LeftButton);
        });
        QTest::newRow("a paste") << Step([](const MainWindowDriver &ui) {
            QApplication::clipboard()->setText("90,90\r\n91,90\r\n");
            QTest::keyClick(&ui.window, Qt::Key_V, Qt::ControlModifier);
        });
        QTest::newRow("Clear") << Step([](const MainWindowDriver &ui) { ui.click("Cancella"); });
        QTest::newRow("Aperto") << Step([](const MainWindowDriver &ui) {
            ui.pressCell(0, 40);  // a live frame cell, killed by the open universe
            ui.clickOption(1);
        });
        QTest::newRow("Aperto, a cell, then Ciclico") << Step([](const MainWindowDriver &ui) {
            ui.clickOption(1);
            ui.pressCell(20, 20);
            ui.clickOption(0);
        });
        QTest::newRow("Step") << Step([](const MainWindowDriver &ui) { ui.click("Passo"); });
        QTest::newRow("a whole run") << Step([](const MainWindowDriver &ui) { ui.runFor(5); });
    }
    void everyKindOfStepUndoesAndRedoes()
    {
        QFETCH(Step, step);
        const Snapshot before = snapshot(ui());
        step(ui());
        // A row made of several steps is undone one step at a time.
        const Snapshot after = snapshot(ui());
        QVERIFY2(!(after == before), "the step changed nothing");
        const QString states = commandStates(ui());

        const QString name = QTest::currentDataTag();
        const int undos = name == QLatin1String("Aperto, a cell, then Ciclico") ? 3 : name == QLatin1String("Aperto") ? 2 : 1;
        for (int i = 0; i < undos; ++i)
            undo();
        QVERIFY2(snapshot(ui()) == before, qPrintable(describe(snapshot(ui())) + "\nexpected " + describe(before)));
        QCOMPARE(commandStates(ui()), states);
        for (int i = 0; i < undos; ++i)
            redo();
        QVERIFY2(snapshot(ui()) == after, qPrintable(describe(snapshot(ui())) + "\nexpected " + describe(after)));
        for (int i = 0; i < undos; ++i)
            undo();
        for (int i = 0; i < undos; ++i)
            key(Qt::Key_Y);
        QVERIFY2(snapshot(ui()) == after, qPrintable(describe(snapshot(ui()))));
        QCOMPARE(commandStates(ui()), states);
    }

    void aNewStepDiscardsWhatCouldBeRedone()
    {
        ui().pressCell(50, 50);
        undo();
        ui().pressCell(60, 60);
        const Snapshot withSixty = snapshot(ui());
        redo();
        QVERIFY(snapshot(ui()) == withSixty);
        QVERIFY(!ui().live(50, 50));
    }

    void nothingToUndoOrRedoDoesNothing()
    {
        window = std::make_unique<Ondrel>();
        QVERIFY(ui().showActive());
        const Snapshot fresh = snapshot(ui());
        const QString states = commandStates(ui());
        undo();
        redo();
        QVERIFY(snapshot(ui()) == fresh);
        QCOMPARE(commandStates(ui()), states);
    }

    void noUndoDuringARun()
    {
        // A block, a still life: an undo would take its last cell away.
        for (const QPoint &c : {QPoint(100, 100), QPoint(101, 100), QPoint(100, 101), QPoint(101, 101)})
            ui().pressCell(c.x(), c.y());
        bool cellThere = false;
        ui().run([&] {
            undo();
            cellThere = ui().live(101, 101);
            ui().click("Fine");
            return true;
        });
        QVERIFY(cellThere);
    }

    void paceKeysSetTheTitle_data()
    {
        QTest::addColumn<QString>("keys");  // - slower, + faster, = faster
        QTest::addColumn<QString>("title");
        QTest::newRow("default") << "" << "Ondrel";
        QTest::newRow("one slower") << "-" << "Ondrel \u2013 1000 generations/s";
        QTest::newRow("three slower") << "---" << "Ondrel \u2013 100 generations/s";
        QTest::newRow("past the slowest") << "---------" << "Ondrel \u2013 1 generations/s";
        QTest::newRow("back with +") << "--+" << "Ondrel \u2013 1000 generations/s";
        QTest::newRow("back with =") << "-=" << "Ondrel";
        QTest::newRow("past the fastest") << "+++--" << "Ondrel \u2013 1000 generations/s";
    }
    void paceKeysSetTheTitle()
    {
        QFETCH(QString, keys);
        QFETCH(QString, title);
        for (QChar c : keys) {
            if (c == '-')
                key(Qt::Key_Minus, Qt::NoModifier);
            else if (c == '+')
                key(Qt::Key_Plus, Qt::ShiftModifier);
            else
                key(Qt::Key_Equal, Qt::NoModifier);
        }
        QCOMPARE(window->windowTitle(), title);
    }

    // At one generation a second, "Stop" clicked while the run waits for its
    // second generation ends the run there, without the second.
    void stopEndsAPacedRunAtOnce()
    {
        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Minus, Qt::NoModifier);
        QCOMPARE(window->pace().generationsPerSecond(), 1);
        QString titleInRun;
        int turns = 0;
        ui().run([&] {
            if (++turns == 1) {
                key(Qt::Key_Plus, Qt::ShiftModifier);  // the pace can change during a run
                titleInRun = window->windowTitle();
                return false;
            }
            ui().click("Fine");
            return true;
        });
        QVERIFY(turns >= 2);
        QCOMPARE(titleInRun, QStringLiteral("Ondrel \u2013 3 generations/s"));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("1"));
        QVERIFY2(ui().readOut("Iterazioni")->toolTip().contains("generations per second"),
                 qPrintable(ui().readOut("Iterazioni")->toolTip()));
    }
};

QTEST_MAIN(HistoryTest)
#include "test_history.moc"
