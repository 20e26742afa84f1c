/*
 * Runs the program on the test's X server and compares what the screen shows with what it should
 * show, pixel by pixel. start() finds the main window and sets the origin and scale that turn
 * client pixels into screen pixels; waitForPainted() then samples the background colour that the
 * checks expect of dead cells, so it has to come before them. The waiting functions take
 * screenshots until a check passes or time runs out. Problems are told as text, and an empty
 * string means success.
 */
#include "ProgramOnX.h"

#include "Layout.h"

#include <QColor>
#include <QDir>
#include <QThread>

#include <cmath>

namespace {

constexpr int Side = 181;  // cells a row and a column of the universe

// The outermost cells of the universe, with 0 or 180 as a coordinate.
bool isFrame(int x, int y)
{
    return x == 0 || y == 0 || x == Side - 1 || y == Side - 1;
}

// The keyboard cursor's outline: the cell or square grown by a pixel on each side.
std::set<std::pair<int, int>> ringPixels(const QRect &cell)
{
    // A 3 by 3 cell gives a 5 by 5 ring of 16 pixels, which lie on its neighbours and not on the
    // cell itself.
    const QRect ring = cell.adjusted(-1, -1, 1, 1);
    std::set<std::pair<int, int>> pixels;
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            if (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom())
                pixels.insert({x, y});
    return pixels;
}

// The outline around `cell` (client pixels of the window at `origin`), if a
// cursor is expected: one pixel wide, yellow and black by turns. Empty when
// it is there; its screen pixels go into `ring`, for the cells' checks to pass over.
QString ringMismatch(const QImage &screen, QPoint origin, qreal scale, const std::optional<QRect> &cell,
                     std::set<std::pair<int, int>> *ring)
{
    // An outline that should not be there is still found: the ring stays empty, so the cells'
    // check passes over nothing.
    if (!cell)
        return {};
    // Fails instead of passing unchecked, because the ring is worked out one client pixel to one
    // screen pixel.
    if (scale != 1)
        return QStringLiteral("the cursor's outline is checked at scale 1 only");
    for (const auto &[x, y] : ringPixels(*cell)) {
        const QRgb seen = screen.pixel(origin + QPoint(x, y)) | 0xff000000;
        // The turn goes by client coordinates, so it does not depend on where the window stands:
        // (4, 6) is light and (5, 6) dark.
        const QRgb expected = (x + y) % 2 ? colour::CursorDark : colour::CursorLight;
        if (seen != expected)
            return QStringLiteral("cursor outline pixel (%1, %2) is %3, expected %4")
                .arg(x).arg(y).arg(colour::name(seen), colour::name(expected));
        // Stored in screen coordinates, the ones PixelTally looks up.
        ring->insert({origin.x() + x, origin.y() + y});
    }
    return {};
}

// Counts the screen pixels that do not show what they should and tells the first.
class PixelTally {
public:
    PixelTally(const QImage &screen, const std::set<std::pair<int, int>> &skipped = {})
        : screen_(screen), skipped_(skipped)
    {
    }

    // Takes screen pixels, edges included. Calls add up, so one tally covers a whole picture.
    void expect(const QRect &pixels, QRgb expected, const QString &what)
    {
        for (int py = pixels.top(); py <= pixels.bottom(); ++py)
            for (int px = pixels.left(); px <= pixels.right(); ++px) {
                if (skipped_.count({px, py}))
                    continue;
                // Alpha is forced to opaque, so that only the colour itself is compared.
                const QRgb seen = screen_.pixel(px, py) | 0xff000000;
                // The counter goes up for each wrong pixel, but only the first one finds it at 0
                // and writes the message.
                if (seen != expected && wrong_++ == 0)
                    first_ = QStringLiteral("%1: screen pixel (%2, %3) is %4, expected %5")
                                 .arg(what).arg(px).arg(py).arg(colour::name(seen), colour::name(expected));
            }
    }

    QString result() const
    {
        return wrong_ ? QStringLiteral("%1 wrong pixels; first: %2").arg(wrong_).arg(first_) : QString();
    }

private:
    const QImage &screen_;
    const std::set<std::pair<int, int>> &skipped_;
    int wrong_ = 0;
    QString first_;
};

}  // namespace

QString colour::name(QRgb rgb)
{
    return QColor(rgb).name();
}

