// A close request from the window system, as a window manager sends it, on a
// real X server: on the main window it is "Exit", also in the middle of a run;
// on the zoom window and the dialogs it is that window's "Exit", and the main
// window takes clicks again.

#include "Layout.h"
#include "ProgramOnX.h"
#include "XCloseRequest.h"
#include "XSession.h"

#include <QThread>
#include <QtTest>

class CloseRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!ProgramOnX::builtProgram().isEmpty(), "ONDREL_E2E_PROGRAM names no program");
        QString error;
        QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    }

    void init()
    {
        const QString error = ondrel_.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanup() { ondrel_.kill(); }

    void onTheIdleMainWindowEndsTheProgram()
    {
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), ondrel_.mainWindow()));
        expectCleanExit();
    }

    void duringARunEndsTheProgramAfterTheGeneration()
    {
        QVERIFY(ondrel_.click("main.config"));
        for (int x = 50; x <= 52; ++x)
            QVERIFY(ondrel_.clickCell(x, 60));
        QVERIFY(ondrel_.click("main.start"));
        QThread::msleep(500);
        QCOMPARE(ondrel_.process().state(), QProcess::Running);  // the blinker runs until stopped
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), ondrel_.mainWindow()));
        expectCleanExit();
    }

    // Each secondary window, opened by its command, closed by the window system.
    void onASecondaryWindowGivesTheMainWindowBack_data()
    {
        QTest::addColumn<QPoint>("opener");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("zoom") << layout::cellCentre(90, 90) << 3 << "Espansione";
        QTest::newRow("load") << layout::point("main.load") << 1 << "Load";
        QTest::newRow("save") << layout::point("main.save") << 1 << "Salva";
    }
    void onASecondaryWindowGivesTheMainWindowBack()
    {
        QFETCH(QPoint, opener);
        QFETCH(int, button);
        QFETCH(QString, caption);
        QVERIFY(ondrel_.click("main.config"));
        QVERIFY(ondrel_.click(opener, button));
        const unsigned long secondary = ondrel_.waitForWindow(caption);
        QVERIFY2(secondary, "the window did not open");
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), secondary));
        QVERIFY2(x_.waitUntilGone(secondary, caption, 5000), "the window stayed open after the close request");

        // The main window is enabled again: a click draws a cell.
        QVERIFY(x_.focus(ondrel_.mainWindow()));
        QVERIFY(ondrel_.click("main.config"));
        QVERIFY(ondrel_.clickCell(20, 20));
        QRgb shown = 0;
        x_.waitForPixel(ondrel_.toScreen(layout::cellCentre(20, 20)), colour::Live, 10000, &shown);
        QCOMPARE(colour::name(shown), colour::name(colour::Live));

        QVERIFY(sendCloseRequest(qPrintable(x_.display()), ondrel_.mainWindow()));
        expectCleanExit();
    }

private:
    void expectCleanExit()
    {
        const QString ended = ondrel_.waitForCleanExit(QStringLiteral("the close request"));
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
    }

    XSession x_;
    ProgramOnX ondrel_{x_, QStringLiteral("close-request")};
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CloseRequest test;
    return XSession::execTest(test, argc, argv);
}
#include "CloseRequest.moc"
