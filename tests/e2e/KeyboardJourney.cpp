// One session of a user without a mouse, on a real X server with no window
// manager: every input is an X key event from xdotool, and no mouse event
// reaches the program at all. Config, a glider drawn with the keyboard cursor,
// Step, the zoom window opened on a cell, a square toggled and the square
// shifted with Ctrl+arrow, OK, Save under a typed name, Clear, Load it back,
// Exit. Each window must take the keyboard focus by itself when it opens and
// give it back when it closes: the test never sets it. Every check reads the
// screen's pixels, and at the end the saved file's bytes.
//
// ONDREL_E2E_PROGRAM names the program; the file is saved in its folder.

#include "XSession.h"
#include "engine/ReferenceRule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Black = 0xff000000;

// The layout, in pixels of the windows' client areas (the screen has no scaling).
constexpr int Border = 2;  // of both drawing surfaces
constexpr int Pitch = 3;
constexpr int ZoomPitch = 12, ZoomSide = 25, ZoomCentre = 12;

// The last column and row are cut by the drawing area's edge, 542 pixels wide.
QRect cellRect(int x, int y)
{
    return QRect(Border + Pitch * x, Border + Pitch * y, Pitch, Pitch) & QRect(Border, Border, 542, 542);
}

QRect squareRect(int i, int j)
{
    return QRect(Border + ZoomPitch * i, Border + ZoomPitch * j, ZoomPitch + 1, ZoomPitch + 1);
}

// The keyboard cursor's outline: the cell grown by a pixel on each side.
std::set<std::pair<int, int>> ringPixels(const QRect &cell)
{
    const QRect ring = cell.adjusted(-1, -1, 1, 1);
    std::set<std::pair<int, int>> pixels;
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            if (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom())
                pixels.insert({x, y});
    return pixels;
}

QString colourName(QRgb rgb)
{
    return QColor(rgb).name();
}

}  // namespace

class KeyboardJourney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowHasTheKeyboardAtStart();
    void configThenTabReachesTheUniverse();
    void gliderDrawnWithTheCursor();
    void stepShowsTheNextGeneration();
    void returnOpensTheZoomWindowOnTheCursor();
    void squareToggledAndShiftedWithTheKeyboard();
    void okWritesTheSquareBackAndTheMainWindowHasTheKeyboard();
    void savedUnderATypedName();
    void clearedAndLoadedBack();
    void exitEndsTheProgram();
    void cleanupTestCase();

private:
    bool key(const QString &keys);
    bool waitForFocus(unsigned long window, int timeoutMs = 5000);
    QString universeMismatch(const QImage &screen) const;
    QString zoomMismatch(const QImage &screen) const;
    QString ringMismatch(const QImage &screen, QPoint origin, const QRect &cell) const;
    QString waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check);
    QString waitForUniverse(const QString &step)
    {
        return waitForScreen(step, [this](const QImage &s) { return universeMismatch(s); });
    }
    QString waitForZoom(const QString &step)
    {
        return waitForScreen(step, [this](const QImage &s) { return zoomMismatch(s); });
    }
    // Moves the universe's cursor with the arrow keys.
    bool moveCursor(Cell to);

    XSession x_;
    std::unique_ptr<QProcess> program_;
    QString savedPath_;
    QString name_;
    unsigned long main_ = 0, zoom_ = 0;
    QPoint origin_, zoomOrigin_;
    QRgb face_ = 0;  // the button face: dead cells and squares

    Cells live_;                 // what the universe shows
    bool cursorShown_ = false;   // the universe's cursor outline, on cursor_
    Cell cursor_{90, 90};
    Cell zoomCentre_;
    std::set<std::pair<int, int>> zoomLive_;  // live squares (i, j)
    std::pair<int, int> zoomCursor_{ZoomCentre, ZoomCentre};
};

