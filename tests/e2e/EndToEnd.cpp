// Ondrel on a real X server, driven with real X input: the program is started on
// Xvfb, xdotool moves the pointer and clicks, and every check reads the screen's
// pixels. The cases run in order against one running program, as one session of
// a user: Config, a blinker, Step, "Aperto", the zoom window, "Exit".
//
// ONDREL_E2E_PROGRAM names the program, ONDREL_E2E_SCALE the QT_SCALE_FACTOR
// (1 or 2); every position and size on the screen is the layout's times the scale.
// With ONDREL_E2E_WINDOW_MANAGER set, openbox manages the windows, as on a
// desktop: positions are then those of the client areas inside its frames.

#include "Layout.h"
#include "ProgramOnX.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

Cells horizontalBlinker(int x, int y)
{
    return {{x - 1, y}, {x, y}, {x + 1, y}};
}

Cells verticalBlinker(int x, int y)
{
    return {{x, y - 1}, {x, y}, {x, y + 1}};
}

}  // namespace

class EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsCentredWithAnEmptyUniverse();
    void surfaceIgnoresPressesBeforeConfig();
    void everyScreenPixelOfACellTogglesThatCell();
    void blinkerDrawnWithLeftClicks();
    void stepShowsTheOtherPhase();
    void apertoShowsTheRedFrame();
    void rightClickOpensZoomOnTheMainWindowsCorner();
    void zoomClickTogglesASquare();
    void zoomOkWritesTheSquareBack();
    void escapeLeavesZoomWithoutWriting();
    void exitEndsWithStatusZero();

private:
    QString waitForUniverse(const QString &step) { return ondrel_.waitForUniverse(step, shown_); }
    QString waitForZoom(const QString &step, const Cells &liveSquares)
    {
        return ondrel_.waitForZoom(step, zoomOrigin_, {liveSquares, std::nullopt, true});
    }

    static int scaleAsked()
    {
        return qMax(1, qEnvironmentVariableIntValue("ONDREL_E2E_SCALE"));
    }

    XSession x_;
    ProgramOnX ondrel_{x_, QStringLiteral("scale%1").arg(scaleAsked())};
    int scale_ = scaleAsked();
    unsigned long zoom_ = 0;
    QPoint zoomOrigin_;
    UniverseShown shown_;  // what the universe should show
    Cell zoomCentre_;
};

void EndToEnd::initTestCase()
{
    QString error;
    QVERIFY2(x_.start(QSize(1600, 1400), &error), qPrintable(error));
    if (!qEnvironmentVariableIsEmpty("ONDREL_E2E_WINDOW_MANAGER"))
        QVERIFY2(x_.startWindowManager(&error), qPrintable(error));
    Launch how;
    how.scale = scale_;
    error = ondrel_.start(how);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = ondrel_.waitForPainted();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(ondrel_.face() != colour::Live && ondrel_.face() != colour::Frame);
}