// Works out which zoom squares should be live when the window is opened on `centre`, the cell
// shown by the middle square.
Cells zoomSquaresOf(const UniverseShown &universe, Cell centre)
{
    const int side = layout::number("zoom.side"), middle = side / 2;
    Cells squares;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // The universe wraps round at its edges. Side is added before the remainder because %
            // keeps a negative sign in C++: with middle 12, centre 0 and i = 0 this gives (0 - 12
            // + 181) % 181 = 169.
            const int x = (centre.first + i - middle + Side) % Side;
            const int y = (centre.second + j - middle + Side) % Side;
            if (universe.live.count({x, y}) || (universe.open && isFrame(x, y)))
                squares.insert({i, j});
        }
    return squares;
}

// Starts nothing; `name` goes into the file names of saved screenshots.
ProgramOnX::ProgramOnX(XSession &x, const QString &name) : x_(x), name_(name) {}

// Ends the program even when a test returns early on a failed check.
ProgramOnX::~ProgramOnX()
{
    kill();
}

QString ProgramOnX::builtProgram()
{
    return QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
}

QString ProgramOnX::start(const Launch &how)
{
    const QString program = how.program.isEmpty() ? builtProgram() : how.program;
    if (program.isEmpty())
        return QStringLiteral("ONDREL_E2E_PROGRAM names no program");
    QProcessEnvironment env = how.environment.isEmpty() ? x_.environment() : how.environment;
    scale_ = how.scale;
    // Set only for another scale, so at 1 a factor already in the environment stays as it is.
    if (scale_ != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale_));
    // A program from an earlier start() must be gone first, or its window could be taken for the
    // new one's.
    kill();
    // With readErrors only the standard output is forwarded; the error output stays in the
    // QProcess, to be quoted below if no window appears.
    process_ = x_.launch(program, env, how.arguments, how.childSetup,
                         how.readErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    if (!process_->waitForStarted(5000))
        return QStringLiteral("the program did not start: ") + process_->errorString();
    // The title names the file the program started with, or a pace: "Ondrel – glider.rle".
    main_ = x_.waitForWindow(QStringLiteral("Ondrel( \u2013 .*)?"), 20000);
    if (!main_) {
        // Gives a program that is about to end the time to do so, so that the message can tell its
        // exit status.
        process_->waitForFinished(2000);
        QString problem = QStringLiteral("no window named Ondrel appeared (the program %1)")
                              .arg(process_->state() != QProcess::NotRunning
                                       ? QStringLiteral("runs")
                                       : QStringLiteral("ended with status %1%2")
                                             .arg(process_->exitCode())
                                             .arg(process_->exitStatus() == QProcess::CrashExit
                                                      ? QStringLiteral(", crashed") : QString()));
        if (how.readErrors)
            problem += QStringLiteral("; it said: ") + QString::fromLocal8Bit(process_->readAllStandardError());
        return problem;
    }
    // Without this the program has to take the focus by itself, which is what the keyboard test
    // checks.
    if (how.focusMainWindow && !x_.focus(main_))
        return QStringLiteral("the main window could not be given the focus");
    // Taken once per start; the checks rely on the main window staying where it is.
    origin_ = x_.geometry(main_).topLeft();
    return {};
}

// The picture's background is the button face, the same at the probe and at
// a point far inside; a dark or black one is no painted picture yet.
QString ProgramOnX::waitForPainted(std::optional<QPointF> probe)
{
    const QPointF client = probe.value_or(QPointF(layout::rect("main.drawing").topLeft()));
    // Rounded up, unlike toScreen, to land on a pixel wholly inside the picture: client 1 at scale
    // 1.5 begins at 1.5, so pixel 1 is only half covered and pixel 2 is taken.
    const QPoint corner = origin_ + QPoint(int(std::ceil(client.x() * scale_)), int(std::ceil(client.y() * scale_)));
    const QPoint inside = toScreen(QPointF(300, 300));
    const bool painted = pollUntil(
        [&] {
            // Sampled anew at each try; the last value stays in face_ as the colour of dead cells
            // and squares.
            face_ = x_.pixel(corner);
            // The limit on brightness also refuses pure blue, whose qGray is 255 * 5 / 32 = 39.
            return face_ == x_.pixel(inside) && qGray(face_) >= 64;
        },
        10000, 50);
    return painted ? QString() : QStringLiteral("the drawing surface is not painted yet");
}