void KeyboardJourney::initTestCase()
{
    const QString program = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
    QVERIFY2(!program.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty(),
             "ImageMagick's import is not installed (scripts/setup installs it)");
    name_ = QStringLiteral("keyboard-journey-%1").arg(QCoreApplication::applicationPid());
    savedPath_ = QDir(QFileInfo(program).absolutePath()).filePath(name_ + QStringLiteral(".lif"));
    QFile::remove(savedPath_);

    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    program_ = x_.launch(program, x_.environment());
    QVERIFY2(program_->waitForStarted(5000), qPrintable(program_->errorString()));
    main_ = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    origin_ = x_.geometry(main_).topLeft();

    const QString painted = waitForScreen(QStringLiteral("start"), [this](const QImage &screen) {
        const QRgb centre = screen.pixel(origin_ + QPoint(300, 300));
        const QRgb corner = screen.pixel(origin_ + QPoint(Border, Border));
        if (centre != corner || qGray(centre) < 64)
            return QStringLiteral("the drawing surface is not painted yet");
        face_ = centre | 0xff000000;
        return QString();
    });
    QVERIFY2(painted.isEmpty(), qPrintable(painted));
}

void KeyboardJourney::mainWindowHasTheKeyboardAtStart()
{
    QVERIFY2(waitForFocus(main_), "the main window did not take the keyboard focus at start");
}

