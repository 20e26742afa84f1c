#include "FrameClock.h"
#include "Pace.h"
#include "PacedClock.h"

#include <QList>
#include <QTest>
#include <chrono>

using universe::FrameClock;
using universe::Pace;
using universe::PacedClock;

namespace {

// Times as nanoseconds after the start of the run.
constexpr qint64 ms(qint64 n) { return n * 1'000'000; }

const PacedClock::TimePoint Start = PacedClock::TimePoint(std::chrono::hours(1000));

PacedClock::TimePoint at(qint64 ns)
{
    return Start + std::chrono::duration_cast<PacedClock::Clock::duration>(std::chrono::nanoseconds(ns));
}

qint64 sinceStart(PacedClock::TimePoint t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t - Start).count();
}

}  // namespace

class TestPace : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void dueTimes_data();
    void dueTimes();
    void rateChange_data();
    void rateChange();
    void frames_data();
    void frames();
};

// Each row: the keys pressed from the start of the program, the pace after
// them and whether the last key changed it.
void TestPace::keys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("changed");

    QTest::newRow("at start-up") << "" << 0 << false;
    QTest::newRow("faster than unlimited: fast forward") << "+" << 0 << true;
    QTest::newRow("faster than fast forward") << "++" << 0 << false;
    QTest::newRow("1000") << "-" << 1000 << true;
    QTest::newRow("300") << "--" << 300 << true;
    QTest::newRow("100") << "---" << 100 << true;
    QTest::newRow("30") << "----" << 30 << true;
    QTest::newRow("10") << "-----" << 10 << true;
    QTest::newRow("3") << "------" << 3 << true;
    QTest::newRow("1") << "-------" << 1 << true;
    QTest::newRow("slower than 1") << "--------" << 1 << false;
    QTest::newRow("far below, then up") << "------------+" << 3 << true;
    QTest::newRow("down and back up") << "---+++" << 0 << true;
    QTest::newRow("back up to fast forward") << "---++++" << 0 << true;
    QTest::newRow("back up past fast forward") << "---+++++" << 0 << false;
}

void TestPace::keys()
{
    QFETCH(QString, keys);
    QFETCH(int, rate);
    QFETCH(bool, changed);

    Pace pace;
    bool last = false;
    for (QChar key : keys)
        last = key == '-' ? pace.slower() : pace.faster();
    QCOMPARE(pace.generationsPerSecond(), rate);
    QCOMPARE(pace.unlimited(), rate == 0);
    QCOMPARE(last, changed);
}

// Each row: a pace, when each generation was done, and when the next one is
// due: at the start and after each of them.
void TestPace::dueTimes_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<qint64>>("done");
    QTest::addColumn<QList<qint64>>("due");

    QTest::newRow("on time") << 10 << QList<qint64>{0, ms(100), ms(200)}
                             << QList<qint64>{0, ms(100), ms(200), ms(300)};
    // A third of a second, rounded for each generation from the start, never
    // added up: after three it is exactly one second.
    QTest::newRow("no drift at 3/s") << 3 << QList<qint64>{0, 333'333'333, 666'666'666, ms(1000), ms(1333)}
                                     << QList<qint64>{0, 333'333'333, 666'666'666, ms(1000), 1'333'333'333,
                                                      1'666'666'666};
    QTest::newRow("a late timer does not delay the next") << 10 << QList<qint64>{ms(30), ms(180), ms(200)}
                                                          << QList<qint64>{0, ms(100), ms(200), ms(300)};
    QTest::newRow("behind by less than a tick: catches up")
        << 10 << QList<qint64>{0, ms(290)} << QList<qint64>{0, ms(100), ms(200)};
    QTest::newRow("behind by a tick exactly: catches up")
        << 10 << QList<qint64>{0, ms(300)} << QList<qint64>{0, ms(100), ms(200)};
    QTest::newRow("behind by more: starts again from now")
        << 10 << QList<qint64>{0, ms(301), ms(301), ms(401)}
        << QList<qint64>{0, ms(100), ms(301), ms(401), ms(501)};
    QTest::newRow("a long stall at 1000/s") << 1000 << QList<qint64>{0, ms(1), ms(50), ms(50)}
                                            << QList<qint64>{0, ms(1), ms(2), ms(50), ms(51)};
    QTest::newRow("early: the pace holds") << 1 << QList<qint64>{0, ms(10)} << QList<qint64>{0, ms(1000), ms(2000)};
    QTest::newRow("unlimited: always due") << 0 << QList<qint64>{0, ms(5), ms(6)}
                                           << QList<qint64>{0, 0, ms(5), ms(6)};
}

