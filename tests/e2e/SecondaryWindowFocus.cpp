// A secondary window keeps the keyboard under a window manager: openbox on a
// private Xvfb screen, real clicks and keys from xdotool, and the window
// manager's own minimise (xdotool windowminimize) and activation (wmctrl).
// A click on the disabled main window must not leave the keys with it, and a
// secondary window minimised by the user goes and comes back with the main
// window, its Esc and a close request still its Exit.

#include "XCloseRequest.h"
#include "XSession.h"
#include "XWindowInfo.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

namespace {

const QSize Screen(1280, 1024);
const QPoint ConfigButton(96 + 20, 584 + 12), LoadButton(48 + 20, 584 + 12), SaveButton(48 + 20, 552 + 12);
// A point of the main window that none of the secondary windows covers.
const QPoint UncoveredPoint(520, 30);

}  // namespace

class SecondaryWindowFocus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void escapeClosesTheWindowAfterAClickOnTheMainWindow_data() { captions(); }
    void escapeClosesTheWindowAfterAClickOnTheMainWindow();
    void minimisedWithTheMainWindowAndBackTogether_data() { captions(); }
    void minimisedWithTheMainWindowAndBackTogether();
    void closeRequestWhileMinimisedIsTheWindowsExit_data() { captions(); }
    void closeRequestWhileMinimisedIsTheWindowsExit();

private:
    static void captions();
    void launch();
    unsigned long open(const QString &caption);
    bool minimise(unsigned long window);
    bool waitForActive(unsigned long window) const;
    // Shown means mapped: a window manager unmaps what it minimises.
    bool waitForShown(const QString &caption, bool shown) const;

    XSession x_;
    QString program_;
    std::unique_ptr<QProcess> ondrel_;
    unsigned long main_ = 0;
    QPoint origin_;
};

void SecondaryWindowFocus::captions()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("zoom") << "Espansione";
    QTest::newRow("load") << "Load";
    QTest::newRow("save") << "Salva";
}

void SecondaryWindowFocus::initTestCase()
{
    program_ = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
    QVERIFY2(!program_.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QString error;
    QVERIFY2(x_.start(Screen, &error), qPrintable(error));
    QVERIFY2(x_.startWindowManager(&error), qPrintable(error));
}

void SecondaryWindowFocus::cleanup()
{
    if (ondrel_ && ondrel_->state() != QProcess::NotRunning) {
        ondrel_->kill();
        ondrel_->waitForFinished(5000);
    }
    ondrel_.reset();
    main_ = 0;
}

void SecondaryWindowFocus::launch()
{
    ondrel_ = x_.launch(program_, x_.environment());
    QVERIFY2(ondrel_->waitForStarted(5000), qPrintable(ondrel_->errorString()));
    main_ = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    QVERIFY(waitForActive(main_));
    origin_ = x_.geometry(main_).topLeft();
}

unsigned long SecondaryWindowFocus::open(const QString &caption)
{
    if (!x_.click(origin_ + ConfigButton, 1))
        return 0;
    if (caption == QLatin1String("Espansione"))
        x_.click(origin_ + QPoint(2 + 3 * 90 + 1, 2 + 3 * 90 + 1), 3);
    else
        x_.click(origin_ + (caption == QLatin1String("Load") ? LoadButton : SaveButton), 1);
    // A loaded machine may take its time to show a window; none is waited for longer than needed.
    const unsigned long window = x_.waitForWindow(caption, 15000);
    return window && waitForActive(window) ? window : 0;
}

bool SecondaryWindowFocus::minimise(unsigned long window)
{
    return x_.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
}

// The click makes openbox activate the main window; the secondary window
// takes the keyboard back, and Esc, sent to whichever window has the X focus,
// closes it.
void SecondaryWindowFocus::escapeClosesTheWindowAfterAClickOnTheMainWindow()
{
    QFETCH(QString, caption);
    launch();
    const unsigned long secondary = open(caption);
    QVERIFY2(secondary, "the window did not open and take the keyboard");
    QVERIFY(x_.click(origin_ + UncoveredPoint, 1));
    QVERIFY2(waitForActive(secondary), "the window is not active again after the click on the main window");
    QVERIFY(x_.key(QStringLiteral("Escape")));
    QVERIFY2(x_.waitUntilGone(secondary, caption, 5000), "Esc did not close the window");
    QVERIFY2(waitForActive(main_), "the main window did not take the keyboard back");
}

void SecondaryWindowFocus::minimisedWithTheMainWindowAndBackTogether()
{
    QFETCH(QString, caption);
    launch();
    const unsigned long secondary = open(caption);
    QVERIFY2(secondary, "the window did not open and take the keyboard");
    QVERIFY(minimise(secondary));
    QVERIFY2(waitForShown(caption, false), "the window is still shown");
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), false), "the main window was not minimised with it");

    // Brought back by the main window, as from a task bar: both come back, the secondary window on top with the keys.
    QVERIFY(x_.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), QString::number(main_)}));
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), true), "the main window did not come back");
    QVERIFY2(waitForShown(caption, true), "the window did not come back with the main window");
    QVERIFY2(waitForActive(secondary), "the window that came back has not the keyboard");
    QVERIFY(x_.key(QStringLiteral("Escape")));
    QVERIFY2(x_.waitUntilGone(secondary, caption, 5000), "Esc did not close the window");
    QVERIFY2(waitForActive(main_), "the main window did not take the keyboard back");

    // And minimised again, brought back by itself.
    const unsigned long again = open(caption);
    QVERIFY2(again, "the window did not open again");
    QVERIFY(minimise(again));
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), false), "the main window was not minimised with it");
    QVERIFY(x_.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), QString::number(again)}));
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), true), "the main window did not come back with the window");
    QVERIFY2(waitForActive(again), "the window that came back has not the keyboard");
}

// A close request reaches a minimised window (from a task bar, say): it is
// the window's Exit, after which the main window is back and takes commands,
// its own close request ending the program.
void SecondaryWindowFocus::closeRequestWhileMinimisedIsTheWindowsExit()
{
    QFETCH(QString, caption);
    launch();
    const unsigned long secondary = open(caption);
    QVERIFY2(secondary, "the window did not open and take the keyboard");
    QVERIFY(minimise(secondary));
    QVERIFY2(waitForShown(caption, false), "the window is still shown");
    QVERIFY(sendCloseRequest(qPrintable(x_.display()), secondary));
    QVERIFY2(x_.waitUntilGone(secondary, caption, 5000), "the close request did not close the window");
    QVERIFY2(!ondrel_->waitForFinished(500), "the program ended");
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), true), "the main window did not come back");
    QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
    QVERIFY2(ondrel_->waitForFinished(5000), "the main window refused its close request");
    QCOMPARE(ondrel_->exitCode(), 0);
}

bool SecondaryWindowFocus::waitForActive(unsigned long window) const
{
    QDeadlineTimer deadline(5000);
    do {
        if (activeWindow(qPrintable(x_.display())) == window)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

bool SecondaryWindowFocus::waitForShown(const QString &caption, bool shown) const
{
    QDeadlineTimer deadline(5000);
    do {
        if (bool(const_cast<XSession &>(x_).findWindow(caption)) == shown)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SecondaryWindowFocus test;
    return XSession::execTest(test, argc, argv, {QStringLiteral("openbox"), QStringLiteral("wmctrl")});
}

#include "SecondaryWindowFocus.moc"
