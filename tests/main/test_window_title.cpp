// The main window's title names the file the pattern came from, before the
// pace it shows, marked "*" once the universe differs from that file.

#include "Espanso.h"
#include "Salva.h"
#include "ToolsDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class WindowTitleTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    QString writePattern(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    static void copyFile(const QString &path)
    {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QApplication::clipboard()->setMimeData(data);
    }

    static void closeMessages(QWidget *window)
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>())
            box->accept();
    }

    // One user action of a table row: "open NAME" (the command line), "paste
    // NAME" (a file copied in a file manager) or "paste text", "save NAME",
    // "key C", and the edits and steps named in namesTheFileAndMarksItsChanges.
    void act(Ondrel &window, const ToolsDriver &ui, const QString &step)
    {
        const QString what = step.section(' ', 0, 0);
        const QString name = step.section(' ', 1);
        if (what == "open") {
            window.loadFromCommandLine(folder_.filePath(name));
        } else if (what == "paste") {
            if (name == "text")
                QApplication::clipboard()->setText(QStringLiteral("x = 1, y = 1\no!\n"));
            else
                copyFile(folder_.filePath(name));
            QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        } else if (what == "save") {
            // The Save dialog, a name typed and Return.
            ui.click("Memo");
            QWidget *dialog = window.saveDialog();
            QTRY_VERIFY(dialog && dialog->isVisible());
            auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("Text"));
            QTest::keyClicks(text, name);
            QTest::keyClick(text, Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
            saved_ << static_cast<Salva *>(dialog)->targetFolder() + '/' + name + ".lif";
        } else if (what == "config") {
            ui.click("Configura");
        } else if (what == "cell") {
            ui.pressCell(10, 10);
        } else if (what == "zoom") {
            // Espansione on a cell, its square inverted and written back with OK.
            ui.openZoomAt(20, 20);
            Espanso *zoom = window.zoomWindow();
            QTRY_VERIFY(zoom->isVisible());
            QTest::mouseClick(zoom->findChild<QPushButton *>(QStringLiteral("Inverti")), Qt::LeftButton);
            QTest::mouseClick(zoom->findChild<QPushButton *>(QStringLiteral("OK")), Qt::LeftButton);
            QTRY_VERIFY(!zoom->isVisible());
        } else if (what == "fill") {
            ui.key("Ctrl+5");
        } else if (what == "place") {
            // Ctrl+Shift+V's preview of a copied text, placed with a click.
            QApplication::clipboard()->setText(QStringLiteral("x = 2, y = 1\n2o!\n"));
            ui.pointAt(QPoint(40, 40));
            ui.key("Ctrl+Shift+V");
            ui.pressCell(40, 40);
        } else if (what == "select") {
            // A rectangle around the glider selected with a drag, then cleared with Del.
            ui.key("S");
            const auto pixel = [](int x, int y) { return MainWindowDriver::widgetPixel(3 * x + 1, 3 * y + 1); };
            QTest::mousePress(ui.surface(), Qt::LeftButton, {}, pixel(80, 80));
            QTest::mouseMove(ui.surface(), pixel(90, 90));
            QTest::mouseMove(ui.surface(), pixel(100, 100));
            QTest::mouseRelease(ui.surface(), Qt::LeftButton, {}, pixel(100, 100));
            ui.key("S");
            ui.key("Del");
        } else if (what == "aperto") {
            ui.clickOption(1);
        } else if (what == "clear") {
            ui.click("Cancella");
        } else if (what == "step") {
            ui.click("Passo");
        } else if (what == "run") {
            QString during;
            ui.run([&] {
                during = window.windowTitle();
                ui.click("Fine");
                return true;
            });
            // The universe a run is changing is marked already.
            QCOMPARE(during.contains('*'), !window.windowTitle().endsWith("Ondrel"));
        } else if (what == "undo") {
            QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        } else if (what == "redo") {
            QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
        } else {
            QTest::keyClick(&window, name.at(0).toLatin1());
        }
        closeMessages(&window);
    }

    QStringList saved_;