void EndToEnd::startsCentredWithAnEmptyUniverse()
{
    const QRect client = x_.geometry(ondrel_.mainWindow());
    QCOMPARE(client.size(), layout::size("main") * scale_);
    // The window as the screen shows it, with a window manager's frame. The
    // program cannot know the frame before its window is first shown, so it
    // centres its client area's size, and the frame may shift the window by
    // half its own size.
    const QMargins frame = x_.frame(ondrel_.mainWindow());
    const QRect window = client.marginsAdded(frame);
    const int slackX = 2 * scale_ + (frame.left() + frame.right() + 1) / 2;
    const int slackY = 2 * scale_ + (frame.top() + frame.bottom() + 1) / 2;
    const QSize screen = x_.screenSize();
    QVERIFY2(qAbs(window.center().x() - screen.width() / 2) <= slackX
                 && qAbs(window.center().y() - screen.height() / 2) <= slackY,
             qPrintable(QStringLiteral("window at %1,%2 is not centred")
                            .arg(window.x())
                            .arg(window.y())));
    const QString shown = waitForUniverse(QStringLiteral("empty"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::surfaceIgnoresPressesBeforeConfig()
{
    QVERIFY(ondrel_.clickCell(20, 20, 1));
    const QString shown = ondrel_.unchangedAfterAWhile(QStringLiteral("before-config"), shown_);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// A click anywhere on the square a cell shows, down to its last screen pixel,
// toggles that cell and no other: at scale 2 a cell is 6 x 6 screen pixels.
void EndToEnd::everyScreenPixelOfACellTogglesThatCell()
{
    QVERIFY(ondrel_.click("main.config"));
    const QRect cell = ondrel_.toScreen(layout::cell(100, 100));
    for (int d = 0; d < cell.width(); ++d) {
        const QPoint pixel = cell.topLeft() + QPoint(d, d);
        const QString where = QStringLiteral("pixel%1").arg(d);
        // The second click comes whatever the first did, so that a wrong cell is
        // toggled back and the cases after this one start from an empty universe.
        QVERIFY(x_.click(pixel, 1));
        shown_.live = {{100, 100}};
        const QString first = waitForUniverse(where);
        QVERIFY(x_.click(pixel, 1));
        shown_.live.clear();
        const QString second = waitForUniverse(where);
        QVERIFY2(first.isEmpty(), qPrintable(QStringLiteral("click at screen (%1, %2): %3")
                                                 .arg(pixel.x()).arg(pixel.y()).arg(first)));
        QVERIFY2(second.isEmpty(), qPrintable(QStringLiteral("second click at screen (%1, %2): %3")
                                                  .arg(pixel.x()).arg(pixel.y()).arg(second)));
    }
}

void EndToEnd::blinkerDrawnWithLeftClicks()
{
    shown_.live.clear();
    QVERIFY(ondrel_.clickCell(50, 60, 1));
    QVERIFY(ondrel_.clickCell(51, 60, 1));
    QVERIFY(ondrel_.clickCell(52, 60, 1));
    shown_.live = horizontalBlinker(51, 60);
    const QString shown = waitForUniverse(QStringLiteral("blinker"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::stepShowsTheOtherPhase()
{
    QVERIFY(ondrel_.click("main.step"));
    shown_.live = verticalBlinker(51, 60);
    const QString shown = waitForUniverse(QStringLiteral("step"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::apertoShowsTheRedFrame()
{
    QVERIFY(ondrel_.click("main.aperto"));
    shown_.open = true;
    const QString shown = waitForUniverse(QStringLiteral("aperto"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::rightClickOpensZoomOnTheMainWindowsCorner()
{
    zoomCentre_ = {51, 60};
    QVERIFY(ondrel_.clickCell(51, 60, 3));
    zoom_ = ondrel_.waitForWindow(QStringLiteral("Espansione"));
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY(x_.focus(zoom_));
    const QRect zoom = x_.geometry(zoom_);
    zoomOrigin_ = zoom.topLeft();
    QCOMPARE(zoomOrigin_, ondrel_.origin());
    QCOMPARE(zoom.size(), layout::size("zoom") * scale_);

    const Cells expected = zoomSquaresOf(shown_, zoomCentre_);
    QCOMPARE(expected, (Cells{{12, 11}, {12, 12}, {12, 13}}));
    const QString shown = waitForZoom(QStringLiteral("zoom-open"), expected);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::zoomClickTogglesASquare()
{
    // Square (14, 12) stands for universe cell (53, 60).
    QVERIFY(ondrel_.click(zoomOrigin_, layout::squareCentre(14, 12), 1));
    const Cells expected = {{12, 11}, {12, 12}, {12, 13}, {14, 12}};
    const QString shown = waitForZoom(QStringLiteral("zoom-toggle"), expected);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::zoomOkWritesTheSquareBack()
{
    QVERIFY(ondrel_.click(zoomOrigin_, layout::point("zoom.ok"), 1));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after OK");
    shown_.live.insert({53, 60});
    const QString shown = waitForUniverse(QStringLiteral("zoom-ok"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// Escape is the zoom window's "Exit": the edit is dropped and the main window
// takes clicks again.
void EndToEnd::escapeLeavesZoomWithoutWriting()
{
    QVERIFY(x_.focus(ondrel_.mainWindow()));
    QVERIFY(ondrel_.clickCell(51, 60, 3));
    zoom_ = ondrel_.waitForWindow(QStringLiteral("Espansione"));
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY(x_.focus(zoom_));
    const Cells opened = zoomSquaresOf(shown_, zoomCentre_);
    QString shown = waitForZoom(QStringLiteral("zoom-reopen"), opened);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(ondrel_.click(zoomOrigin_, layout::squareCentre(16, 12), 1));
    Cells edited = opened;
    edited.insert({16, 12});
    shown = waitForZoom(QStringLiteral("zoom-edit"), edited);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(x_.key(QStringLiteral("Escape")));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after Escape");
    QVERIFY(x_.focus(ondrel_.mainWindow()));
    QVERIFY(ondrel_.clickCell(53, 60, 1));
    shown_.live.erase({53, 60});
    shown = waitForUniverse(QStringLiteral("zoom-escape"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::exitEndsWithStatusZero()
{
    QVERIFY(ondrel_.click("main.exit"));
    const QString ended = ondrel_.waitForCleanExit(QStringLiteral("Exit"));
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    EndToEnd test;
    const bool underWindowManager = !qEnvironmentVariableIsEmpty("ONDREL_E2E_WINDOW_MANAGER");
    return XSession::execTest(test, argc, argv,
                              underWindowManager ? QStringList{QStringLiteral("openbox")} : QStringList());
}

#include "EndToEnd.moc"