// At start the focus is on the first command that can be used, "Save"; Tab
// passes over the disabled ones to "Config". After it, Tab goes on through
// "Step" and the checked option round to the universe, which shows its cursor
// on (90, 90).
void KeyboardJourney::configThenTabReachesTheUniverse()
{
    QVERIFY(key(QStringLiteral("Tab Tab Tab space")));
    QVERIFY(key(QStringLiteral("Tab Tab Tab")));
    cursorShown_ = true;
    const QString shown = waitForUniverse(QStringLiteral("cursor"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::gliderDrawnWithTheCursor()
{
    QVERIFY(key(QStringLiteral("Right space Right Down space Down space Left space Left space")));
    live_ = {{91, 90}, {92, 91}, {90, 92}, {91, 92}, {92, 92}};
    cursor_ = {90, 92};
    const QString shown = waitForUniverse(QStringLiteral("glider"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::stepShowsTheNextGeneration()
{
    QVERIFY(key(QStringLiteral("F6")));
    live_ = reference::nextGeneration(live_, Side);
    const QString shown = waitForUniverse(QStringLiteral("step"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::returnOpensTheZoomWindowOnTheCursor()
{
    QVERIFY(moveCursor({91, 92}));
    QVERIFY(key(QStringLiteral("Return")));
    zoom_ = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY2(waitForFocus(zoom_), "the zoom window did not take the keyboard focus");
    zoomOrigin_ = x_.geometry(zoom_).topLeft();
    zoomCentre_ = cursor_;
    cursorShown_ = false;  // the universe lost the focus
    zoomLive_.clear();
    for (const auto &[x, y] : live_)
        zoomLive_.insert({x - zoomCentre_.first + ZoomCentre, y - zoomCentre_.second + ZoomCentre});
    const QString shown = waitForZoom(QStringLiteral("zoom-open"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::squareToggledAndShiftedWithTheKeyboard()
{
    QVERIFY(key(QStringLiteral("Right Right Right Right space")));
    zoomCursor_ = {16, 12};
    zoomLive_.insert({16, 12});
    QString shown = waitForZoom(QStringLiteral("zoom-toggle"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(key(QStringLiteral("ctrl+Down")));
    std::set<std::pair<int, int>> shifted;
    for (const auto &[i, j] : zoomLive_)
        if (j + 1 < ZoomSide)
            shifted.insert({i, j + 1});
    zoomLive_ = shifted;
    shown = waitForZoom(QStringLiteral("zoom-shift"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::okWritesTheSquareBackAndTheMainWindowHasTheKeyboard()
{
    QVERIFY(key(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after Return");
    QVERIFY2(waitForFocus(main_), "the main window did not get the keyboard focus back");
    live_.clear();
    for (const auto &[i, j] : zoomLive_)
        live_.insert({zoomCentre_.first + i - ZoomCentre, zoomCentre_.second + j - ZoomCentre});
    cursorShown_ = true;  // back on the universe, where it was
    const QString shown = waitForUniverse(QStringLiteral("zoom-ok"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::savedUnderATypedName()
{
    QVERIFY(key(QStringLiteral("ctrl+s")));
    const unsigned long dialog = x_.waitForWindow(QStringLiteral("Salva"), 5000);
    QVERIFY2(dialog, "no window named Salva appeared");
    QVERIFY2(waitForFocus(dialog), "the save dialog did not take the keyboard focus");
    QVERIFY(x_.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), name_}));
    QVERIFY(key(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(dialog, QStringLiteral("Salva"), 5000), "the save dialog stayed open after Return");
    QVERIFY2(waitForFocus(main_), "the main window did not get the keyboard focus back");
    QTRY_VERIFY2(QFile::exists(savedPath_), qPrintable(savedPath_));
}

void KeyboardJourney::clearedAndLoadedBack()
{
    // Clear takes the universe back to before Config: no drawing, so no cursor.
    const Cells saved = live_;
    QVERIFY(key(QStringLiteral("ctrl+l")));
    live_.clear();
    cursorShown_ = false;
    QString shown = waitForUniverse(QStringLiteral("clear"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // The folder list has the focus; Tab goes on to the files, and typing a
    // name chooses the file it begins.
    QVERIFY(key(QStringLiteral("ctrl+o")));
    const unsigned long dialog = x_.waitForWindow(QStringLiteral("Load"), 5000);
    QVERIFY2(dialog, "no window named Load appeared");
    QVERIFY2(waitForFocus(dialog), "the load dialog did not take the keyboard focus");
    QVERIFY(key(QStringLiteral("Tab")));
    QVERIFY(x_.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), name_}));
    QVERIFY(key(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(dialog, QStringLiteral("Load"), 5000), "the load dialog stayed open after Return");
    QVERIFY2(waitForFocus(main_), "the main window did not get the keyboard focus back");
    live_ = saved;
    shown = waitForUniverse(QStringLiteral("load"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// The file holds the cells in the pattern format: by column, then row, each
// "x,y" and CR LF.
void KeyboardJourney::exitEndsTheProgram()
{
    QVERIFY(key(QStringLiteral("ctrl+q")));
    QVERIFY2(program_->waitForFinished(10000), "the program is still running 10 s after Ctrl+Q");
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);

    QByteArray expected;
    for (const auto &[x, y] : live_)
        expected += QByteArray::number(x) + ',' + QByteArray::number(y) + "\r\n";
    QFile file(savedPath_);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(savedPath_));
    QCOMPARE(file.readAll(), expected);
}

void KeyboardJourney::cleanupTestCase()
{
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(3000);
    }
    QFile::remove(savedPath_);
}

// Keys as xdotool names them, separated by blanks, to the window with the focus.
bool KeyboardJourney::key(const QString &keys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    args += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return x_.run(QStringLiteral("xdotool"), args);
}

bool KeyboardJourney::moveCursor(Cell to)
{
    QStringList keys;
    for (; cursor_.first < to.first; ++cursor_.first)
        keys << QStringLiteral("Right");
    for (; cursor_.first > to.first; --cursor_.first)
        keys << QStringLiteral("Left");
    for (; cursor_.second < to.second; ++cursor_.second)
        keys << QStringLiteral("Down");
    for (; cursor_.second > to.second; --cursor_.second)
        keys << QStringLiteral("Up");
    return keys.isEmpty() || key(keys.join(QLatin1Char(' ')));
}

// The X input focus, asked of the server: nothing here ever sets it.
bool KeyboardJourney::waitForFocus(unsigned long window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        QString out;
        if (x_.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &out)
            && out.trimmed().toULong() == window)
            return true;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

// The outline around `cell` (client pixels of the window at `origin`): one
// pixel wide, yellow and black by turns.
QString KeyboardJourney::ringMismatch(const QImage &screen, QPoint origin, const QRect &cell) const
{
    for (const auto &[x, y] : ringPixels(cell)) {
        const QRgb seen = screen.pixel(origin + QPoint(x, y)) | 0xff000000;
        const QRgb expected = (x + y) % 2 ? Black : Yellow;
        if (seen != expected)
            return QStringLiteral("cursor outline pixel (%1, %2) is %3, expected %4")
                .arg(x).arg(y).arg(colourName(seen), colourName(expected));
    }
    return QString();
}

// Every screen pixel of every cell: live cells blue, dead ones the button
// face, except under the cursor's outline, which must be there while the
// universe has the focus.
QString KeyboardJourney::universeMismatch(const QImage &screen) const
{
    std::set<std::pair<int, int>> ring;
    if (cursorShown_) {
        const QRect cell = cellRect(cursor_.first, cursor_.second);
        if (QString wrong = ringMismatch(screen, origin_, cell); !wrong.isEmpty())
            return wrong;
        ring = ringPixels(cell);
    }
    int wrong = 0;
    QString first;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y) {
            const QRgb expected = live_.count({x, y}) ? Blue : face_;
            const QRect pixels = cellRect(x, y);
            for (int py = pixels.top(); py <= pixels.bottom(); ++py)
                for (int px = pixels.left(); px <= pixels.right(); ++px) {
                    if (ring.count({px, py}))
                        continue;
                    const QRgb seen = screen.pixel(origin_ + QPoint(px, py)) | 0xff000000;
                    if (seen != expected && wrong++ == 0)
                        first = QStringLiteral("cell (%1, %2): client pixel (%3, %4) is %5, expected %6")
                                    .arg(x).arg(y).arg(px).arg(py).arg(colourName(seen), colourName(expected));
                }
        }
    return wrong ? QStringLiteral("%1 wrong pixels; first: %2").arg(wrong).arg(first) : QString();
}

// The inside of every square, live blue and dead the button face, and the
// zoom cursor's outline around its square.
QString KeyboardJourney::zoomMismatch(const QImage &screen) const
{
    const QRect cursor = squareRect(zoomCursor_.first, zoomCursor_.second);
    if (QString wrong = ringMismatch(screen, zoomOrigin_, cursor); !wrong.isEmpty())
        return wrong;
    const auto ring = ringPixels(cursor);
    int wrong = 0;
    QString first;
    for (int i = 0; i < ZoomSide; ++i)
        for (int j = 0; j < ZoomSide; ++j) {
            const QRgb expected = zoomLive_.count({i, j}) ? Blue : face_;
            const QRect inside = squareRect(i, j).adjusted(1, 1, -1, -1);
            for (int py = inside.top(); py <= inside.bottom(); ++py)
                for (int px = inside.left(); px <= inside.right(); ++px) {
                    if (ring.count({px, py}))
                        continue;
                    const QRgb seen = screen.pixel(zoomOrigin_ + QPoint(px, py)) | 0xff000000;
                    if (seen != expected && wrong++ == 0)
                        first = QStringLiteral("square (%1, %2): client pixel (%3, %4) is %5, expected %6")
                                    .arg(i).arg(j).arg(px).arg(py).arg(colourName(seen), colourName(expected));
                }
        }
    return wrong ? QStringLiteral("%1 wrong pixels; first: %2").arg(wrong).arg(first) : QString();
}

// The screen catches up with the keys within a moment; until then it is read
// again. A failing step leaves its last screenshot in the working folder.
QString KeyboardJourney::waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check)
{
    QDeadlineTimer deadline(10000);
    QString problem;
    QImage screen;
    do {
        screen = x_.screenshot();
        problem = screen.isNull() ? QStringLiteral("no screenshot could be taken") : check(screen);
        if (problem.isEmpty())
            return problem;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("e2e-keyboard-%1.png").arg(step));
    if (!screen.isNull())
        screen.save(path);
    return QStringLiteral("%1 (screen saved as %2)").arg(problem, path);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    KeyboardJourney test;
    return XSession::execTest(test, argc, argv);
}

#include "KeyboardJourney.moc"