void ProgramOnX::kill()
{
    // Does nothing before the first start or after the program has ended, so it may be called
    // repeatedly.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QPoint ProgramOnX::toScreen(QPoint origin, QPointF client) const
{
    // The origin is in screen pixels already, so only the client part is scaled; the result is cut
    // to whole pixels, 3 at scale 1.5 giving 4.
    return origin + QPoint(int(client.x() * scale_), int(client.y() * scale_));
}

QRect ProgramOnX::toScreen(QPoint origin, const QRect &client) const
{
    // At scale 2 a 3 pixel cell at client 6 becomes 6 pixels at 12, and the next begins at 18, so
    // neighbours join without overlap.
    return QRect(toScreen(origin, QPointF(client.topLeft())),
                 QSize(int(client.width() * scale_), int(client.height() * scale_)));
}

bool ProgramOnX::click(const char *layoutPoint, int button)
{
    return click(layout::point(layoutPoint), button);
}

bool ProgramOnX::clickCell(int x, int y, int button)
{
    // The middle is taken after scaling, from the part of the cell that the drawing's edge leaves
    // visible.
    const QRect cell = toScreen(layout::cell(x, y));
    return x_.click(cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2), button);
}

unsigned long ProgramOnX::waitForWindow(const QString &caption, int timeoutMs)
{
    return x_.waitForWindow(caption, timeoutMs);
}

// Every screen pixel of every cell: live cells blue, the open universe's frame
// red, everything else the button face; at scale 2 this also finds gaps or
// blur. The keyboard cursor's outline, where one is expected, is checked
// first, one pixel wide, yellow and black by turns; the cells' pixels under it
// are passed over.
QString ProgramOnX::universeMismatch(const QImage &screen, const UniverseShown &shown) const
{
    std::set<std::pair<int, int>> ring;
    const auto cursor = shown.cursor ? std::optional(layout::cell(shown.cursor->first, shown.cursor->second))
                                     : std::nullopt;
    // Has to run before the tally, since it fills the ring that the tally passes over.
    if (const QString wrong = ringMismatch(screen, origin_, scale_, cursor, &ring); !wrong.isEmpty())
        return wrong;
    PixelTally tally(screen, ring);
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y) {
            // Live comes first: a live cell on the frame of an open universe is expected blue, not
            // red.
            const QRgb expected = shown.live.count({x, y})          ? colour::Live
                                  : shown.open && isFrame(x, y) ? colour::Frame
                                                                : face_;
            tally.expect(toScreen(layout::cell(x, y)), expected, QStringLiteral("cell (%1, %2)").arg(x).arg(y));
        }
    return tally.result();
}

// The inside of every square, live blue and dead the button face; the zoom
// cursor's outline around its square, where one is expected; and, asked for,
// every border line between the squares, which must be one colour that is
// neither.
QString ProgramOnX::zoomMismatch(const QImage &screen, QPoint zoomOrigin, const ZoomShown &shown) const
{
    std::set<std::pair<int, int>> ring;
    const auto cursor = shown.cursor ? std::optional(layout::square(shown.cursor->first, shown.cursor->second))
                                     : std::nullopt;
    if (const QString wrong = ringMismatch(screen, zoomOrigin, scale_, cursor, &ring); !wrong.isEmpty())
        return wrong;
    const int pitch = layout::number("zoom.pitch"), side = layout::number("zoom.side");
    const QPoint squares = layout::point("zoom.squares");
    QRgb line = 0;
    if (shown.borderLines) {
        // Half a pitch down the left border of square (0, 0), away from the crossings. This one
        // sample becomes the colour expected of all the other lines.
        line = screen.pixel(toScreen(zoomOrigin, QPointF(squares + QPoint(0, pitch / 2)))) | 0xff000000;
        if (line == face_ || line == colour::Live)
            return QStringLiteral("no border line at the left of the squares (%1)").arg(colour::name(line));
    }
    PixelTally tally(screen, ring);
    auto expect = [&](const QRect &client, QRgb expected, const QString &what) {
        tally.expect(toScreen(zoomOrigin, client), expected, what);
    };
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const QRect square = layout::square(i, j);
            // Takes the border off each side: with a pitch of 10 the square is 11 pixels wide and
            // its inside 9.
            expect(square.adjusted(1, 1, -1, -1), shown.live.count({i, j}) ? colour::Live : face_,
                   QStringLiteral("square (%1, %2)").arg(i).arg(j));
            if (!shown.borderLines)
                continue;
            // Each square answers for its left and top line only, as the other two belong to its
            // neighbours. The length of pitch - 1 leaves out the crossings at both ends.
            expect(QRect(square.left(), square.top() + 1, 1, pitch - 1), line,
                   QStringLiteral("line left of square (%1, %2)").arg(i).arg(j));
            expect(QRect(square.left() + 1, square.top(), pitch - 1, 1), line,
                   QStringLiteral("line above square (%1, %2)").arg(i).arg(j));
        }
        if (!shown.borderLines)
            continue;
        // The last column and row have no neighbour to answer for their right and bottom lines, so
        // these are checked here, with i as the row for one and the column for the other.
        const QPoint last = squares + QPoint(pitch * side, pitch * side);
        expect(QRect(last.x(), squares.y() + pitch * i + 1, 1, pitch - 1), line,
               QStringLiteral("closing line right of row %1").arg(i));
        expect(QRect(squares.x() + pitch * i + 1, last.y(), pitch - 1, 1), line,
               QStringLiteral("closing line below column %1").arg(i));
    }
    return tally.result();
}

