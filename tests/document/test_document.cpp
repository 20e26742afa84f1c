// The document with no window: a pattern loaded, pasted or restored replaces
// the universe's cells as one step of the history and is said once, with
// only what that way brings (a file, a mode, counters); a refused pattern
// changes nothing and says nothing; every edit is one step back.

#include "engine/MarkerPicture.h"
#include "DocumentFile.h"
#include "PatternDocument.h"
#include "SessionStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

using State = PatternDocument::State;
using Cells = std::vector<QPoint>;
// A way in: loads, pastes or restores into the document; the message it gave.
using Way = std::function<QString(PatternDocument &, const QTemporaryDir &)>;

// The glider at the centre (90,90) of the universe, as its formats place it.
const QByteArray GliderRle = "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
const Cells GliderCells = {{89, 91}, {90, 89}, {90, 91}, {91, 90}, {91, 91}};  // by column, then row

// Writes `bytes` as the file `name` in `dir`; its path, empty when it could not be written.
QString written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

QString load(PatternDocument &document, const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = written(dir, QStringLiteral("glider.rle"), bytes);
    return path.isEmpty() ? QStringLiteral("cannot write the test file") : document.load(path);
}

// Two live cells, one of them on the frame, which the open universe keeps dead.
State keptSession()
{
    State state;
    state.cells.set(0, 7, true);
    state.cells.set(30, 40, true);
    state.mode = universe::Mode::Open;
    state.liveCount = 1;
    state.generations = 1234;
    return state;
}

universe::Bits bitsOf(const Cells &cells)
{
    universe::Bits bits;
    for (const QPoint c : cells)
        bits.set(c.x(), c.y(), true);
    return bits;
}

Cells liveCells(const universe::Universe &u)
{
    Cells cells;
    for (int x = 0; x <= universe::Last; ++x)
        for (int y = 0; y <= universe::Last; ++y)
            if (u.Grid(x, y))
                cells.push_back({x, y});
    return cells;
}

// A cyclic universe with two cells, after a Step of one cell that died.
void prepare(PatternDocument &document)
{
    universe::Universe &u = document.universe();
    u.InitUniverse();
    u.toggleCell(5, 5);
    u.CountCells();
    u.NextGeneration();
    u.toggleCell(5, 5);
    u.toggleCell(6, 6);
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void patternComesIn_data();
    void patternComesIn();
    void refusedPatternChangesNothing_data();
    void refusedPatternChangesNothing();
    void everyEditIsOneStep_data();
    void everyEditIsOneStep();
    void undoAndRedoSayWhatCameBack();
    void fileStepsKeepToTheHistorysBounds();
};

void TestDocument::patternComesIn_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QString>("file");  // the file name said, if any
    QTest::addColumn<bool>("kept");     // the mode and the counters come too

    QTest::newRow("load") << Way([](PatternDocument &d, const QTemporaryDir &dir) { return load(d, dir, GliderRle); })
                          << GliderCells << "glider.rle" << false;
    QTest::newRow("paste") << Way([](PatternDocument &d, const QTemporaryDir &) { return d.paste(GliderRle); })
                           << GliderCells << QString() << false;
    QTest::newRow("restore") << Way([](PatternDocument &d, const QTemporaryDir &) {
        d.restore(keptSession());
        return QString();
    }) << Cells{{30, 40}} << QString() << true;
    QTest::newRow("restore of a session file") << Way([](PatternDocument &d, const QTemporaryDir &dir) {
        const QByteArray bytes = QByteArray::fromStdString(sessions::formatSession(keptSession()));
        return d.restore(written(dir, QStringLiteral("kept.rle"), bytes));
    }) << Cells{{30, 40}} << QString() << true;
}

