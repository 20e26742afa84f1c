// Building with patterns on a real X server, with xdotool's key and pointer
// events and xclip as the other program: a glider from the desktop clipboard
// pasted with Ctrl+Shift+V where the pointer is, across the seams of the
// cyclic universe, turned, undone, and pasted in Xor on itself; then a
// selection dragged with the mouse, cleared, and filled at random. Every check
// reads the screen's pixels.

#include "Layout.h"
#include "ProgramOnX.h"
#include "XSession.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <utility>

namespace {

constexpr int Side = 181;

Cells glider(int left, int top)
{
    Cells cells;
    for (auto [i, j] : {std::pair{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}})
        cells.insert({(left + i) % Side, (top + j) % Side});
    return cells;
}

}  // namespace

class BuildingOnX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gliderPastedAtThePointerWrapsTurnsAndUndoes();
    void selectionDraggedClearedAndFilled();

private:
    QPoint cellOnScreen(int x, int y) const { return program_.toScreen(QPointF(layout::cellCentre(x, y))); }
    bool pointAt(int x, int y);
    bool xdotool(const QStringList &args) { return x_.run(QStringLiteral("xdotool"), args); }

    XSession x_;
    ProgramOnX program_{x_, QStringLiteral("building")};
    QTemporaryDir dir_;
};

void BuildingOnX::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("xclip is not installed (scripts/setup installs it)");
    QVERIFY(dir_.isValid());
    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    const QString started = program_.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY(program_.click("main.config"));

    const QString file = dir_.filePath(QStringLiteral("glider.rle"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
    out.close();
    QVERIFY(x_.run(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), file}));
}

bool BuildingOnX::pointAt(int x, int y)
{
    const QPoint p = cellOnScreen(x, y);
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void BuildingOnX::gliderPastedAtThePointerWrapsTurnsAndUndoes()
{
    // Across the corner of the cyclic universe, the pointer moved there after the preview began.
    QVERIFY(pointAt(60, 60));
    QVERIFY(x_.key(QStringLiteral("ctrl+shift+v")));
    QVERIFY(pointAt(179, 179));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QString shown = program_.waitForCells(QStringLiteral("pasted-across-the-corner"), glider(179, 179));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY(x_.key(QStringLiteral("ctrl+z")));
    shown = program_.waitForCells(QStringLiteral("undone"), {});
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // Turned clockwise with the key typed as ">" (Shift and the period key).
    QVERIFY(pointAt(10, 20));
    QVERIFY(x_.key(QStringLiteral("ctrl+shift+v")));
    QVERIFY(x_.key(QStringLiteral("greater")));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    const Cells turned{{12, 21}, {11, 22}, {10, 20}, {10, 21}, {10, 22}};
    shown = program_.waitForCells(QStringLiteral("turned"), turned);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // A glider, then the same in Xor mode (M twice) on it: every paste starts
    // from the clipboard's pattern as it is, unturned.
    QVERIFY(pointAt(40, 40));
    QVERIFY(x_.key(QStringLiteral("ctrl+shift+v")));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    Cells both = turned;
    both.merge(glider(40, 40));
    shown = program_.waitForCells(QStringLiteral("glider-beside"), both);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY(x_.key(QStringLiteral("ctrl+shift+v")));
    for (int press = 0; press < 2; ++press)
        QVERIFY(x_.key(QStringLiteral("m")));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    shown = program_.waitForCells(QStringLiteral("xor-on-itself"), turned);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void BuildingOnX::selectionDraggedClearedAndFilled()
{
    // S, a drag over the turned glider's box and one cell more, S again, Delete.
    QVERIFY(x_.key(QStringLiteral("s")));
    const QPoint from = cellOnScreen(9, 19), to = cellOnScreen(13, 23);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                     QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY(x_.key(QStringLiteral("s")));
    QVERIFY(x_.key(QStringLiteral("Delete")));
    QString shown = program_.waitForCells(QStringLiteral("cleared"), {});
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // The outline on the selection's border pixels: the top-left cell's
    // corner pixel is black, its centre shows the cell.
    QThread::msleep(300);
    QImage screen = x_.screenshot();
    QCOMPARE(screen.pixel(cellOnScreen(9, 19) - QPoint(1, 1)), qRgb(0, 0, 0));
    QVERIFY(screen.pixel(cellOnScreen(9, 19)) != qRgb(0, 0, 0));

    // Ctrl+5 fills the 5 x 5 selection and nothing else.
    QVERIFY(x_.key(QStringLiteral("ctrl+5")));
    Cells filled;
    QVERIFY(pollUntil([&] { return !(filled = program_.shownCells(x_.screenshot())).empty(); }, 10000));
    for (auto [x, y] : filled)
        QVERIFY2(x >= 9 && x <= 13 && y >= 19 && y <= 23, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BuildingOnX test;
    return XSession::execTest(test, argc, argv);
}

#include "BuildingOnX.moc"
