// The pattern format on its own: bytes in, staged cells or a refusal out, and
// records out of cells. No window is involved.

#include "PatternFormat.h"

#include <QRandomGenerator>
#include <QtTest>

#include <set>
#include <string>
#include <vector>

using pattern::Cell;
using pattern::Reader;

namespace {

// Cells written as "x,y x,y ..." by column then row, as the tables give them.
QString shown(const std::vector<Cell> &cells)
{
    QStringList parts;
    for (const Cell &c : cells)
        parts << QStringLiteral("%1,%2").arg(c.x).arg(c.y);
    return parts.join(QLatin1Char(' '));
}

// "" when the file is read, else the message.
QString readAll(const QByteArray &bytes, int bound, QString *cells)
{
    Reader reader(bound);
    reader.feed(bytes.constData(), std::size_t(bytes.size()));
    reader.finish();
    if (cells)
        *cells = reader.failed() ? QString() : shown(reader.cells());
    return QString::fromStdString(reader.error());
}

}  // namespace

class TestPatternFormat : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void longLinesNeedNoBuffer();
    void writesRecords();
    void writtenFilesReadBack();
};

void TestPatternFormat::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("cells");

    const int b = pattern::MaxBound;
    QTest::newRow("two records") << QByteArray("5,7\r\n12,3\r\n") << b << "5,7 12,3";
    QTest::newRow("order does not matter") << QByteArray("12,3\r\n5,7\r\n") << b << "5,7 12,3";
    QTest::newRow("one number per line") << QByteArray("5\r\n7\r\n") << b << "5,7";
    QTest::newRow("no final line break") << QByteArray("5,7") << b << "5,7";
    QTest::newRow("empty file") << QByteArray() << b << "";
    QTest::newRow("LF and lone CR breaks") << QByteArray("5,7\n8,9\r1,2") << b << "1,2 5,7 8,9";
    QTest::newRow("pairing by field order") << QByteArray("5,7,8\r\n9\r\n") << b << "5,7 8,9";
    QTest::newRow("blanks before numbers") << QByteArray("  5,\t7\r\n") << b << "5,7";
    QTest::newRow("trailing blanks") << QByteArray("5 ,7  \r\n8,9\t") << b << "5,7 8,9";
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n5,7\r\n\r\n   \r\n\n") << b << "5,7";
    QTest::newRow("duplicates") << QByteArray("5,7\r\n5,7\r\n") << b << "5,7";
    QTest::newRow("corners and frame") << QByteArray("0,0\r\n180,180\r\n0,5\r\n") << b << "0,0 0,5 180,180";
    QTest::newRow("halves to even") << QByteArray("2.5,3.5\r\n0.5,1.5\r\n") << b << "0,2 2,4";
    QTest::newRow("fractions to nearest") << QByteArray("2.51,2.49\r\n7.5000001,8.4999\r\n") << b << "3,2 8,8";
    QTest::newRow("rounding into range") << QByteArray("179.5,180.4\r\n180.5,0.5\r\n") << b << "180,0 180,180";
    QTest::newRow("signs") << QByteArray("-0.4,+3\r\n+0,-0\r\n") << b << "0,0 0,3";
    QTest::newRow("leading zeros") << QByteArray("005,0007\r\n") << b << "5,7";
    QTest::newRow("point without fraction") << QByteArray("5.,.5\r\n") << b << "5,0";
    QTest::newRow("smaller bound") << QByteArray("100,100\r\n") << 100 << "100,100";

    const QByteArray glider105("#Life 1.05\r\n#D A glider, heading down and right\r\n#N\r\n#P -1 -1\r\n"
                               ".*.\r\n..*\r\n***\r\n");
    const QString glider = "89,91 90,89 90,91 91,90 91,91";
    QTest::newRow("1.05 glider") << glider105 << b << glider;
    QTest::newRow("1.05 block pair") << QByteArray("#Life 1.05\n#D two blocks\n#R 23/3\n#P -10 -10\n**\n**\n"
                                                   "#P 5 5\n**\n**\n")
                                     << b << "80,80 80,81 81,80 81,81 95,95 95,96 96,95 96,96";
    QTest::newRow("1.05 #P alone is 0 0") << QByteArray("#Life 1.05\n#P\n*\n") << b << "90,90";
    QTest::newRow("1.05 rules written other ways")
        << QByteArray("#Life 1.05\n#R B3/S23\n#R s23/b3\n#P 0 0\n.*\n") << b << "91,90";
    QTest::newRow("1.05 text in comments")
        << QByteArray("#Life 1.05\n#D \xc3\x98rjan's pattern: 5,7 \"quoted\"\n#C more\n#P 2 3\n*\n") << b
        << "92,93";
    QTest::newRow("1.05 dead cells beyond the edge")
        << QByteArray("#Life 1.05\n#P 89 -90\n.*....\n\n*\n") << b << "179,1 180,0";
    QTest::newRow("1.05 corners") << QByteArray("#Life 1.05\n#P -90 -90\n*\n#P 90 90\n*") << b
                                  << "0,0 180,180";
    QTest::newRow("1.06 glider") << QByteArray("#Life 1.06\r\n0 -1\r\n1 0\r\n-1 1\r\n0 1\r\n1 1") << b
                                 << glider;
    QTest::newRow("1.06 corners, blanks, comments")
        << QByteArray("#Life 1.06\n#N\n  -90\t-90  \n\n90 90\n") << b << "0,0 180,180";
    QTest::newRow("1.06 header only") << QByteArray("#Life 1.06") << b << "";
    QTest::newRow("1.06 smaller bound") << QByteArray("#Life 1.06\n-50 50\n") << 100 << "0,100";
}