void TestDocument::patternComesIn()
{
    QFETCH(Way, way);
    QFETCH(Cells, cells);
    QFETCH(QString, file);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    PatternDocument document;
    MarkerPicture picture{document.universe()};
    prepare(document);
    const State before = document.universe().state();
    QSignalSpy came(&document, &PatternDocument::patternCameIn);
    QSignalSpy changed(&document, &PatternDocument::cellsChanged);
    QSignalSpy mode(&document, &PatternDocument::modeChanged);
    QSignalSpy counters(&document, &PatternDocument::countersChanged);
    QSignalSpy fileSaid(&document, &PatternDocument::fileChanged);

    QCOMPARE(way(document, dir), QString());

    const universe::Universe &u = document.universe();
    QCOMPARE(liveCells(u), cells);
    picture.take();
    for (const QPoint c : cells)
        QVERIFY(picture.at(c.x(), c.y()).visible);
    QVERIFY(!picture.at(5, 5).visible);
    const State expected = kept ? keptSession() : before;
    QCOMPARE(u.Orlo(), expected.mode);
    QCOMPARE(u.liveCount(), expected.liveCount);
    QCOMPARE(u.generations(), expected.generations);
    QCOMPARE(came.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(mode.count(), kept ? 1 : 0);
    QCOMPARE(counters.count(), kept ? 1 : 0);
    QCOMPARE(fileSaid.count(), file.isEmpty() ? 0 : 1);
    QCOMPARE(document.fileName(), file);

    QCOMPARE(document.history().undoSteps(), std::size_t(1));
    QVERIFY(document.undo());
    QVERIFY(u.state() == before);
}

void TestDocument::refusedPatternChangesNothing_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("message");  // how it begins
    QTest::newRow("paste of no pattern")
        << Way([](PatternDocument &d, const QTemporaryDir &) { return d.paste("x = 3, y = 3\nbo$2bo$3q!\n"); })
        << "Cannot load the clipboard: ";
    QTest::newRow("file not there") << Way([](PatternDocument &d, const QTemporaryDir &dir) {
        return d.load(dir.filePath(QStringLiteral("none.lif")));
    }) << "Cannot load \"";
    QTest::newRow("session file of no session") << Way([](PatternDocument &d, const QTemporaryDir &dir) {
        return d.restore(written(dir, QStringLiteral("kept.rle"), GliderRle));
    }) << "it holds no session";
}

void TestDocument::refusedPatternChangesNothing()
{
    QFETCH(Way, way);
    QFETCH(QString, message);
    QTemporaryDir dir;
    PatternDocument document;
    prepare(document);
    const State before = document.universe().state();
    QSignalSpy came(&document, &PatternDocument::patternCameIn);
    QSignalSpy changed(&document, &PatternDocument::cellsChanged);

    const QString said = way(document, dir);
    QVERIFY2(said.startsWith(message), qPrintable(said));
    QVERIFY(document.universe().state() == before);
    QCOMPARE(document.history().undoSteps(), std::size_t(0));
    QCOMPARE(came.count() + changed.count(), 0);
    QCOMPARE(document.fileName(), QString());
}

using Edit = std::function<void(PatternDocument &)>;
Q_DECLARE_METATYPE(Edit)

void TestDocument::everyEditIsOneStep_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<universe::Mode>("mode");  // the mode before the edit
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<bool>("modeSaid");

    // Cells set on the frame of the open universe stay dead.
    const universe::Bits someCells = bitsOf({{0, 0}, {20, 30}, {180, 100}});
    QTest::newRow("cells replaced, cyclic")
        << Edit([someCells](PatternDocument &d) { d.replaceCells(someCells); }) << universe::Mode::Cyclic
        << Cells{{0, 0}, {20, 30}, {180, 100}} << false;
    QTest::newRow("cells replaced, open") << Edit([someCells](PatternDocument &d) { d.replaceCells(someCells); })
                                          << universe::Mode::Open << Cells{{20, 30}} << false;
    QTest::newRow("cell toggled") << Edit([](PatternDocument &d) { d.toggleCell(7, 8); }) << universe::Mode::Cyclic
                                  << Cells{{5, 5}, {6, 6}, {7, 8}} << false;
    QTest::newRow("interior cleared") << Edit([](PatternDocument &d) { d.clearInterior(); }) << universe::Mode::Cyclic
                                      << Cells{} << false;
    QTest::newRow("made open") << Edit([](PatternDocument &d) { d.setMode(universe::Mode::Open); })
                               << universe::Mode::Cyclic << Cells{{5, 5}, {6, 6}} << true;
}

