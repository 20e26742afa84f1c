// A close request from the window system, as a window manager sends it, on a
// real X server: on the main window it is "Exit", also in the middle of a run;
// on the zoom window and the dialogs it is that window's "Exit", and the main
// window takes clicks again.

#include "XCloseRequest.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

namespace {

constexpr QRgb Blue = 0xff0000ff;
const QPoint ConfigButton(96 + 20, 584 + 12), StartButton(20, 552 + 12), LoadButton(48 + 20, 584 + 12),
    SaveButton(48 + 20, 552 + 12);

// The centre of cell (x, y) in the main window's client area.
QPoint cellCentre(int x, int y)
{
    return QPoint(2 + 3 * x + 1, 2 + 3 * y + 1);
}

}  // namespace

class CloseRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        program_ = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
        QVERIFY2(!program_.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
        QString error;
        QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    }

    void init()
    {
        ondrel_ = x_.launch(program_, x_.environment());
        QVERIFY2(ondrel_->waitForStarted(5000), qPrintable(ondrel_->errorString()));
        main_ = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
        QVERIFY2(main_, "no window named Ondrel appeared");
        QVERIFY(x_.focus(main_));
        origin_ = x_.geometry(main_).topLeft();
    }

    void cleanup()
    {
        if (ondrel_ && ondrel_->state() != QProcess::NotRunning) {
            ondrel_->kill();
            ondrel_->waitForFinished(5000);
        }
        ondrel_.reset();
    }

    void onTheIdleMainWindowEndsTheProgram()
    {
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
        expectCleanExit();
    }

    void duringARunEndsTheProgramAfterTheGeneration()
    {
        QVERIFY(click(ConfigButton));
        for (int x = 50; x <= 52; ++x)
            QVERIFY(click(cellCentre(x, 60)));
        QVERIFY(click(StartButton));
        QThread::msleep(500);
        QCOMPARE(ondrel_->state(), QProcess::Running);  // the blinker runs until stopped
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
        expectCleanExit();
    }

    // Each secondary window, opened by its command, closed by the window system.
    void onASecondaryWindowGivesTheMainWindowBack_data()
    {
        QTest::addColumn<QPoint>("opener");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("zoom") << cellCentre(90, 90) << 3 << "Espansione";
        QTest::newRow("load") << LoadButton << 1 << "Load";
        QTest::newRow("save") << SaveButton << 1 << "Salva";
    }
    void onASecondaryWindowGivesTheMainWindowBack()
    {
        QFETCH(QPoint, opener);
        QFETCH(int, button);
        QFETCH(QString, caption);
        QVERIFY(click(ConfigButton));
        QVERIFY(click(opener, button));
        const unsigned long secondary = x_.waitForWindow(caption, 5000);
        QVERIFY2(secondary, "the window did not open");
        QVERIFY(sendCloseRequest(qPrintable(x_.display()), secondary));
        QVERIFY2(x_.waitUntilGone(secondary, caption, 5000), "the window stayed open after the close request");

        // The main window is enabled again: a click draws a cell.
        QVERIFY(x_.focus(main_));
        QVERIFY(click(ConfigButton));
        QVERIFY(click(cellCentre(20, 20)));
        QDeadlineTimer deadline(10000);
        QRgb shown = 0;
        do {
            shown = x_.screenshot().pixel(origin_ + cellCentre(20, 20));
            if (shown == Blue)
                break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        QCOMPARE(QColor(shown).name(), QColor(Blue).name());

        QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
        expectCleanExit();
    }

private:
    bool click(QPoint client, int button = 1) { return x_.click(origin_ + client, button); }

    void expectCleanExit()
    {
        QVERIFY2(ondrel_->waitForFinished(10000), "the program is still running 10 s after the close request");
        QCOMPARE(ondrel_->exitStatus(), QProcess::NormalExit);
        QCOMPARE(ondrel_->exitCode(), 0);
    }

    XSession x_;
    QString program_;
    std::unique_ptr<QProcess> ondrel_;
    unsigned long main_ = 0;
    QPoint origin_;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CloseRequest test;
    return XSession::execTest(test, argc, argv);
}
#include "CloseRequest.moc"
