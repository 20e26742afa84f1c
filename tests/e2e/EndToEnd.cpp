// Ondrel on a real X server, driven with real X input: the program is started on
// Xvfb, xdotool moves the pointer and clicks, and every check reads the screen's
// pixels. The cases run in order against one running program, as one session of
// a user: Config, a blinker, Step, "Aperto", the zoom window, "Exit".
//
// ONDREL_E2E_PROGRAM names the program, ONDREL_E2E_SCALE the QT_SCALE_FACTOR
// (1 or 2); every position and size on the screen is the layout's times the scale.
// With ONDREL_E2E_WINDOW_MANAGER set, openbox manages the windows, as on a
// desktop: positions are then those of the client areas inside its frames.

#include "XSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <functional>
#include <set>
#include <utility>

namespace {

using Cell = std::pair<int, int>;  // (column, row)
using Cells = std::set<Cell>;

constexpr int Side = 181;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Red = 0xffff0000;

// The layout, in pixels of the main window's client area.
constexpr int ClientWidth = 547, ClientHeight = 613;
constexpr int Border = 2;  // of both drawing surfaces
const QRect DrawingArea(Border, Border, 542, 542);
constexpr int Pitch = 3;
const QPoint StepButton(144 + 20, 584 + 12), ConfigButton(96 + 20, 584 + 12),
    ExitButton(144 + 20, 552 + 12), ApertoOption(192 + 64 + 20, 560 + 16 + 8);

// The zoom window's: 25 x 25 squares of 13 x 13 on a 12-pixel pitch, sharing border lines.
constexpr int ZoomWidth = 306, ZoomHeight = 428, ZoomPitch = 12, ZoomSide = 25;
const QPoint OkButton(264 + 20, 392 + 16);

QRect cellRect(int x, int y)
{
    return QRect(Border + Pitch * x, Border + Pitch * y, Pitch, Pitch) & DrawingArea;
}

bool isFrame(int x, int y)
{
    return x == 0 || y == 0 || x == Side - 1 || y == Side - 1;
}

QString colourName(QRgb rgb)
{
    return QColor(rgb).name();
}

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
    void cleanupTestCase();

private:
    QPoint toScreen(QPoint origin, QPoint client) const { return origin + client * scale_; }
    QRect toScreen(QPoint origin, const QRect &client) const
    {
        return QRect(toScreen(origin, client.topLeft()), client.size() * scale_);
    }
    bool clickClient(QPoint origin, QPoint client, int button = 1);
    bool clickCell(int x, int y, int button);

    QString universeMismatch(const QImage &screen) const;
    QString zoomMismatch(const QImage &screen, const Cells &liveSquares) const;
    Cells zoomCellsOfUniverse() const;
    QString waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check,
                          int timeoutMs = 10000);
    QString unchangedAfterAWhile(const QString &step);

    XSession x_;
    std::unique_ptr<QProcess> program_;
    int scale_ = 1;
    unsigned long main_ = 0, zoom_ = 0;
    QPoint origin_, zoomOrigin_;
    QRgb face_ = 0;  // the button-face colour: dead cells and squares
    Cells live_;     // what the universe should show
    bool open_ = false;
    Cell zoomCentre_;
};

void EndToEnd::initTestCase()
{
    const QByteArray program = qgetenv("ONDREL_E2E_PROGRAM");
    QVERIFY2(!program.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    scale_ = qEnvironmentVariableIntValue("ONDREL_E2E_SCALE");
    if (scale_ < 1)
        scale_ = 1;

    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty(),
             "ImageMagick's import is not installed (scripts/setup installs it)");
    QString error;
    QVERIFY2(x_.start(QSize(1600, 1400), &error), qPrintable(error));
    if (!qEnvironmentVariableIsEmpty("ONDREL_E2E_WINDOW_MANAGER"))
        QVERIFY2(x_.startWindowManager(&error), qPrintable(error));
    QProcessEnvironment env = x_.environment();
    if (scale_ != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale_));
    program_ = x_.launch(QString::fromLocal8Bit(program), env);
    QVERIFY2(program_->waitForStarted(5000), qPrintable(program_->errorString()));

    main_ = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    QVERIFY(x_.focus(main_));
    origin_ = x_.geometry(main_).topLeft();

    // The surface's background is the button face; wait until it is painted.
    const QString painted = waitForScreen(QStringLiteral("start"), [this](const QImage &screen) {
        const QRgb centre = screen.pixel(toScreen(origin_, QPoint(300, 300)));
        const QRgb corner = screen.pixel(toScreen(origin_, DrawingArea.topLeft()));
        if (centre != corner || qGray(centre) < 64)
            return QStringLiteral("the drawing surface is not painted yet");
        face_ = centre;
        return QString();
    });
    QVERIFY2(painted.isEmpty(), qPrintable(painted));
    QVERIFY(face_ != Blue && face_ != Red);
}