private slots:
    void cleanup()
    {
        for (const QString &file : std::as_const(saved_))
            QFile::remove(file);
        saved_.clear();
    }

    // Each step, a way in or out of a file, an edit, a generation or a key,
    // and the title after it.
    void namesTheFileAndMarksItsChanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        const QString glider = QStringLiteral("Ondrel \u2013 glider.rle");
        const QString changed = QStringLiteral("Ondrel \u2013 *glider.rle");
        const auto edit = [&](const char *row, const QString &step) {
            QTest::newRow(row) << QStringList{"open glider.rle", "config", step, "undo", "redo"}
                               << QStringList{glider, glider, changed, glider, changed};
        };
        QTest::newRow("nothing yet") << QStringList{} << QStringList{};
        QTest::newRow("the command line") << QStringList{"open glider.rle"} << QStringList{glider};
        QTest::newRow("a file pasted") << QStringList{"paste block.lif"} << QStringList{"Ondrel \u2013 block.lif"};
        QTest::newRow("the last of two") << QStringList{"open glider.rle", "paste block.lif"}
                                         << QStringList{glider, "Ondrel \u2013 block.lif"};
        QTest::newRow("a refused file keeps the name")
            << QStringList{"open glider.rle", "open refused.rle"} << QStringList{glider, glider};
        QTest::newRow("pasted text names no file")
            << QStringList{"open glider.rle", "paste text", "undo"} << QStringList{glider, "Ondrel", glider};
        QTest::newRow("a file saved") << QStringList{"open glider.rle", "save title-test"}
                                      << QStringList{glider, "Ondrel \u2013 title-test.lif"};
        QTest::newRow("the file before the pace")
            << QStringList{"key -", "open glider.rle", "key +"}
            << QStringList{"Ondrel \u2013 1000 generations/s", "Ondrel \u2013 glider.rle \u2013 1000 generations/s",
                           glider};
        edit("a cell", "cell");
        edit("the zoom window's OK", "zoom");
        edit("Ctrl+5", "fill");
        edit("a paste at a cell", "place");
        edit("a selection cleared", "select");
        edit("Aperto", "aperto");
        edit("a Step", "step");
        edit("a run", "run");
        QTest::newRow("two edits, undone one by one")
            << QStringList{"open glider.rle", "config", "cell", "step", "undo", "undo"}
            << QStringList{glider, glider, changed, changed, changed, glider};
        // An undo back to the save clears the mark; one beyond it finds the
        // glider as it was loaded.
        QTest::newRow("Save takes the mark away")
            << QStringList{"open glider.rle", "config", "cell", "save title-test", "cell", "undo", "undo", "redo"}
            << QStringList{glider, glider, changed, "Ondrel \u2013 title-test.lif", "Ondrel \u2013 *title-test.lif",
                           "Ondrel \u2013 title-test.lif", glider, "Ondrel \u2013 title-test.lif"};
        QTest::newRow("Clear drops the name; its undo brings it back")
            << QStringList{"open glider.rle", "config", "cell", "clear", "undo", "redo"}
            << QStringList{glider, glider, changed, "Ondrel", changed, "Ondrel"};
        QTest::newRow("the undo of a load names the file before it")
            << QStringList{"open glider.rle", "config", "cell", "paste block.lif", "undo", "redo"}
            << QStringList{glider, glider, changed, "Ondrel \u2013 block.lif", changed, "Ondrel \u2013 block.lif"};
        QTest::newRow("a pattern of no file is never marked")
            << QStringList{"config", "cell", "step"} << QStringList{"Ondrel", "Ondrel", "Ondrel"};
        QTest::newRow("the mark before the pace")
            << QStringList{"open glider.rle", "config", "cell", "key -"}
            << QStringList{glider, glider, changed, "Ondrel \u2013 *glider.rle \u2013 1000 generations/s"};
    }
    void namesTheFileAndMarksItsChanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        QVERIFY(folder_.isValid());
        writePattern("glider.rle", "x = 3, y = 3\nbo$2bo$3o!\n");
        writePattern("block.lif", "90,90\n91,90\n90,91\n91,91\n");
        writePattern("refused.rle", "x = 3, y = 3\nbo$2bo$3q!\n");

        Ondrel window;
        ToolsDriver ui{window};
        QVERIFY(ui.showActive());
        QCOMPARE(window.windowTitle(), QStringLiteral("Ondrel"));
        for (int i = 0; i < steps.size(); ++i) {
            act(window, ui, steps[i]);
            QCOMPARE(window.windowTitle(), titles[i]);
        }
    }

    // A pasted file is loaded as the file itself.
    void pastesACopiedFile()
    {
        Ondrel window;
        MainWindowDriver ui{window};
        QVERIFY(ui.showActive());
        copyFile(writePattern("block.lif", "90,90\n91,90\n90,91\n91,91\n"));
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui.liveCells(), (QList<QPoint>{{90, 90}, {90, 91}, {91, 90}, {91, 91}}));
    }
};

QTEST_MAIN(WindowTitleTest)
#include "test_window_title.moc"
