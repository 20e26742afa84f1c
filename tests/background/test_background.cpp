// The background mechanism on its own: a task's result, progress and cancel
// come back through its future into the event loop, and the searches of what
// a pattern becomes, run on it side by side, share nothing.

#include "Background.h"
#include "Identify.h"

#include <QFutureWatcher>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

namespace {

// The R-pentomino at the centre of the universe.
universe::Bits rPentomino()
{
    universe::Bits cells{};
    for (auto [x, y] : {std::pair{90, 89}, {91, 89}, {89, 90}, {90, 90}, {90, 91}})
        cells.set(x, y, true);
    return cells;
}

}  // namespace

class TestBackground : public QObject {
    Q_OBJECT

private slots:
    void progressAndResultReachTheWatcher_data();
    void progressAndResultReachTheWatcher();
    void cancelReachesTheTask();
    void searchesSideBySide();
    void queueRunsOneAfterTheOther();
    void leavesTheToolkitsThreadsFree();
};

void TestBackground::progressAndResultReachTheWatcher_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("maximum");  // the future's range: 0 to 0 is a busy bar
    QTest::addColumn<int>("last");
    QTest::newRow("a known total, in thousandths") << qint64(4000) << int(background::Steps) << 750;
    QTest::newRow("no total known") << qint64(0) << 0 << 0;
}

void TestBackground::progressAndResultReachTheWatcher()
{
    QFETCH(qint64, total);
    QFETCH(int, maximum);
    QFETCH(int, last);
    QSemaphore reported;
    QFutureWatcher<int> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(background::run([&, total](Progress &progress) {
        const bool goOn = progress.carryOn(3000, total);
        reported.release();
        return goOn ? 42 : -1;
    }));
    QVERIFY(finished.wait(5000));
    QCOMPARE(reported.available(), 1);
    QCOMPARE(watcher.result(), 42);
    QCOMPARE(watcher.progressMaximum(), maximum);
    QCOMPARE(watcher.progressValue(), last);
}

// The task stops at its next report once cancelled, and the window hears
// that it has ended without a result.
void TestBackground::cancelReachesTheTask()
{
    std::atomic<bool> started = false, sawCancel = false;
    QFutureWatcher<int> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(background::run([&](Progress &progress) {
        started = true;
        while (progress.carryOn(1, 2))
            QThread::msleep(1);
        sawCancel = true;
        return 1;
    }));
    QTRY_VERIFY(started);
    QVERIFY(finished.isEmpty());
    watcher.cancel();
    QVERIFY(finished.wait(5000));
    QVERIFY(sawCancel);
    QVERIFY(watcher.isCanceled());
    QCOMPARE(watcher.future().resultCount(), 0);
}

// Two searches at once give each its own answer, and a third is cancelled
// while the others go on.
void TestBackground::searchesSideBySide()
{
    const auto search = [](universe::Mode mode) {
        universe::Bits cells = rPentomino();
        return background::run(
            [cells, mode](Progress &progress) { return universe::identify(cells, mode, &progress); });
    };
    QFuture<std::optional<universe::Identity>> cyclic = search(universe::Mode::Cyclic),
                                               open = search(universe::Mode::Open),
                                               cancelled = search(universe::Mode::Cyclic);
    cancelled.cancel();
    cyclic.waitForFinished();
    open.waitForFinished();
    cancelled.waitForFinished();
    QCOMPARE(QString::fromStdString(universe::describe(*cyclic.result())),
             "oscillator, period 724, from generation 2095");
    QCOMPARE(QString::fromStdString(universe::describe(*open.result())), "oscillator, period 2, from generation 1103");
    QVERIFY(cancelled.isCanceled());
}

// A queue's tasks run in the order they were started, never two at once;
// waiting for them gives up when its time runs out.
void TestBackground::queueRunsOneAfterTheOther()
{
    background::Queue queue;
    QSemaphore go;
    std::atomic<int> running = 0, most = 0;
    QList<int> order;
    for (int i = 0; i < 4; ++i)
        queue.run([&, i] {
            most = std::max(most.load(), ++running);
            if (i == 0)
                go.acquire();
            order.append(i);
            --running;
        });
    QVERIFY(!queue.waitForDone(50));
    go.release();
    QVERIFY(queue.waitForDone(5000));
    QCOMPARE(order, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(most.load(), 1);
}

// The toolkit draws with the global pool's threads; a long task of ours, on
// a machine whose pool has one thread, would hold that drawing up.
void TestBackground::leavesTheToolkitsThreadsFree()
{
    QSemaphore started, go;
    QFuture<void> task = background::run([&] {
        started.release();
        go.acquire();
    });
    started.acquire();
    const int globalThreadsBusy = QThreadPool::globalInstance()->activeThreadCount();
    go.release();
    task.waitForFinished();
    QCOMPARE(globalThreadsBusy, 0);
}

QTEST_GUILESS_MAIN(TestBackground)
#include "test_background.moc"
