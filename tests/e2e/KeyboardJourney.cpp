// One session of a user without a mouse, on a real X server with no window
// manager: every input is an X key event from xdotool, and no mouse event
// reaches the program at all. Config, a glider drawn with the keyboard cursor,
// Step, the zoom window opened on a cell, a square toggled and the square
// shifted with Ctrl+arrow, OK, Save under a typed name, Clear, Load it back,
// Exit. Each window must take the keyboard focus by itself when it opens and
// give it back when it closes: the test never sets it. The zoom window and the
// dialogs are opened a second and a third time after being left with the focus
// on another control: each gives the keyboard to its first control again. Every check reads the
// screen's pixels, and at the end the saved file's bytes.
//
// ONDREL_E2E_PROGRAM names the program; the file is saved in its folder.

#include "Layout.h"
#include "ProgramOnX.h"
#include "XSession.h"
#include "engine/ReferenceRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

constexpr int Side = 181;
constexpr int ZoomCentre = 12;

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
    void zoomWindowGivesTheSquaresTheKeyboardAtEveryOpening();
    void savedUnderATypedName();
    void clearedAndLoadedBack();
    void dialogsGiveTheirControlTheKeyboardAtEveryOpening();
    void exitEndsTheProgram();
    void cleanupTestCase();

private:
    QString waitForUniverse(const QString &step)
    {
        UniverseShown shown{live_, false, std::nullopt};
        if (cursorShown_)
            shown.cursor = cursor_;
        return ondrel_.waitForUniverse(step, shown);
    }
    QString waitForZoom(const QString &step)
    {
        return ondrel_.waitForZoom(step, zoomOrigin_, {zoomLive_, zoomCursor_, false});
    }
    // Moves the universe's cursor with the arrow keys.
    // Ctrl+O, then by the keyboard alone: the folder list has the focus, Tab
    // goes on to the files, typing the saved file's name chooses it, Return loads.
    void loadTypedName();
    bool moveCursor(Cell to);

    XSession x_;
    ProgramOnX ondrel_{x_, QStringLiteral("keyboard")};
    QString savedPath_;
    QString name_;
    unsigned long zoom_ = 0;
    QPoint zoomOrigin_;

    Cells live_;                 // what the universe shows
    bool cursorShown_ = false;   // the universe's cursor outline, on cursor_
    Cell cursor_{90, 90};
    Cell zoomCentre_;
    Cells zoomLive_;             // live squares (i, j)
    Cell zoomCursor_{ZoomCentre, ZoomCentre};
};