void TestPatternFormat::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(int, bound);
    QFETCH(QString, cells);

    QString read;
    QCOMPARE(readAll(file, bound, &read), QString());
    QCOMPARE(read, cells);

    // However the file arrives in chunks, the result is the same.
    for (int split = 0; split <= file.size(); ++split) {
        Reader reader(bound);
        QVERIFY(reader.feed(file.constData(), std::size_t(split)));
        QVERIFY(reader.feed(file.constData() + split, std::size_t(file.size() - split)));
        QVERIFY(reader.finish());
        QCOMPARE(shown(reader.cells()), cells);
    }
    Reader bytewise(bound);
    for (char c : file)
        QVERIFY(bytewise.feed(&c, 1));
    QVERIFY(bytewise.finish());
    QCOMPARE(shown(bytewise.cells()), cells);
}

void TestPatternFormat::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("message");

    const int b = pattern::MaxBound;
    QTest::newRow("not a number") << QByteArray("5,7\r\n5,x\r\n") << b << "line 2: \"x\" is not a number";
    QTest::newRow("words") << QByteArray("hello") << b << "line 1: \"hello\" is not a number";
    QTest::newRow("two numbers in a field") << QByteArray("1 2,3\r\n") << b << "line 1: \"1 2\" is not a number";
    QTest::newRow("sign alone") << QByteArray("-,3\r\n") << b << "line 1: \"-\" is not a number";
    QTest::newRow("two points") << QByteArray("1.2.3,3\r\n") << b << "line 1: \"1.2.3\" is not a number";
    QTest::newRow("exponent") << QByteArray("1e2,3\r\n") << b << "line 1: \"1e2\" is not a number";
    QTest::newRow("long bad field is cut")
        << QByteArray("1,") + QByteArray(100, 'z') << b
        << "line 1: \"zzzzzzzzzzzzzzzzzzzzzzzz...\" is not a number";
    QTest::newRow("odd field count") << QByteArray("5,7\r\n9\r\n") << b
                                     << "line 2: an odd number of fields: the last number has no partner";
    QTest::newRow("odd field count after blank lines")
        << QByteArray("5,7\r\n\r\n9\r\n\r\n") << b
        << "line 3: an odd number of fields: the last number has no partner";
    QTest::newRow("below 0") << QByteArray("3,-1\r\n") << b << "line 1: -1 is below 0";
    QTest::newRow("rounds below 0") << QByteArray("3,-0.6\r\n") << b << "line 1: -0.6 is below 0";
    QTest::newRow("above 180") << QByteArray("1,1\r\n181,3\r\n") << b << "line 2: 181 is above 180";
    QTest::newRow("rounds above 180") << QByteArray("180.6,3\r\n") << b << "line 1: 180.6 is above 180";
    QTest::newRow("above a smaller bound") << QByteArray("101,0\r\n") << 100 << "line 1: 101 is above 100";
    QTest::newRow("outside 16 bits") << QByteArray("40000,1\r\n") << b
                                     << "line 1: 40000 is outside the 16-bit range (-32768 to 32767)";
    QTest::newRow("far below 16 bits") << QByteArray("1,-99999999999999999999\r\n") << b
                                       << "line 1: -99999999999999999999 is outside the 16-bit range (-32768 to 32767)";
    QTest::newRow("just outside 16 bits") << QByteArray("32767.5,1\r\n") << b
                                          << "line 1: 32767.5 is outside the 16-bit range (-32768 to 32767)";
    QTest::newRow("empty field") << QByteArray("1,,2\r\n") << b << "line 1: a field is empty";
    QTest::newRow("comma at line end") << QByteArray("1,2\r\n5,\r\n7\r\n") << b << "line 2: a field is empty";
    QTest::newRow("comma at the start") << QByteArray(",5,7") << b << "line 1: a field is empty";
    QTest::newRow("binary zero") << QByteArray("5,7\r\n\0\0\0", 8) << b
                                 << "line 2: binary content (byte 0x00), not a text pattern file";
    QTest::newRow("binary high byte") << QByteArray("5,7\r\n\xc3\xa9") << b
                                      << "line 2: binary content (byte 0xC3), not a text pattern file";
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n") << b
                         << "line 1: binary content (byte 0x89), not a text pattern file";

    QTest::newRow("unknown header") << QByteArray("#Life 1.07\n0 0\n") << b
                                    << "line 1: unknown format \"#Life 1.07\"; readable are records \"x,y\" and "
                                       "files beginning \"#Life 1.05\" or \"#Life 1.06\"";
    QTest::newRow("1.05 does not fit") << QByteArray("#Life 1.05\n#P\n*\n#P 90 0\n.*\n") << b
                                       << "line 5: the cell 91 0 lies outside the universe, which reaches from "
                                          "-90 to 90 around the centre";
    QTest::newRow("1.05 does not fit upwards") << QByteArray("#Life 1.05\n#P 0 -91\n*\n") << b
                                               << "line 3: the cell 0 -91 lies outside the universe, which "
                                                  "reaches from -90 to 90 around the centre";
    QTest::newRow("1.05 other rule") << QByteArray("#Life 1.05\n#R 125/36\n#P 0 0\n*\n") << b
                                     << "line 2: the rule \"125/36\" is not the usual one (23/3), the only rule "
                                        "this program runs";
    QTest::newRow("1.05 row before #P") << QByteArray("#Life 1.05\n#D x\n*.*\n") << b
                                        << "line 3: a row of cells comes before the first \"#P\" line";
    QTest::newRow("1.05 other cell character") << QByteArray("#Life 1.05\n#P\n*o*\n") << b
                                               << "line 3: 'o' in a row of cells (only '.' dead and '*' live)";
    QTest::newRow("1.05 blank inside a row") << QByteArray("#Life 1.05\n#P\n** *\n") << b
                                             << "line 3: '*' in a row of cells (only '.' dead and '*' live)";
    QTest::newRow("1.05 bad corner") << QByteArray("#Life 1.05\n#P 3\n*\n") << b
                                     << "line 2: \"#P 3\" does not give the block's corner as two whole numbers";
    QTest::newRow("1.05 text in a row") << QByteArray("#Life 1.05\n#P\n*\xc3\xa9\n") << b
                                        << "line 3: binary content (byte 0xC3), not a text pattern file";
    QTest::newRow("1.06 does not fit") << QByteArray("#Life 1.06\n-90 -90\n90 90\n91 0\n") << b
                                       << "line 4: the cell 91 0 lies outside the universe, which reaches from "
                                          "-90 to 90 around the centre";
    QTest::newRow("1.06 huge cell") << QByteArray("#Life 1.06\n99999999999999999999 0\n") << b
                                    << "line 2: the cell 1000000000 0 lies outside the universe, which reaches "
                                       "from -90 to 90 around the centre";
    QTest::newRow("1.06 comma record") << QByteArray("#Life 1.06\n1,2\n") << b
                                       << "line 2: \"1,2\" is not a cell (two whole numbers \"x y\")";
    QTest::newRow("1.06 three numbers") << QByteArray("#Life 1.06\n1 2 3\n") << b
                                        << "line 2: \"1 2 3\" is not a cell (two whole numbers \"x y\")";
    QTest::newRow("1.06 line too long") << QByteArray("#Life 1.06\n1") + QByteArray(300, ' ') + "2\n" << b
                                        << "line 2: the line is longer than 256 characters";
}

