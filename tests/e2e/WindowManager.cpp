// The program under a window manager, as on a desktop: openbox manages the
// windows on a private Xvfb screen of 1280 x 1024, xdotool gives real input,
// and the checks read what the window manager made of the windows (frames,
// stacking, the active window) and the screen's pixels.

#include "XCloseRequest.h"
#include "XSession.h"
#include "XWindowInfo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <algorithm>

namespace {

constexpr std::uint32_t Blue = 0x0000ff;
const QSize Screen(1280, 1024);
const QPoint ConfigButton(96 + 20, 584 + 12), LoadButton(48 + 20, 584 + 12), SaveButton(48 + 20, 552 + 12);
// A point of the main window that none of the secondary windows covers.
const QPoint UncoveredPoint(520, 30);

// The Motif hints: flags, then the functions and the decorations asked for.
constexpr long HasFunctions = 1, HasDecorations = 2;
constexpr long ResizeFunction = 2, MinimizeFunction = 8, MaximizeFunction = 16, CloseFunction = 32;
constexpr long TitleDecoration = 8, MenuDecoration = 16, MinimizeDecoration = 32, MaximizeDecoration = 64;

// The centre of cell (x, y) in the main window's client area.
QPoint cellCentre(int x, int y)
{
    return QPoint(2 + 3 * x + 1, 2 + 3 * y + 1);
}

// The centre of zoom square (i, j) in the zoom window's client area.
QPoint squareCentre(int i, int j)
{
    return QPoint(2 + 12 * i + 6, 2 + 12 * j + 6);
}

bool contains(const std::vector<std::string> &names, const char *name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

class WindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondaryWindowsStandOverTheMainWindow_data();
    void secondaryWindowsStandOverTheMainWindow();
    void zoomLandsOnTheMainWindowAtEveryOpening();
    void noControlBoxIsAskedFor_data();
    void noControlBoxIsAskedFor();
    void closeRequestIsRefusedWhileASecondaryWindowIsShown_data();
    void closeRequestIsRefusedWhileASecondaryWindowIsShown();
    void aWindowLargerThanTheScreenKeepsItsTitleBarOnIt();

private:
    void launch(qreal scale = 1);
    // Opens a secondary window by its command, after Config; its X window.
    unsigned long open(const QString &caption);
    bool clickMain(QPoint client, int button = 1) { return x_.click(origin_ + client, button); }
    QRect frameRect(unsigned long window) { return x_.geometry(window).marginsAdded(x_.frame(window)); }
    int stackingIndex(unsigned long window) const;
    std::uint32_t pixel(QPoint screen) const;
    bool waitForPixel(QPoint screen, std::uint32_t expected) const;
    bool waitForActive(unsigned long window) const;

    XSession x_;
    QString program_;
    std::unique_ptr<QProcess> ondrel_;
    unsigned long main_ = 0;
    QPoint origin_;
};

void WindowManager::initTestCase()
{
    program_ = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
    QVERIFY2(!program_.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QString error;
    QVERIFY2(x_.start(Screen, &error), qPrintable(error));
    QVERIFY2(x_.startWindowManager(&error), qPrintable(error));
}

void WindowManager::cleanup()
{
    if (ondrel_ && ondrel_->state() != QProcess::NotRunning) {
        ondrel_->kill();
        ondrel_->waitForFinished(5000);
    }
    ondrel_.reset();
    main_ = 0;
}

void WindowManager::launch(qreal scale)
{
    QProcessEnvironment env = x_.environment();
    if (scale != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    ondrel_ = x_.launch(program_, env);
    QVERIFY2(ondrel_->waitForStarted(5000), qPrintable(ondrel_->errorString()));
    main_ = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    QVERIFY(x_.focus(main_));
    origin_ = x_.geometry(main_).topLeft();
}

unsigned long WindowManager::open(const QString &caption)
{
    if (!clickMain(ConfigButton))
        return 0;
    if (caption == QLatin1String("Espansione"))
        clickMain(cellCentre(90, 90), 3);
    else
        clickMain(caption == QLatin1String("Load") ? LoadButton : SaveButton);
    return x_.waitForWindow(caption, 5000);
}

void WindowManager::secondaryWindowsStandOverTheMainWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("zoom") << "Espansione";
    QTest::newRow("load") << "Load";
    QTest::newRow("save") << "Salva";
}

// Transient for the main window, so the window manager puts a dialog over
// it and keeps every secondary window above it, even when the user clicks the
// disabled main window.
void WindowManager::secondaryWindowsStandOverTheMainWindow()
{
    QFETCH(QString, caption);
    launch();
    const unsigned long secondary = open(caption);
    QVERIFY2(secondary, "the window did not open");
    QCOMPARE(transientFor(qPrintable(x_.display()), secondary), main_);

    const QRect mainFrame = frameRect(main_);
    const QRect frame = frameRect(secondary);
    QVERIFY2(mainFrame.contains(frame.center()),
             qPrintable(QStringLiteral("the window's frame (%1, %2, %3 x %4) is not over the main window's")
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY(!frame.contains(origin_ + UncoveredPoint));
    QVERIFY2(stackingIndex(secondary) > stackingIndex(main_), "the window is below the main window");

    const QPoint inside = x_.geometry(secondary).center();
    const std::uint32_t shown = pixel(inside);
    QVERIFY(clickMain(UncoveredPoint));
    QThread::msleep(500);
    QVERIFY2(stackingIndex(secondary) > stackingIndex(main_), "a click on the main window raised it over the window");
    QCOMPARE(pixel(inside), shown);
}

void WindowManager::zoomLandsOnTheMainWindowAtEveryOpening()
{
    launch();
    QVERIFY(clickMain(ConfigButton));
    for (int opening = 1; opening <= 2; ++opening) {
        QVERIFY(clickMain(cellCentre(90, 90), 3));
        const unsigned long zoom = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
        QVERIFY2(zoom, "the zoom window did not open");
        QVERIFY2(x_.geometry(zoom).topLeft() == origin_,
                 qPrintable(QStringLiteral("opening %1: the zoom window's client area is at (%2, %3), the main "
                                           "window's at (%4, %5)")
                                .arg(opening).arg(x_.geometry(zoom).x()).arg(x_.geometry(zoom).y())
                                .arg(origin_.x()).arg(origin_.y())));
        QVERIFY(x_.focus(zoom));
        QVERIFY(x_.key(QStringLiteral("Escape")));
        QVERIFY2(x_.waitUntilGone(zoom, QStringLiteral("Espansione"), 5000), "Escape left the zoom window open");
        QVERIFY(x_.focus(main_));
    }
}

void WindowManager::noControlBoxIsAskedFor_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("main") << "Ondrel" << false;
    QTest::newRow("zoom") << "Espansione" << true;
    QTest::newRow("load") << "Load" << false;
    QTest::newRow("save") << "Salva" << false;
}

// What each window asks of the window manager: a caption and a border, no
// window menu, no minimise, maximise or close button, and a resizable frame
// for the zoom window only. Of this openbox follows the resizing; its buttons
// it draws whatever a window asks for.
void WindowManager::noControlBoxIsAskedFor()
{
    QFETCH(QString, caption);
    QFETCH(bool, resizable);
    launch();
    const unsigned long window = caption == QLatin1String("Ondrel") ? main_ : open(caption);
    QVERIFY2(window, "the window did not open");

    const std::vector<long> hints = longProperty(qPrintable(x_.display()), window, "_MOTIF_WM_HINTS");
    QCOMPARE(hints.size(), std::size_t(5));
    QCOMPARE(hints[0] & (HasFunctions | HasDecorations), HasFunctions | HasDecorations);
    QCOMPARE(hints[1] & (MinimizeFunction | MaximizeFunction | CloseFunction), 0L);
    QCOMPARE(bool(hints[1] & ResizeFunction), resizable);
    QCOMPARE(hints[2] & (MenuDecoration | MinimizeDecoration | MaximizeDecoration), 0L);
    QVERIFY(hints[2] & TitleDecoration);

    const std::vector<std::string> allowed =
        atomNames(qPrintable(x_.display()), window, "_NET_WM_ALLOWED_ACTIONS");
    QCOMPARE(contains(allowed, "_NET_WM_ACTION_RESIZE"), resizable);
    if (!resizable)
        QVERIFY(!contains(allowed, "_NET_WM_ACTION_MAXIMIZE_VERT"));
}

void WindowManager::closeRequestIsRefusedWhileASecondaryWindowIsShown_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("zoom") << "Espansione";
    QTest::newRow("load") << "Load";
    QTest::newRow("save") << "Salva";
}

// The main window is disabled while a secondary window is shown, so a close
// request on it is refused: the program goes on, and the secondary window
// comes to the front with its edits.
void WindowManager::closeRequestIsRefusedWhileASecondaryWindowIsShown()
{
    QFETCH(QString, caption);
    launch();
    const unsigned long secondary = open(caption);
    QVERIFY2(secondary, "the window did not open");
    const QPoint secondaryOrigin = x_.geometry(secondary).topLeft();
    const QString name = QStringLiteral("wmtest-%1").arg(QCoreApplication::applicationPid());
    const QString saved = QDir(QFileInfo(program_).absolutePath()).filePath(name + QStringLiteral(".lif"));
    QFile::remove(saved);

    // An edit: a square of the zoom window, a name typed into the save dialog.
    QVERIFY(x_.focus(secondary));
    if (caption == QLatin1String("Espansione")) {
        QVERIFY(x_.click(secondaryOrigin + squareCentre(3, 4), 1));
        QVERIFY2(waitForPixel(secondaryOrigin + squareCentre(3, 4), Blue), "the square was not toggled");
    } else if (caption == QLatin1String("Salva")) {
        QVERIFY(x_.run(QStringLiteral("xdotool"), {QStringLiteral("type"), name}));
    }

    // The user turns to the main window and asks the window manager to close it.
    QVERIFY(clickMain(UncoveredPoint));
    QVERIFY(sendCloseRequest(qPrintable(x_.display()), main_));
    QVERIFY2(!ondrel_->waitForFinished(1000), "the program ended");
    QVERIFY2(x_.findWindow(caption) == secondary, "the window is no longer shown");
    QVERIFY2(waitForActive(secondary), "the window was not activated");
    QVERIFY2(stackingIndex(secondary) > stackingIndex(main_), "the window is below the main window");

    // The edit is still there: OK writes it.
    if (caption == QLatin1String("Espansione")) {
        QVERIFY(pixel(secondaryOrigin + squareCentre(3, 4)) == Blue);
        QVERIFY(x_.click(secondaryOrigin + QPoint(264 + 20, 392 + 16), 1));
        QVERIFY2(waitForPixel(origin_ + cellCentre(90 - 12 + 3, 90 - 12 + 4), Blue),
                 "OK did not write the edited square back");
    } else if (caption == QLatin1String("Salva")) {
        QVERIFY(x_.click(secondaryOrigin + QPoint(264 + 20, 128 + 16), 1));
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(saved) && !deadline.hasExpired())
            QThread::msleep(50);
        const bool written = QFile::exists(saved);
        QFile::remove(saved);
        QVERIFY2(written, "OK did not save under the name typed before the close request");
    }
}

// At scale 2 the main window (1094 x 1226 screen pixels) is taller than the
// screen; centring it would put its title bar, by which it is moved, above the
// screen's top edge.
void WindowManager::aWindowLargerThanTheScreenKeepsItsTitleBarOnIt()
{
    launch(2);
    const QRect frame = frameRect(main_);
    QVERIFY2(frame.top() >= 0 && frame.left() >= 0,
             qPrintable(QStringLiteral("the window's frame starts at (%1, %2)").arg(frame.x()).arg(frame.y())));
    QVERIFY2(x_.frame(main_).top() > 0, "openbox drew no title bar");
}

int WindowManager::stackingIndex(unsigned long window) const
{
    const std::vector<long> order = stackingOrder(qPrintable(x_.display()));
    const auto found = std::find(order.begin(), order.end(), long(window));
    return found == order.end() ? -1 : int(found - order.begin());
}

std::uint32_t WindowManager::pixel(QPoint screen) const
{
    const std::vector<std::uint32_t> one = screenPixels(qPrintable(x_.display()), {screen.x(), screen.y(), 1, 1});
    return one.empty() ? 0xffffffffu : one.front();
}

bool WindowManager::waitForPixel(QPoint screen, std::uint32_t expected) const
{
    QDeadlineTimer deadline(5000);
    do {
        if (pixel(screen) == expected)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

bool WindowManager::waitForActive(unsigned long window) const
{
    QDeadlineTimer deadline(5000);
    do {
        if (activeWindow(qPrintable(x_.display())) == window)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    WindowManager test;
    return XSession::execTest(test, argc, argv, {QStringLiteral("openbox")});
}

#include "WindowManager.moc"