void TestDocument::everyEditIsOneStep()
{
    QFETCH(Edit, edit);
    QFETCH(universe::Mode, mode);
    QFETCH(Cells, cells);
    QFETCH(bool, modeSaid);
    PatternDocument document;
    prepare(document);
    document.universe().SetBorderMode(mode);
    if (mode == universe::Mode::Cyclic)
        QCOMPARE(liveCells(document.universe()), (Cells{{5, 5}, {6, 6}}));
    const State before = document.universe().state();
    QSignalSpy changed(&document, &PatternDocument::cellsChanged);
    QSignalSpy modeChanged(&document, &PatternDocument::modeChanged);
    QSignalSpy stepped(&document, &PatternDocument::historyStepped);
    QSignalSpy came(&document, &PatternDocument::patternCameIn);

    edit(document);

    QCOMPARE(liveCells(document.universe()), cells);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(modeChanged.count(), modeSaid ? 1 : 0);
    QCOMPARE(stepped.count(), 1);
    QCOMPARE(came.count(), 0);
    QCOMPARE(document.history().undoSteps(), std::size_t(1));
    QVERIFY(document.undo());
    QVERIFY(document.universe().state() == before);
}

// What an undo or a redo brings back is said as cells, mode and counters; with
// nothing to bring back nothing is said.
void TestDocument::undoAndRedoSayWhatCameBack()
{
    PatternDocument document;
    prepare(document);
    QSignalSpy changed(&document, &PatternDocument::cellsChanged);
    QSignalSpy mode(&document, &PatternDocument::modeChanged);
    QSignalSpy counters(&document, &PatternDocument::countersChanged);
    QSignalSpy stepped(&document, &PatternDocument::historyStepped);

    QVERIFY(!document.undo());
    QVERIFY(!document.redo());
    QCOMPARE(changed.count() + mode.count() + counters.count() + stepped.count(), 0);

    document.restore(keptSession());
    QVERIFY(document.undo());
    QCOMPARE(document.universe().Orlo(), universe::Mode::Cyclic);
    QVERIFY(document.redo());
    QCOMPARE(liveCells(document.universe()), (Cells{{30, 40}}));
    QCOMPARE(document.universe().generations(), keptSession().generations);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(mode.count(), 3);
    QCOMPARE(counters.count(), 3);
    QCOMPARE(stepped.count(), 3);
}

// The file's steps follow a history that drops its oldest steps: after five
// loads into a history of three steps, the undos bring back the three files
// before the last, newest first, and then there is nothing left to undo.
void TestDocument::fileStepsKeepToTheHistorysBounds()
{
    universe::Universe u;
    u.InitUniverse();
    universe::History history(3);
    DocumentFile file;
    const auto kept = [&] { file.keepSteps(history.undoSteps(), history.redoSteps()); };
    for (const char *name : {"a.rle", "b.rle", "c.rle", "d.rle", "e.rle"}) {
        u.toggleCell(5, 5);
        history.record(u.state());
        file.recorded();
        kept();
        file.cameFrom(QStringLiteral("/patterns/") + name);
    }
    QStringList names;
    while (history.undo(u)) {
        file.undone();
        kept();
        names << QFileInfo(file.current().path).fileName();
        QVERIFY(!file.current().changed);
    }
    QCOMPARE(names, (QStringList{"d.rle", "c.rle", "b.rle"}));
    QVERIFY(history.redo(u));
    file.redone();
    kept();
    QCOMPARE(file.current().path, QStringLiteral("/patterns/c.rle"));
}

QTEST_GUILESS_MAIN(TestDocument)
#include "test_document.moc"
