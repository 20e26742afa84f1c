#pragma once

#include "XSession.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

// The colours the windows show, as the screen's pixels read them.
namespace colour {
constexpr QRgb Live = 0xff0000ff;  // blue: a live cell, a live square
constexpr QRgb Frame = 0xffff0000;  // red: the open universe's dead frame
constexpr QRgb CursorLight = 0xffffff00, CursorDark = 0xff000000;  // the keyboard cursor's outline, by turns
QString name(QRgb rgb);
}  // namespace colour

using Cell = std::pair<int, int>;  // (column, row) of the universe, or (i, j) of a zoom square
using Cells = std::set<Cell>;

// What the universe should show on the main window.
struct UniverseShown {
    Cells live;
    bool open = false;           // the open universe: its frame shown red
    std::optional<Cell> cursor;  // the keyboard cursor's outline, on this cell
};

// What the zoom window's squares should show.
struct ZoomShown {
    Cells live;
    std::optional<Cell> cursor;  // the zoom cursor's outline, on this square
    bool borderLines = false;    // the lines between the squares checked too: one colour, neither face nor live
};

// The squares of the zoom window opened on `centre` that the universe shows
// live; the open universe's red frame counts as live there.
Cells zoomSquaresOf(const UniverseShown &universe, Cell centre);

// How the program is started.
struct Launch {
    QString program;                  // the built program when empty
    QStringList arguments;
    QProcessEnvironment environment;  // the session's when empty
    qreal scale = 1;                  // QT_SCALE_FACTOR
    std::function<void()> childSetup; // runs in the child before the program
    bool readErrors = false;          // the program's error output kept for process() to read, not passed on
    // Without a window manager nothing gives a newly shown window the focus, as
    // a desktop would; the test does it unless it checks that the program takes it.
    bool focusMainWindow = true;
};

// The program on an X session, as its user meets it: started, its main window
// found, clicks on the points of the layout table, and what the screen shows
// compared with what it should show. Positions on the screen are the layout's
// times the scale, from the top-left corner of the window's client area.
class ProgramOnX {
public:
    // `name` is put into the names of the screenshots a failing step leaves.
    ProgramOnX(XSession &x, const QString &name);
    ~ProgramOnX();  // the program is killed if it still runs
    ProgramOnX(const ProgramOnX &) = delete;
    ProgramOnX &operator=(const ProgramOnX &) = delete;

    // ONDREL_E2E_PROGRAM: the program the build made.
    static QString builtProgram();

    // Starts the program and waits for its main window; empty, or what went wrong.
    QString start(const Launch &how = {});
    // Waits until the universe's picture is painted and learns the button face
    // from it; `probe` is a point of the picture (client pixels), its top-left by default.
    QString waitForPainted(std::optional<QPointF> probe = {});
    void kill();

    QProcess &process() { return *process_; }
    unsigned long mainWindow() const { return main_; }
    QPoint origin() const { return origin_; }
    qreal scale() const { return scale_; }
    QRgb face() const { return face_; }

    // Client pixels of the window whose client area starts at `origin`, on the screen.
    QPoint toScreen(QPoint origin, QPointF client) const;
    QRect toScreen(QPoint origin, const QRect &client) const;
    QPoint toScreen(QPointF client) const { return toScreen(origin_, client); }
    QRect toScreen(const QRect &client) const { return toScreen(origin_, client); }

    // A click on a point of the main window, or of the window at `origin`.
    bool click(QPoint client, int button = 1) { return x_.click(toScreen(client), button); }
    bool click(QPoint origin, QPoint client, int button) { return x_.click(toScreen(origin, client), button); }
    bool click(const char *layoutPoint, int button = 1);
    // At the middle of the cell's picture on the screen.
    bool clickCell(int x, int y, int button = 1);

    // A secondary window of the program, and the top-left of its client area.
    unsigned long waitForWindow(const QString &caption, int timeoutMs = 5000);
    QPoint originOf(unsigned long window) { return x_.geometry(window).topLeft(); }

    // Empty when the screen shows what it should, else the first pixel that
    // does not and how many do not.
    QString universeMismatch(const QImage &screen, const UniverseShown &shown) const;
    QString zoomMismatch(const QImage &screen, QPoint zoomOrigin, const ZoomShown &shown) const;
    // The live cells the screen shows, read from the middle of each cell's picture.
    Cells shownCells(const QImage &screen) const;
    // Waits until the middles of the cells' pictures show exactly these cells
    // live, whatever else is drawn over the universe (a selection's outline,
    // say); empty, or the cells the screen shows at the end.
    QString waitForCells(const QString &step, const Cells &cells);

    // The program's other visible windows titled Ondrel than its main window: its message boxes.
    QList<unsigned long> messageBoxes();

    // Reads the screen until `check` finds nothing wrong, for up to `timeoutMs`;
    // empty, or the last problem, with the last screen saved in the working folder.
    QString waitForScreen(const QString &step, const std::function<QString(const QImage &)> &check,
                          int timeoutMs = 10000);
    QString waitForUniverse(const QString &step, const UniverseShown &shown);
    QString waitForZoom(const QString &step, QPoint zoomOrigin, const ZoomShown &shown);
    // For input that must change nothing: gives the program time to react, then looks once.
    QString unchangedAfterAWhile(const QString &step, const UniverseShown &shown);

    // Empty when the program ends within the time with status 0, else what it did.
    QString waitForCleanExit(const QString &after, int timeoutMs = 10000);

private:
    XSession &x_;
    QString name_;
    std::unique_ptr<QProcess> process_;
    unsigned long main_ = 0;
    QPoint origin_;
    qreal scale_ = 1;
    QRgb face_ = 0;  // the button face: dead cells and squares
};
