// Data that other programs hold, on a real X server: a clipboard owner and a
// drag source of the tests' own (x_peer) serve a pattern well, as UTF-16,
// slowly, never, refuse it or offer far too much, while they ping the window
// and measure the longest time its event loop left a ping unanswered. The
// universe on the screen must change only for a pattern that came whole.

#include "XSession.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <set>
#include <utility>

namespace {

using Cells = std::set<std::pair<int, int>>;
constexpr QRgb Blue = 0xff0000ff;
constexpr int Border = 2, Pitch = 3, Side = 181;
// Far below the 5 s and more that a silent owner held the window before,
// far above a turn of a busy event loop on a loaded machine.
constexpr int LongestAcceptedGapMs = 1000;

const Cells Blinker{{89, 90}, {90, 90}, {91, 90}};
const Cells Pasted{{3, 4}};

}  // namespace

class TransfersOnX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void transfer_data();
    void transfer();
    void cleanup();

private:
    Cells shownCells();
    bool waitForCells(const Cells &cells, QString *shown);
    QStringList windowsNamedOndrel();
    int visibleWindowsNamedOndrel();

    XSession x_;
    QTemporaryDir dir_;
    QString peer_;
    std::unique_ptr<QProcess> program_;
    unsigned long main_ = 0;
    QPoint origin_;
};

void TransfersOnX::initTestCase()
{
    const QByteArray program = qgetenv("ONDREL_E2E_PROGRAM");
    QVERIFY2(!program.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    peer_ = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PEER"));
    QVERIFY2(!peer_.isEmpty(), "ONDREL_E2E_PEER names no peer program");
    QVERIFY(dir_.isValid());
    QFile blinker(dir_.filePath(QStringLiteral("blinker.rle")));
    QVERIFY(blinker.open(QIODevice::WriteOnly));
    blinker.write("x = 3, y = 1, rule = B3/S23\n3o!\n");
    blinker.close();
    QFile dropped(dir_.filePath(QStringLiteral("dropped.lif")));
    QVERIFY(dropped.open(QIODevice::WriteOnly));
    dropped.write("3,4\r\n");
    dropped.close();
    QString error;
    QVERIFY2(x_.start(QSize(1024, 768), &error), qPrintable(error));
}

void TransfersOnX::transfer_data()
{
    QTest::addColumn<QString>("role");  // clipboard or drag
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("data");  // what the peer serves, empty for its default
    QTest::addColumn<bool>("loads");    // else a message, and the universe as it was
    const QString droppedFile = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("dropped.lif"))).toString();
    QTest::newRow("clipboard served") << "clipboard" << "serve" << "" << true;
    QTest::newRow("clipboard as UTF-16 only") << "clipboard" << "utf16" << "" << true;
    QTest::newRow("clipboard trickled") << "clipboard" << "trickle" << "" << true;
    QTest::newRow("clipboard refused") << "clipboard" << "refuse" << "" << false;
    QTest::newRow("clipboard owner never answers") << "clipboard" << "silent" << "" << false;
    QTest::newRow("clipboard owner stops answering") << "clipboard" << "stall" << "" << false;
    QTest::newRow("clipboard of 400 MB") << "clipboard" << "huge" << "" << false;
    QTest::newRow("drop served") << "drag" << "serve" << droppedFile << true;
    QTest::newRow("drop source never answers") << "drag" << "silent" << droppedFile << false;
    QTest::newRow("drop of a 2 MB address") << "drag" << "serve" << "LONG" << false;
}

void TransfersOnX::transfer()
{
    QFETCH(QString, role);
    QFETCH(QString, mode);
    QFETCH(QString, data);
    QFETCH(bool, loads);

    program_ = x_.launch(QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM")), x_.environment(),
                         {dir_.filePath(QStringLiteral("blinker.rle"))});
    QVERIFY2(program_->waitForStarted(5000), qPrintable(program_->errorString()));
    // Titled by the file it started with.
    main_ = x_.waitForWindow(QStringLiteral("Ondrel \u2013 blinker.rle"), 15000);
    QVERIFY2(main_, "no window named Ondrel appeared");
    origin_ = x_.geometry(main_).topLeft();
    QString shown;
    QVERIFY2(waitForCells(Blinker, &shown), qPrintable(shown));
    QVERIFY(x_.focus(main_));

    QStringList arguments{role, mode, QString::number(main_), QStringLiteral("6")};
    if (role == QLatin1String("drag"))
        arguments << QString::number(origin_.x() + 270) << QString::number(origin_.y() + 270);
    if (!data.isEmpty())
        arguments << data;
    QProcess peer;
    peer.setProcessEnvironment(x_.environment());
    peer.start(peer_, arguments);
    QVERIFY(peer.waitForReadyRead(10000));
    QCOMPARE(peer.readLine().trimmed(), QByteArray("ready"));
    if (role == QLatin1String("clipboard"))
        QVERIFY(x_.key(QStringLiteral("ctrl+v")));

    if (loads) {
        QVERIFY2(waitForCells(Pasted, &shown), qPrintable(shown));
    } else {
        QDeadlineTimer deadline(8000);
        while (visibleWindowsNamedOndrel() < 1 && !deadline.hasExpired())
            QThread::msleep(50);
        QCOMPARE(visibleWindowsNamedOndrel(), 1);  // a message: the main window is titled by its file
        // The message stands over the universe: out of the way to read it.
        for (const QString &window : windowsNamedOndrel())
            if (window.toULong() != main_)
                QVERIFY(x_.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window, "800", "0"}));
        QString shown;
        QVERIFY2(waitForCells(Blinker, &shown), qPrintable(shown));
    }
    QVERIFY(peer.waitForFinished(15000));
    const QString report = QString::fromLocal8Bit(peer.readAllStandardOutput());
    const QRegularExpressionMatch gap = QRegularExpression(QStringLiteral("longest-gap-ms (\\d+)")).match(report);
    QVERIFY2(gap.hasMatch(), qPrintable(report));
    qInfo("%s: the window's event loop was held for at most %s ms", QTest::currentDataTag(),
          qPrintable(gap.captured(1)));
    QVERIFY2(gap.captured(1).toInt() < LongestAcceptedGapMs, qPrintable(report));
}

void TransfersOnX::cleanup()
{
    if (program_) {
        program_->kill();
        program_->waitForFinished(5000);
        program_.reset();
    }
}

Cells TransfersOnX::shownCells()
{
    const QImage screen = x_.screenshot();
    Cells cells;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (screen.pixel(origin_ + QPoint(Border + Pitch * x + 1, Border + Pitch * y + 1)) == Blue)
                cells.insert({x, y});
    return cells;
}

bool TransfersOnX::waitForCells(const Cells &cells, QString *shown)
{
    QDeadlineTimer deadline(10000);
    Cells now;
    do {
        now = shownCells();
        if (now == cells)
            return true;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    QStringList list;
    for (auto [x, y] : now)
        list << QStringLiteral("%1,%2").arg(x).arg(y);
    *shown = QStringLiteral("the screen shows %1").arg(list.join(' '));
    return false;
}

QStringList TransfersOnX::windowsNamedOndrel()
{
    QString output;
    x_.run(QStringLiteral("xdotool"),
           {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Ondrel$")},
           &output);
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int TransfersOnX::visibleWindowsNamedOndrel()
{
    return int(windowsNamedOndrel().size());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TransfersOnX test;
    return XSession::execTest(test, argc, argv);
}

#include "TransfersOnX.moc"