void KeyboardJourney::initTestCase()
{
    const QString program = ProgramOnX::builtProgram();
    QVERIFY2(!program.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    name_ = QStringLiteral("keyboard-journey-%1").arg(QCoreApplication::applicationPid());
    savedPath_ = QDir(QFileInfo(program).absolutePath()).filePath(name_ + QStringLiteral(".lif"));
    QFile::remove(savedPath_);

    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    Launch how;
    how.focusMainWindow = false;  // the program must take it by itself
    error = ondrel_.start(how);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = ondrel_.waitForPainted();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void KeyboardJourney::mainWindowHasTheKeyboardAtStart()
{
    QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not take the keyboard focus at start");
}

// At start the focus is on the first command that can be used, "Save"; Tab
// passes over the disabled ones to "Config". After it, Tab goes on through
// "Step" and the checked option round to the universe, which shows its cursor
// on (90, 90).
void KeyboardJourney::configThenTabReachesTheUniverse()
{
    QVERIFY(x_.keys(QStringLiteral("Tab Tab Tab space")));
    QVERIFY(x_.keys(QStringLiteral("Tab Tab Tab")));
    cursorShown_ = true;
    const QString shown = waitForUniverse(QStringLiteral("cursor"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::gliderDrawnWithTheCursor()
{
    QVERIFY(x_.keys(QStringLiteral("Right space Right Down space Down space Left space Left space")));
    live_ = {{91, 90}, {92, 91}, {90, 92}, {91, 92}, {92, 92}};
    cursor_ = {90, 92};
    const QString shown = waitForUniverse(QStringLiteral("glider"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::stepShowsTheNextGeneration()
{
    QVERIFY(x_.keys(QStringLiteral("F6")));
    live_ = reference::nextGeneration(live_, Side);
    const QString shown = waitForUniverse(QStringLiteral("step"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::returnOpensTheZoomWindowOnTheCursor()
{
    QVERIFY(moveCursor({91, 92}));
    QVERIFY(x_.keys(QStringLiteral("Return")));
    zoom_ = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
    QVERIFY2(zoom_, "no window named Espansione appeared");
    QVERIFY2(x_.waitForFocus(zoom_), "the zoom window did not take the keyboard focus");
    zoomOrigin_ = ondrel_.originOf(zoom_);
    zoomCentre_ = cursor_;
    cursorShown_ = false;  // the universe lost the focus
    zoomLive_ = zoomSquaresOf({live_}, zoomCentre_);
    const QString shown = waitForZoom(QStringLiteral("zoom-open"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::squareToggledAndShiftedWithTheKeyboard()
{
    QVERIFY(x_.keys(QStringLiteral("Right Right Right Right space")));
    zoomCursor_ = {16, 12};
    zoomLive_.insert({16, 12});
    QString shown = waitForZoom(QStringLiteral("zoom-toggle"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QVERIFY(x_.keys(QStringLiteral("ctrl+Down")));
    Cells shifted;
    for (const auto &[i, j] : zoomLive_)
        if (j + 1 < layout::number("zoom.side"))
            shifted.insert({i, j + 1});
    zoomLive_ = shifted;
    shown = waitForZoom(QStringLiteral("zoom-shift"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void KeyboardJourney::okWritesTheSquareBackAndTheMainWindowHasTheKeyboard()
{
    QVERIFY(x_.keys(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "the zoom window stayed open after Return");
    QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not get the keyboard focus back");
    live_.clear();
    for (const auto &[i, j] : zoomLive_)
        live_.insert({zoomCentre_.first + i - ZoomCentre, zoomCentre_.second + j - ZoomCentre});
    cursorShown_ = true;  // back on the universe, where it was
    const QString shown = waitForUniverse(QStringLiteral("zoom-ok"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// The second and third openings, each left with the focus on another control
// and the cursor off the middle: the next one starts again on the middle square.
void KeyboardJourney::zoomWindowGivesTheSquaresTheKeyboardAtEveryOpening()
{
    for (int opening = 2; opening <= 3; ++opening) {
        const QString step = QStringLiteral("zoom-opening-%1").arg(opening);
        QVERIFY(x_.keys(QStringLiteral("Return")));
        zoom_ = x_.waitForWindow(QStringLiteral("Espansione"), 5000);
        QVERIFY2(zoom_, "no window named Espansione appeared");
        QVERIFY2(x_.waitForFocus(zoom_), "the zoom window did not take the keyboard focus");
        zoomOrigin_ = x_.geometry(zoom_).topLeft();
        zoomCentre_ = cursor_;
        zoomCursor_ = {ZoomCentre, ZoomCentre};
        zoomLive_.clear();
        for (const auto &[x, y] : live_)
            zoomLive_.insert({x - zoomCentre_.first + ZoomCentre, y - zoomCentre_.second + ZoomCentre});
        QString shown = waitForZoom(step);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));

        // Space toggles the middle square, so the squares have the keyboard.
        QVERIFY(x_.keys(QStringLiteral("space")));
        const std::pair<int, int> middle{ZoomCentre, ZoomCentre};
        if (!zoomLive_.erase(middle))
            zoomLive_.insert(middle);
        shown = waitForZoom(step + QStringLiteral("-toggle"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));

        // Left elsewhere: the cursor two squares on, the focus on the next control; Esc drops the edit.
        QVERIFY(x_.keys(QStringLiteral("Right Right Tab Escape")));
        QVERIFY2(x_.waitUntilGone(zoom_, QStringLiteral("Espansione"), 5000), "Esc left the zoom window open");
        QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not get the keyboard focus back");
        shown = waitForUniverse(step + QStringLiteral("-closed"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }
}

void KeyboardJourney::savedUnderATypedName()
{
    QVERIFY(x_.keys(QStringLiteral("ctrl+s")));
    const unsigned long dialog = x_.waitForWindow(QStringLiteral("Salva"), 5000);
    QVERIFY2(dialog, "no window named Salva appeared");
    QVERIFY2(x_.waitForFocus(dialog), "the save dialog did not take the keyboard focus");
    QVERIFY(x_.type(name_));
    QVERIFY(x_.keys(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(dialog, QStringLiteral("Salva"), 5000), "the save dialog stayed open after Return");
    QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not get the keyboard focus back");
    QTRY_VERIFY2(QFile::exists(savedPath_), qPrintable(savedPath_));
}

void KeyboardJourney::clearedAndLoadedBack()
{
    // Clear takes the universe back to before Config: no drawing, so no cursor.
    const Cells saved = live_;
    QVERIFY(x_.keys(QStringLiteral("ctrl+l")));
    live_.clear();
    cursorShown_ = false;
    QString shown = waitForUniverse(QStringLiteral("clear"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    loadTypedName();
    if (QTest::currentTestFailed())
        return;
    live_ = saved;
    shown = waitForUniverse(QStringLiteral("load"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// Each dialog is left with the focus on another control than its first; at
// the next opening the name typed goes to Salva's name field, and in the Load
// dialog Tab from the folder list reaches the files.
void KeyboardJourney::dialogsGiveTheirControlTheKeyboardAtEveryOpening()
{
    const Cells saved = live_;
    QFile first(savedPath_);
    QVERIFY2(first.open(QIODevice::ReadOnly), qPrintable(savedPath_));
    const QByteArray firstSave = first.readAll();  // the same cells saved again give the same bytes
    for (int opening = 2; opening <= 3; ++opening) {
        const QString step = QStringLiteral("dialogs-opening-%1").arg(opening);
        QVERIFY(x_.keys(QStringLiteral("ctrl+l")));
        live_.clear();
        QString shown = waitForUniverse(step + QStringLiteral("-clear"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        loadTypedName();
        if (QTest::currentTestFailed())
            return;
        live_ = saved;
        shown = waitForUniverse(step + QStringLiteral("-load"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));

        const QString name = QStringLiteral("%1-%2").arg(name_).arg(opening);
        const QString path = QFileInfo(savedPath_).dir().filePath(name + QStringLiteral(".lif"));
        QFile::remove(path);
        QVERIFY(x_.keys(QStringLiteral("ctrl+s")));
        const unsigned long dialog = x_.waitForWindow(QStringLiteral("Salva"), 5000);
        QVERIFY2(dialog, "no window named Salva appeared");
        QVERIFY2(x_.waitForFocus(dialog), "the save dialog did not take the keyboard focus");
        // The field keeps the name last saved under: Ctrl+A selects it, and the new name replaces it.
        QVERIFY(x_.keys(QStringLiteral("ctrl+a")));
        QVERIFY(x_.type(name));
        // Return from the drive list, so that the name field is not the last to have had the focus.
        QVERIFY(x_.keys(QStringLiteral("Tab Return")));
        QVERIFY2(x_.waitUntilGone(dialog, QStringLiteral("Salva"), 5000), "the save dialog stayed open after Return");
        QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not get the keyboard focus back");
        QTRY_VERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" was not written")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), firstSave);
        file.close();
        QFile::remove(path);
    }
}

// The file holds the cells in the pattern format: by column, then row, each
// "x,y" and CR LF.
void KeyboardJourney::exitEndsTheProgram()
{
    QVERIFY(x_.keys(QStringLiteral("ctrl+q")));
    const QString ended = ondrel_.waitForCleanExit(QStringLiteral("Ctrl+Q"));
    QVERIFY2(ended.isEmpty(), qPrintable(ended));

    QByteArray expected;
    for (const auto &[x, y] : live_)
        expected += QByteArray::number(x) + ',' + QByteArray::number(y) + "\r\n";
    QFile file(savedPath_);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(savedPath_));
    QCOMPARE(file.readAll(), expected);
}

void KeyboardJourney::cleanupTestCase()
{
    ondrel_.kill();
    QFile::remove(savedPath_);
}

void KeyboardJourney::loadTypedName()
{
    QVERIFY(x_.keys(QStringLiteral("ctrl+o")));
    const unsigned long dialog = x_.waitForWindow(QStringLiteral("Load"), 5000);
    QVERIFY2(dialog, "no window named Load appeared");
    QVERIFY2(x_.waitForFocus(dialog), "the load dialog did not take the keyboard focus");
    QVERIFY(x_.keys(QStringLiteral("Tab")));
    QVERIFY(x_.type(name_));
    QVERIFY(x_.keys(QStringLiteral("Return")));
    QVERIFY2(x_.waitUntilGone(dialog, QStringLiteral("Load"), 5000), "the load dialog stayed open after Return");
    QVERIFY2(x_.waitForFocus(ondrel_.mainWindow()), "the main window did not get the keyboard focus back");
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
    return keys.isEmpty() || x_.keys(keys.join(QLatin1Char(' ')));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    KeyboardJourney test;
    return XSession::execTest(test, argc, argv);
}

#include "KeyboardJourney.moc"