void TestPatternFormat::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(int, bound);
    QFETCH(QString, message);

    QCOMPARE(readAll(file, bound, nullptr), message);

    // The verdict does not depend on the chunks either; once refused, the
    // reader takes nothing more.
    Reader bytewise(bound);
    bool refused = false;
    for (char c : file) {
        if (!bytewise.feed(&c, 1)) {
            refused = true;
            break;
        }
    }
    QCOMPARE(bytewise.finish(), false);
    QCOMPARE(QString::fromStdString(bytewise.error()), message);
    if (refused)
        QVERIFY(!bytewise.feed("1,1\r\n"));
    QVERIFY(bytewise.cells().empty());
}

void TestPatternFormat::longLinesNeedNoBuffer()
{
    // A 1.05 row and a description far longer than any line the reader keeps.
    Reader reader(pattern::MaxBound);
    QVERIFY(reader.feed("#Life 1.05\n#D "));
    const std::string words(1 << 20, 'w');
    QVERIFY(reader.feed(words));
    QVERIFY(reader.feed("\n#P -90 0\n*"));
    const std::string dead(1 << 20, '.');
    QVERIFY(reader.feed(dead));
    QVERIFY(reader.feed("\n"));
    QVERIFY(reader.finish());
    QCOMPARE(shown(reader.cells()), QStringLiteral("0,90"));

    // Many records: the staging holds cells, not the file.
    Reader many(pattern::MaxBound);
    std::string block;
    for (int i = 0; i < 1000; ++i)
        pattern::appendRecord(block, i % 181, (i / 181) * 7);
    for (int i = 0; i < 200; ++i)
        QVERIFY(many.feed(block));
    QVERIFY(many.finish());
    QCOMPARE(int(many.cells().size()), 1000);
}

