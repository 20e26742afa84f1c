// A secondary window keeps the keyboard under a window manager: openbox on a
// private Xvfb screen, real clicks and keys from xdotool, and the window
// manager's own minimise (xdotool windowminimize) and activation (wmctrl).
// A click on the disabled main window must not leave the keys with it, and a
// secondary window minimised by the user goes and comes back with the main
// window, its Esc and a close request still its Exit.

#include "ProgramOnX.h"
#include "XCloseRequest.h"
#include "XSession.h"

#include <QtTest>

namespace {

const QSize Screen(1280, 1024);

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
    bool waitForActive(unsigned long window) { return x_.waitForActive(window); }
    // Shown means mapped: a window manager unmaps what it minimises.
    bool waitForShown(const QString &caption, bool shown);

    XSession x_;
    ProgramOnX program_{x_, QStringLiteral("secondary-focus")};
    unsigned long main_ = 0;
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
    QString error;
    QVERIFY2(x_.start(Screen, &error), qPrintable(error));
    QVERIFY2(x_.startWindowManager(&error), qPrintable(error));
}

void SecondaryWindowFocus::cleanup()
{
    program_.kill();
    main_ = 0;
}

void SecondaryWindowFocus::launch()
{
    // The window manager gives the main window the focus, as a desktop does.
    Launch how;
    how.focusMainWindow = false;
    const QString started = program_.start(how);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    main_ = program_.mainWindow();
    QVERIFY(waitForActive(main_));
}

unsigned long SecondaryWindowFocus::open(const QString &caption)
{
    if (!program_.click("main.config"))
        return 0;
    if (caption == QLatin1String("Espansione"))
        program_.clickCell(90, 90, 3);
    else
        program_.click(caption == QLatin1String("Load") ? "main.load" : "main.save");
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
    QVERIFY(program_.click("main.uncovered"));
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
    QVERIFY2(!program_.process().waitForFinished(500), "the program ended");
    QVERIFY2(waitForShown(QStringLiteral("Ondrel"), true), "the main window did not come back");
    QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
    QVERIFY2(program_.process().waitForFinished(5000), "the main window refused its close request");
    QCOMPARE(program_.process().exitCode(), 0);
}

bool SecondaryWindowFocus::waitForShown(const QString &caption, bool shown)
{
    return pollUntil([&] { return bool(x_.findWindow(caption)) == shown; }, 5000, 50);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SecondaryWindowFocus test;
    return XSession::execTest(test, argc, argv, {QStringLiteral("openbox"), QStringLiteral("wmctrl")});
}

#include "SecondaryWindowFocus.moc"