void TestPace::dueTimes()
{
    QFETCH(int, rate);
    QFETCH(QList<qint64>, done);
    QFETCH(QList<qint64>, due);

    PacedClock clock(rate);
    clock.start(at(0));
    QList<qint64> dues{sinceStart(clock.nextDue())};
    for (qint64 t : done) {
        clock.generationDone(at(t));
        dues.append(sinceStart(clock.nextDue()));
    }
    QCOMPARE(dues, due);
}

// Each row: a run at one pace, changed to another at some time after the
// first generation, which was done at once; the next two due times.
void TestPace::rateChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<qint64>("changedAt");
    QTest::addColumn<QList<qint64>>("due");

    QTest::newRow("faster: sooner than planned") << 1 << 10 << ms(200) << QList<qint64>{ms(300), ms(400)};
    QTest::newRow("faster, just before it was due") << 1 << 10 << ms(950) << QList<qint64>{ms(1000), ms(1100)};
    QTest::newRow("slower: the next stays") << 10 << 1 << ms(50) << QList<qint64>{ms(100), ms(1100)};
    QTest::newRow("from a late run") << 10 << 3 << ms(150) << QList<qint64>{ms(100), 433'333'333};
    QTest::newRow("to unlimited") << 3 << 0 << ms(10) << QList<qint64>{ms(10), ms(10)};
    QTest::newRow("from unlimited") << 0 << 100 << ms(10) << QList<qint64>{ms(0), ms(10)};
}

void TestPace::rateChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qint64, changedAt);
    QFETCH(QList<qint64>, due);

    PacedClock clock(from);
    clock.start(at(0));
    clock.generationDone(at(0));
    clock.setRate(to, at(changedAt));
    QCOMPARE(clock.generationsPerSecond(), to);
    const qint64 next = sinceStart(clock.nextDue());
    clock.generationDone(clock.nextDue());
    QCOMPARE((QList<qint64>{next, sinceStart(clock.nextDue())}), due);
}

// Each row: the screen's refresh rate, when fast forward showed each frame
// (when it was due or later), and when the next frame is due: at the start
// and after each of them. At 60 Hz a frame interval is 16,666,666 ns.
void TestPace::frames_data()
{
    QTest::addColumn<double>("refreshRate");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<QList<qint64>>("next");

    constexpr qint64 Frame60 = 16'666'666, Frame30 = 33'333'333;
    QTest::newRow("60 Hz, on time") << 60.0 << QList<qint64>{Frame60, 2 * Frame60}
                                    << QList<qint64>{Frame60, 2 * Frame60, 3 * Frame60};
    QTest::newRow("a little late: the next keeps its time")
        << 60.0 << QList<qint64>{ms(20), 2 * Frame60 + ms(1)} << QList<qint64>{Frame60, 2 * Frame60, 3 * Frame60};
    QTest::newRow("far behind: the count starts again")
        << 60.0 << QList<qint64>{ms(100)} << QList<qint64>{Frame60, ms(100) + Frame60 / 2};
    QTest::newRow("far behind: no frames owed come back to back")
        << 60.0 << QList<qint64>{ms(100), ms(100) + Frame60 / 2, ms(100) + Frame60 / 2 + Frame60}
        << QList<qint64>{Frame60, ms(100) + Frame60 / 2, ms(100) + Frame60 / 2 + Frame60,
                         ms(100) + Frame60 / 2 + 2 * Frame60};
    QTest::newRow("half an interval late: the next keeps its time")
        << 60.0 << QList<qint64>{Frame60 + Frame60 / 2} << QList<qint64>{Frame60, 2 * Frame60};
    QTest::newRow("a 144 Hz screen: 60 frames a second") << 144.0 << QList<qint64>{Frame60}
                                                         << QList<qint64>{Frame60, 2 * Frame60};
    QTest::newRow("a 20 Hz screen: 30 frames a second") << 20.0 << QList<qint64>{Frame30}
                                                        << QList<qint64>{Frame30, 2 * Frame30};
    QTest::newRow("a screen that does not say: 60 Hz") << 0.0 << QList<qint64>{} << QList<qint64>{Frame60};
}

void TestPace::frames()
{
    QFETCH(double, refreshRate);
    QFETCH(QList<qint64>, shown);
    QFETCH(QList<qint64>, next);

    FrameClock clock(refreshRate);
    clock.start(at(0));
    QList<qint64> nexts{sinceStart(clock.nextFrame())};
    for (qint64 t : shown) {
        QVERIFY(clock.due(at(t)));
        clock.frameShown(at(t));
        nexts.append(sinceStart(clock.nextFrame()));
    }
    QCOMPARE(nexts, next);
    QVERIFY(!clock.due(at(next.last() - 1)));
}

QTEST_APPLESS_MAIN(TestPace)
#include "test_pace.moc"