void EndToEnd::startsCentredWithAnEmptyUniverse()
{
    const QRect client = x_.geometry(main_);
    QCOMPARE(client.size(), QSize(ClientWidth, ClientHeight) * scale_);
    // The window as the screen shows it, with a window manager's frame. The
    // program cannot know the frame before its window is first shown, so it
    // centres its client area's size, and the frame may shift the window by
    // half its own size.
    const QMargins frame = x_.frame(main_);
    const QRect window = client.marginsAdded(frame);
    const int slackX = 2 * scale_ + (frame.left() + frame.right() + 1) / 2;
    const int slackY = 2 * scale_ + (frame.top() + frame.bottom() + 1) / 2;
    const QSize screen(1600, 1400);
    QVERIFY2(qAbs(window.center().x() - screen.width() / 2) <= slackX
                 && qAbs(window.center().y() - screen.height() / 2) <= slackY,
             qPrintable(QStringLiteral("window at %1,%2 is not centred")
                            .arg(window.x())
                            .arg(window.y())));
    const QString shown = waitForScreen(QStringLiteral("empty"),
                                        [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::surfaceIgnoresPressesBeforeConfig()
{
    QVERIFY(clickCell(20, 20, 1));
    const QString shown = unchangedAfterAWhile(QStringLiteral("before-config"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// A click anywhere on the square a cell shows, down to its last screen pixel,
// toggles that cell and no other: at scale 2 a cell is 6 x 6 screen pixels.
void EndToEnd::everyScreenPixelOfACellTogglesThatCell()
{
    QVERIFY(clickClient(origin_, ConfigButton));
    const QRect cell = toScreen(origin_, cellRect(100, 100));
    for (int d = 0; d < cell.width(); ++d) {
        const QPoint pixel = cell.topLeft() + QPoint(d, d);
        const QString where = QStringLiteral("pixel%1").arg(d);
        // The second click comes whatever the first did, so that a wrong cell is
        // toggled back and the cases after this one start from an empty universe.
        QVERIFY(x_.click(pixel, 1));
        live_ = {{100, 100}};
        const QString first = waitForScreen(where, [this](const QImage &s) { return universeMismatch(s); });
        QVERIFY(x_.click(pixel, 1));
        live_.clear();
        const QString second = waitForScreen(where, [this](const QImage &s) { return universeMismatch(s); });
        QVERIFY2(first.isEmpty(), qPrintable(QStringLiteral("click at screen (%1, %2): %3")
                                                 .arg(pixel.x()).arg(pixel.y()).arg(first)));
        QVERIFY2(second.isEmpty(), qPrintable(QStringLiteral("second click at screen (%1, %2): %3")
                                                  .arg(pixel.x()).arg(pixel.y()).arg(second)));
    }
}

void EndToEnd::blinkerDrawnWithLeftClicks()
{
    live_.clear();
    QVERIFY(clickCell(50, 60, 1));
    QVERIFY(clickCell(51, 60, 1));
    QVERIFY(clickCell(52, 60, 1));
    live_ = horizontalBlinker(51, 60);
    const QString shown = waitForScreen(QStringLiteral("blinker"),
                                        [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::stepShowsTheOtherPhase()
{
    QVERIFY(clickClient(origin_, StepButton));
    live_ = verticalBlinker(51, 60);
    const QString shown = waitForScreen(QStringLiteral("step"),
                                        [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::apertoShowsTheRedFrame()
{
    QVERIFY(clickClient(origin_, ApertoOption));
    open_ = true;
    const QString shown = waitForScreen(QStringLiteral("aperto"),
                                        [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::rightClickOpensZoomOnTheMainWindowsCorner()
{
    zoomCentre_ = {51, 60};
    QVERIFY(clickCell(51, 60, 3));
    zoom_ = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY(x_.focus(zoom_));
    const QRect zoom = x_.geometry(zoom_);
    zoomOrigin_ = zoom.topLeft();
    QCOMPARE(zoomOrigin_, origin_);
    QCOMPARE(zoom.size(), QSize(ZoomWidth, ZoomHeight) * scale_);

    const Cells expected = zoomCellsOfUniverse();
    QCOMPARE(expected, (Cells{{12, 11}, {12, 12}, {12, 13}}));
    const QString shown = waitForScreen(QStringLiteral("zoom-open"), [&](const QImage &s) {
        return zoomMismatch(s, expected);
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::zoomClickTogglesASquare()
{
    // Square (14, 12) stands for universe cell (53, 60).
    QVERIFY(clickClient(zoomOrigin_, QPoint(Border + ZoomPitch * 14 + 6, Border + ZoomPitch * 12 + 6)));
    const Cells expected = {{12, 11}, {12, 12}, {12, 13}, {14, 12}};
    const QString shown = waitForScreen(QStringLiteral("zoom-toggle"), [&](const QImage &s) {
        return zoomMismatch(s, expected);
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::zoomOkWritesTheSquareBack()
{
    QVERIFY(clickClient(zoomOrigin_, OkButton));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after OK");
    live_.insert({53, 60});
    const QString shown = waitForScreen(QStringLiteral("zoom-ok"),
                                        [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// Escape is the zoom window's "Exit": the edit is dropped and the main window
// takes clicks again.
void EndToEnd::escapeLeavesZoomWithoutWriting()
{
    QVERIFY(x_.focus(main_));
    QVERIFY(clickCell(51, 60, 3));
    zoom_ = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY(x_.focus(zoom_));
    const Cells opened = zoomCellsOfUniverse();
    QString shown = waitForScreen(QStringLiteral("zoom-reopen"), [&](const QImage &s) {
        return zoomMismatch(s, opened);
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(clickClient(zoomOrigin_, QPoint(Border + ZoomPitch * 16 + 6, Border + ZoomPitch * 12 + 6)));
    Cells edited = opened;
    edited.insert({16, 12});
    shown = waitForScreen(QStringLiteral("zoom-edit"), [&](const QImage &s) {
        return zoomMismatch(s, edited);
    });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(x_.key(QStringLiteral("Escape")));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after Escape");
    QVERIFY(x_.focus(main_));
    QVERIFY(clickCell(53, 60, 1));
    live_.erase({53, 60});
    shown = waitForScreen(QStringLiteral("zoom-escape"),
                          [this](const QImage &s) { return universeMismatch(s); });
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void EndToEnd::exitEndsWithStatusZero()
{
    QVERIFY(clickClient(origin_, ExitButton));
    QVERIFY2(program_->waitForFinished(10000), "the program is still running 10 s after Exit");
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
}

void EndToEnd::cleanupTestCase()
{
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(3000);
    }
}

bool EndToEnd::clickClient(QPoint origin, QPoint client, int button)
{
    return x_.click(toScreen(origin, client), button);
}

// At the middle of the square the cell shows.
bool EndToEnd::clickCell(int x, int y, int button)
{
    const QRect cell = toScreen(origin_, cellRect(x, y));
    return x_.click(cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2), button);
}

// Every screen pixel of every cell: live cells blue, the open universe's frame
// red, everything else the button face. At scale 2 this also finds gaps or blur.
QString EndToEnd::universeMismatch(const QImage &screen) const
{
    int wrong = 0;
    QString first;
    for (int x = 0; x < Side; ++x) {
        for (int y = 0; y < Side; ++y) {
            const QRgb expected = live_.count({x, y}) ? Blue : open_ && isFrame(x, y) ? Red : face_;
            const QRect pixels = toScreen(origin_, cellRect(x, y));
            for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
                for (int px = pixels.left(); px <= pixels.right(); ++px) {
                    const QRgb seen = screen.pixel(px, py) | 0xff000000;
                    if (seen != expected && wrong++ == 0)
                        first = QStringLiteral("cell (%1, %2): screen pixel (%3, %4) is %5, expected %6")
                                    .arg(x).arg(y).arg(px).arg(py)
                                    .arg(colourName(seen), colourName(expected));
                }
            }
        }
    }
    return wrong ? QStringLiteral("%1 wrong pixels; first: %2").arg(wrong).arg(first) : QString();
}

// The inside of every square (live blue, dead the button face) and every border
// line between them, which must be one colour that is neither.
QString EndToEnd::zoomMismatch(const QImage &screen, const Cells &liveSquares) const
{
    auto pixelAt = [&](QPoint client) { return screen.pixel(toScreen(zoomOrigin_, client)) | 0xff000000; };
    const QRgb line = pixelAt(QPoint(Border, Border + 6));
    if (line == face_ || line == Blue)
        return QStringLiteral("no border line at the left of the squares (%1)").arg(colourName(line));
    int wrong = 0;
    QString first;
    auto expect = [&](const QRect &client, QRgb expected, const QString &what) {
        const QRect pixels = toScreen(zoomOrigin_, client);
        for (int py = pixels.top(); py <= pixels.bottom(); ++py)
            for (int px = pixels.left(); px <= pixels.right(); ++px) {
                const QRgb seen = screen.pixel(px, py) | 0xff000000;
                if (seen != expected && wrong++ == 0)
                    first = QStringLiteral("%1: screen pixel (%2, %3) is %4, expected %5")
                                .arg(what).arg(px).arg(py).arg(colourName(seen), colourName(expected));
            }
    };
    for (int i = 0; i < ZoomSide; ++i) {
        for (int j = 0; j < ZoomSide; ++j) {
            const int left = Border + ZoomPitch * i, top = Border + ZoomPitch * j;
            expect(QRect(left + 1, top + 1, ZoomPitch - 1, ZoomPitch - 1),
                   liveSquares.count({i, j}) ? Blue : face_,
                   QStringLiteral("square (%1, %2)").arg(i).arg(j));
            expect(QRect(left, top + 1, 1, ZoomPitch - 1), line,
                   QStringLiteral("line left of square (%1, %2)").arg(i).arg(j));
            expect(QRect(left + 1, top, ZoomPitch - 1, 1), line,
                   QStringLiteral("line above square (%1, %2)").arg(i).arg(j));
        }
        const int last = Border + ZoomPitch * ZoomSide;
        expect(QRect(last, Border + ZoomPitch * i + 1, 1, ZoomPitch - 1), line,
               QStringLiteral("closing line right of row %1").arg(i));
        expect(QRect(Border + ZoomPitch * i + 1, last, ZoomPitch - 1, 1), line,
               QStringLiteral("closing line below column %1").arg(i));
    }
    return wrong ? QStringLiteral("%1 wrong pixels; first: %2").arg(wrong).arg(first) : QString();
}

// The zoom squares that the universe around zoomCentre_ makes live; the open
// universe's red frame counts as live there.
Cells EndToEnd::zoomCellsOfUniverse() const
{
    Cells squares;
    for (int i = 0; i < ZoomSide; ++i)
        for (int j = 0; j < ZoomSide; ++j) {
            const int x = (zoomCentre_.first + i - 12 + Side) % Side;
            const int y = (zoomCentre_.second + j - 12 + Side) % Side;
            if (live_.count({x, y}) || (open_ && isFrame(x, y)))
                squares.insert({i, j});
        }
    return squares;
}

// The screen catches up with the input within a moment; until then it is read again.
// A failing step leaves its last screenshot in the working folder.
QString EndToEnd::waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check,
                                int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString problem;
    QImage screen;
    do {
        screen = x_.screenshot();
        if (screen.isNull()) {
            problem = QStringLiteral("no screenshot could be taken");
        } else {
            problem = check(screen);
            if (problem.isEmpty())
                return problem;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    const QString path = QDir::current().absoluteFilePath(
        QStringLiteral("e2e-scale%1-%2.png").arg(scale_).arg(step));
    if (!screen.isNull())
        screen.save(path);
    return QStringLiteral("%1 (screen saved as %2)").arg(problem, path);
}

// For input that must change nothing: give the program time to react, then look.
QString EndToEnd::unchangedAfterAWhile(const QString &step)
{
    QThread::msleep(700);
    return waitForScreen(step, [this](const QImage &s) { return universeMismatch(s); }, 0);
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
