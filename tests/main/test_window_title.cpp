// The main window's title names the file last loaded, saved or pasted from,
// before the pace it shows.

#include "MainWindowDriver.h"
#include "Salva.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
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

private slots:
    // Each step, a way in or out of a file or a key, and the title after it.
    void namesTheLastFile_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("nothing yet") << QStringList{} << QStringList{};
        QTest::newRow("the command line")
            << QStringList{"open glider.rle"} << QStringList{"Ondrel \u2013 glider.rle"};
        QTest::newRow("a file pasted") << QStringList{"paste block.lif"} << QStringList{"Ondrel \u2013 block.lif"};
        QTest::newRow("the last of two") << QStringList{"open glider.rle", "paste block.lif"}
                                         << QStringList{"Ondrel \u2013 glider.rle", "Ondrel \u2013 block.lif"};
        QTest::newRow("a refused file keeps the name")
            << QStringList{"open glider.rle", "open refused.rle"}
            << QStringList{"Ondrel \u2013 glider.rle", "Ondrel \u2013 glider.rle"};
        QTest::newRow("pasted text names no file")
            << QStringList{"open glider.rle", "paste text"}
            << QStringList{"Ondrel \u2013 glider.rle", "Ondrel \u2013 glider.rle"};
        QTest::newRow("a file saved") << QStringList{"open glider.rle", "save title-test"}
                                      << QStringList{"Ondrel \u2013 glider.rle", "Ondrel \u2013 title-test.lif"};
        QTest::newRow("the file before the pace")
            << QStringList{"key -", "open glider.rle", "key +"}
            << QStringList{"Ondrel \u2013 1000 generations/s", "Ondrel \u2013 glider.rle \u2013 1000 generations/s",
                           "Ondrel \u2013 glider.rle"};
    }
    void namesTheLastFile()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        QVERIFY(folder_.isValid());
        writePattern("glider.rle", "x = 3, y = 3\nbo$2bo$3o!\n");
        writePattern("block.lif", "90,90\n91,90\n90,91\n91,91\n");
        writePattern("refused.rle", "x = 3, y = 3\nbo$2bo$3q!\n");

        Ondrel window;
        MainWindowDriver ui{window};
        QVERIFY(ui.showActive());
        QCOMPARE(window.windowTitle(), QStringLiteral("Ondrel"));
        for (int i = 0; i < steps.size(); ++i) {
            const QString what = steps[i].section(' ', 0, 0);
            const QString name = steps[i].section(' ', 1);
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
                const QString saved = static_cast<Salva *>(dialog)->targetFolder() + '/' + name + ".lif";
                QVERIFY2(QFile::remove(saved), qPrintable(saved));
            } else {
                QTest::keyClick(&window, name.at(0).toLatin1());
            }
            closeMessages(&window);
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
