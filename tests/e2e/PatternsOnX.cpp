// Patterns that come from the desktop, on a real X server: a file named on the
// command line, a pattern pasted from the X clipboard with Ctrl+V and one copied
// to it with Ctrl+C, as xclip (another program) reads and writes it. Every check
// reads the screen's pixels or the clipboard.

#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <set>
#include <utility>

namespace {

using Cells = std::set<std::pair<int, int>>;
constexpr QRgb Blue = 0xff0000ff;
constexpr int Border = 2, Pitch = 3, Side = 181;

}  // namespace

// The slots run in the order declared and share one running program: the copy test expects the
// cells that the paste test left on the universe.
class PatternsOnX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theCommandLinesFileIsLoaded();
    void ctrlVPastesFromTheDesktopClipboard();
    void ctrlCCopiesRleForOtherPrograms();
    void cleanupTestCase();

private:
    // The live cells the screen shows, read from the middle pixel of each cell.
    Cells shownCells();
    // Polls until the screen shows exactly these cells, extra ones counting as a mismatch too.
    // Empty means success, otherwise the text lists the cells last seen.
    QString waitForCells(const Cells &cells);
    bool setClipboard(const QByteArray &text);

    // Declared before program_, so it is destroyed after it and the X session outlasts the process
    // object.
    XSession x_;
    QTemporaryDir dir_;
    // Stays null when initTestCase stops before the launch, which is why cleanupTestCase tests it.
    std::unique_ptr<QProcess> program_;
    unsigned long main_ = 0;
    QPoint origin_;
};

void PatternsOnX::initTestCase()
{
    // A skip here skips all the tests of the class, since the clipboard ones cannot work without
    // xclip.
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("xclip is not installed (scripts/setup installs it)");
    const QByteArray program = qgetenv("ONDREL_E2E_PROGRAM");
    QVERIFY2(!program.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QVERIFY(dir_.isValid());
    QFile glider(dir_.filePath(QStringLiteral("glider.rle")));
    QVERIFY(glider.open(QIODevice::WriteOnly));
    glider.write("#N Glider\n#O Richard K. Guy\nx = 3, y = 3, rule = B3/S23\nbob$2bo$3o!\n");
    // Closing flushes the pattern to disk before the program is started on it.
    glider.close();

    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    program_ = x_.launch(QString::fromLocal8Bit(program), x_.environment(), {glider.fileName()});
    QVERIFY2(program_->waitForStarted(5000), qPrintable(program_->errorString()));
    // The title names the file the program started with.
    main_ = x_.waitForWindow(QStringLiteral("Ondrel \u2013 glider.rle"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    QVERIFY(x_.focus(main_));
    // Read once: all later pixel reads take the window to be still at this place.
    origin_ = x_.geometry(main_).topLeft();
}

Cells PatternsOnX::shownCells()
{
    const QImage screen = x_.screenshot();
    Cells cells;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (screen.pixel(origin_ + QPoint(Border + Pitch * x + 1, Border + Pitch * y + 1)) == Blue)
                cells.insert({x, y});
    return cells;
}

QString PatternsOnX::waitForCells(const Cells &cells)
{
    QDeadlineTimer deadline(10000);
    Cells shown;
    // The screen is read at least once, and a match ends the wait at once.
    do {
        shown = shownCells();
        if (shown == cells)
            return QString();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    QStringList list;
    for (auto [x, y] : shown)
        list << QStringLiteral("%1,%2").arg(x).arg(y);
    return QStringLiteral("the screen shows %1").arg(list.join(' '));
}

bool PatternsOnX::setClipboard(const QByteArray &text)
{
    const QString file = dir_.filePath(QStringLiteral("clipboard.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    // xclip opens the file by name, so the text must be flushed out of the QFile first.
    out.close();
    return x_.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                             QStringLiteral("-i"), file});
}

void PatternsOnX::theCommandLinesFileIsLoaded()
{
    // Centred: the 3 x 3 box's top-left at (90 - 1, 90 - 1).
    const QString shown = waitForCells({{90, 89}, {91, 90}, {89, 91}, {90, 91}, {91, 91}});
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void PatternsOnX::ctrlVPastesFromTheDesktopClipboard()
{
    // Pos counts from the middle cell (90, 90): -2,10 puts the first cell at (90 - 2, 90 + 10) =
    // (88, 100), and 5o runs on to column 92. The glider loaded earlier must be gone, as the
    // expected set holds the five cells alone.
    QVERIFY(setClipboard("#CXRLE Pos=-2,10\nx = 5, y = 1, rule = B3/S23\n5o!\n"));
    QVERIFY(x_.focus(main_));
    QVERIFY(x_.key(QStringLiteral("ctrl+v")));
    const QString shown = waitForCells({{88, 100}, {89, 100}, {90, 100}, {91, 100}, {92, 100}});
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void PatternsOnX::ctrlCCopiesRleForOtherPrograms()
{
    // A known text in the clipboard lets the loop below tell the program's copy from what was
    // there before.
    QVERIFY(setClipboard("nothing yet"));
    QVERIFY(x_.focus(main_));
    QVERIFY(x_.key(QStringLiteral("ctrl+c")));
    QString copied;
    QDeadlineTimer deadline(10000);
    // The copy arrives some time after the key, so the clipboard is read until it changes; after
    // 10 s the comparison fails and shows the old text.
    do {
        QThread::msleep(100);
        QVERIFY(x_.run(QStringLiteral("xclip"),
                       {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, &copied));
    } while (copied == QLatin1String("nothing yet") && !deadline.hasExpired());
    QCOMPARE(copied, QStringLiteral("#CXRLE Pos=-2,10\nx = 5, y = 1, rule = B3/S23\n5o!\n"));
}

void PatternsOnX::cleanupTestCase()
{
    if (program_) {
        program_->kill();
        program_->waitForFinished(5000);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PatternsOnX test;
    return XSession::execTest(test, argc, argv);
}

#include "PatternsOnX.moc"