Cells ProgramOnX::shownCells(const QImage &screen) const
{
    Cells cells;
    if (screen.isNull())
        return cells;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (screen.pixel(toScreen(QPointF(layout::cellCentre(x, y)))) == colour::Live)
                cells.insert({x, y});
    return cells;
}

QString ProgramOnX::waitForCells(const QString &step, const Cells &cells)
{
    return waitForScreen(step, [&](const QImage &screen) {
        const Cells shown = shownCells(screen);
        if (shown == cells)
            return QString();
        QStringList list;
        for (auto [x, y] : shown)
            list << QStringLiteral("%1,%2").arg(x).arg(y);
        return QStringLiteral("the screen shows %1").arg(list.join(QLatin1Char(' ')));
    });
}

QList<unsigned long> ProgramOnX::messageBoxes()
{
    QList<unsigned long> boxes;
    // The boxes carry the program's name as well, so the main window is told apart by its id.
    for (const QString &window : x_.windowsNamed(QStringLiteral("Ondrel")))
        if (window.toULong() != main_)
            boxes.append(window.toULong());
    return boxes;
}

QString ProgramOnX::waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check,
                                  int timeoutMs)
{
    // Both live outside the polling function, so that after a timeout the message and the saved
    // picture come from the same last try.
    QString problem;
    QImage screen;
    const bool shown = pollUntil(
        [&] {
            screen = x_.screenshot();
            problem = screen.isNull() ? QStringLiteral("no screenshot could be taken") : check(screen);
            return problem.isEmpty();
        },
        timeoutMs);
    if (shown)
        return {};
    // Goes to the working directory: name "keyboard" and step "zoom-open" give
    // e2e-keyboard-zoom-open.png. A step name used twice overwrites the earlier picture.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("e2e-%1-%2.png").arg(name_, step));
    if (!screen.isNull())
        screen.save(path);
    return QStringLiteral("%1 (screen saved as %2)").arg(problem, path);
}

QString ProgramOnX::waitForUniverse(const QString &step, const UniverseShown &shown)
{
    return waitForScreen(step, [&](const QImage &s) { return universeMismatch(s, shown); });
}

QString ProgramOnX::waitForZoom(const QString &step, QPoint zoomOrigin, const ZoomShown &shown)
{
    return waitForScreen(step, [&](const QImage &s) { return zoomMismatch(s, zoomOrigin, shown); });
}

QString ProgramOnX::unchangedAfterAWhile(const QString &step, const UniverseShown &shown)
{
    // The picture is right already at this point, so looking at once would prove nothing; the
    // pause gives an unwanted change time to appear. The timeout of 0 then leaves no time for a
    // wrong picture to turn right.
    QThread::msleep(700);
    return waitForScreen(step, [&](const QImage &s) { return universeMismatch(s, shown); }, 0);
}

QString ProgramOnX::waitForCleanExit(const QString &after, int timeoutMs)
{
    if (!process_)
        return QStringLiteral("the program was not started");
    if (!process_->waitForFinished(timeoutMs))
        return QStringLiteral("the program is still running %1 s after %2").arg(timeoutMs / 1000).arg(after);
    // Tested before the exit code, which means something only after a normal exit.
    if (process_->exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the program crashed after %1").arg(after);
    if (process_->exitCode() != 0)
        return QStringLiteral("the program ended with status %1 after %2").arg(process_->exitCode()).arg(after);
    return {};
}