void TestPatternFormat::writesRecords()
{
    std::string out;
    pattern::appendRecord(out, 12, 3);
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("12,3\r\n"));

    const std::set<std::pair<int, int>> live = {{12, 3}, {5, 7}, {0, 0}, {180, 180}, {5, 2}};
    const auto isLive = [&](int x, int y) { return live.count({x, y}) > 0; };
    QCOMPARE(QByteArray::fromStdString(pattern::formatPattern(0, 180, isLive)),
             QByteArray("0,0\r\n5,2\r\n5,7\r\n12,3\r\n180,180\r\n"));
    QCOMPARE(QByteArray::fromStdString(pattern::formatPattern(1, 179, isLive)),
             QByteArray("5,2\r\n5,7\r\n12,3\r\n"));
    QCOMPARE(pattern::formatPattern(0, 180, [](int, int) { return false; }).size(), std::size_t(0));
}

void TestPatternFormat::writtenFilesReadBack()
{
    auto *random = QRandomGenerator::global();
    for (int round = 0; round < 20; ++round) {
        std::set<std::pair<int, int>> live;
        const int count = int(random->bounded(400));
        for (int i = 0; i < count; ++i)
            live.insert({int(random->bounded(181)), int(random->bounded(181))});
        const std::string file =
            pattern::formatPattern(0, 180, [&](int x, int y) { return live.count({x, y}) > 0; });

        Reader reader(pattern::MaxBound);
        QVERIFY(reader.feed(file));
        QVERIFY(reader.finish());
        std::set<std::pair<int, int>> read;
        for (const Cell &c : reader.cells())
            read.insert({c.x, c.y});
        QCOMPARE(read, live);
    }
}

QTEST_APPLESS_MAIN(TestPatternFormat)
#include "test_pattern_format.moc"
