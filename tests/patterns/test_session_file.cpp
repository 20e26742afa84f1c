// The kept session's file on its own: a state written and read back is the
// same state; the mode is the rule's bounded grid and the count the "Gen="
// field, which the reader gives for any RLE file; a file without them is no
// session, and a malformed generation is passed over.

#include "PatternFormat.h"
#include "SessionState.h"
#include "SessionStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using State = universe::Universe::State;

class TestSessionFile : public QObject {
    Q_OBJECT

private slots:
    void readsBack_data();
    void readsBack();
    void readerGivesGridAndGeneration_data();
    void readerGivesGridAndGeneration();
    void stateFolder_data();
    void stateFolder();
};

void TestSessionFile::readsBack_data()
{
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<qint64>("generations");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::addColumn<QString>("lines");  // the lines before the runs
    QTest::newRow("empty, cyclic") << universe::Mode::Cyclic << qint64(0) << QList<QPoint>{}
                                   << "#CXRLE Gen=0\nx = 0, y = 0, rule = B3/S23:T181,181\n";
    QTest::newRow("corners, cyclic") << universe::Mode::Cyclic << qint64(7)
                                     << QList<QPoint>{{0, 0}, {0, 180}, {180, 0}, {180, 180}}
                                     << "#CXRLE Pos=-90,-90 Gen=7\nx = 181, y = 181, rule = B3/S23:T181,181\n";
    QTest::newRow("glider, open, a count of days")
        << universe::Mode::Open << qint64(9000000000000) << QList<QPoint>{{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}
        << "#CXRLE Pos=-89,-89 Gen=9000000000000\nx = 3, y = 3, rule = B3/S23:P179,179\n";
}

void TestSessionFile::readsBack()
{
    QFETCH(universe::Mode, mode);
    QFETCH(qint64, generations);
    QFETCH(QList<QPoint>, cells);
    QFETCH(QString, lines);
    const State state = stateWith(mode, generations, cells);
    const std::string text = sessions::formatSession(state);
    QVERIFY2(QString::fromStdString(text).startsWith(lines), text.c_str());

    QTemporaryDir dir;
    QFile file(dir.filePath("session.rle"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    file.close();
    QString error;
    const std::optional<State> back = sessions::readSession(file.fileName(), &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(*back == state);
}

void TestSessionFile::readerGivesGridAndGeneration_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<std::optional<universe::Mode>>("mode");  // none: no bounded grid
    QTest::addColumn<qint64>("generation");  // -1: none
    QTest::newRow("plain RLE") << QByteArray("x = 1, y = 1\no!\n") << std::optional<universe::Mode>() << qint64(-1);
    QTest::newRow("torus, Gen") << QByteArray("#CXRLE Pos=0,0 Gen=12\nx = 1, y = 1, rule = B3/S23:T181,181\no!\n")
                                << std::optional(universe::Mode::Cyclic) << qint64(12);
    QTest::newRow("plane in lower case, Gen first")
        << QByteArray("#CXRLE gen=3 pos=1,1\nx = 1, y = 1, rule = b3/s23:p50\no!\n")
        << std::optional(universe::Mode::Open) << qint64(3);
    QTest::newRow("Gen not a number") << QByteArray("#CXRLE Gen=x1\nx = 1, y = 1, rule = B3/S23:T9,9\no!\n")
                                      << std::optional(universe::Mode::Cyclic) << qint64(-1);
    QTest::newRow("Gen negative") << QByteArray("#CXRLE Gen=-4\nx = 1, y = 1\no!\n") << std::optional<universe::Mode>()
                                  << qint64(-1);
    QTest::newRow("Gen of 19 digits") << QByteArray("#CXRLE Gen=1234567890123456789\nx = 1, y = 1\no!\n")
                                      << std::optional<universe::Mode>() << qint64(-1);
}

void TestSessionFile::readerGivesGridAndGeneration()
{
    QFETCH(QByteArray, file);
    QFETCH(std::optional<universe::Mode>, mode);
    QFETCH(qint64, generation);
    pattern::Reader reader(180);
    reader.feed(file.constData(), std::size_t(file.size()));
    QVERIFY2(reader.finish(), reader.error().c_str());
    QCOMPARE(reader.mode(), mode);
    QCOMPARE(reader.generation().value_or(-1), generation);
    QCOMPARE(reader.cells().size(), std::size_t(1));

    // Only a file with both is a session.
    QTemporaryDir dir;
    QFile out(dir.filePath("s.rle"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    QString error;
    const bool session = sessions::readSession(out.fileName(), &error).has_value();
    QCOMPARE(session, mode.has_value() && generation >= 0);
    QCOMPARE(error.isEmpty(), session);
}

void TestSessionFile::stateFolder_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("folder");
    const QString home = QDir::homePath();
    QTest::newRow("set") << QByteArray("/var/tmp/st") << "/var/tmp/st/ondrel";
    QTest::newRow("unset") << QByteArray() << home + "/.local/state/ondrel";
    QTest::newRow("not absolute") << QByteArray("rel/state") << home + "/.local/state/ondrel";
}

void TestSessionFile::stateFolder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, folder);
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    if (variable.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", variable);
    const QString got = sessions::stateFolder();
    qputenv("XDG_STATE_HOME", before);
    QCOMPARE(got, folder);
}

QTEST_MAIN(TestSessionFile)
#include "test_session_file.moc"
