// Reading a 1 GB pattern file, once of valid records and once of nothing but
// line breaks: how soon the first progress report comes and how soon a cancel
// takes effect, beside the whole read. Twice: at the file layer (a cancel
// flag set from another thread, as any caller would) and through the window's
// LoadProgress over a read in the background (its dialog's Cancel clicked),
// where the event loop's turns are timed too. The files sit
// in the page cache, having just been written.
#include "Results.h"
#include "Background.h"
#include "PatternFile.h"
#include "PatternFormat.h"
#include "LoadProgress.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr qint64 FileSize = qint64(1) << 30;
// The file layer's cancel comes this long into the read.
constexpr auto CancelAfter = 200ms;
// The dialog's Cancel comes this long after the dialog showed.
constexpr auto ClickAfter = 200ms;
constexpr auto ShowAfter = 500ms;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

enum Content { Records, LineBreaks };

QString benchFile(Content content)
{
    static QTemporaryDir dir(QStringLiteral("/tmp/ondrel-bench-XXXXXX"));
    const QString path = dir.filePath(content == Records ? "records.lif" : "linebreaks.lif");
    if (QFile(path).size() == FileSize)
        return path;
    QByteArray block;
    if (content == Records) {
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += QByteArray::number(i % 181) + ',' + QByteArray::number((i / 181) % 181) + "\r\n";
        block.truncate(block.lastIndexOf('\n') + 1);
    } else {
        block = QByteArray(1 << 20, '\n');
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    while (file.size() + block.size() <= FileSize)
        file.write(block);
    if (content == Records)  // whole records up to the last byte
        file.write(QByteArray(FileSize - file.size() - 2, ' ') + "\r\n");
    else
        file.write(QByteArray(FileSize - file.size(), '\n'));
    file.close();
    return path;
}

// Notes when the first report came and stops once asked to.
struct TimedProgress : Progress {
    bool carryOn(std::int64_t, std::int64_t) override
    {
        if (firstReport == Clock::time_point())
            firstReport = Clock::now();
        return !cancel;
    }
    Clock::time_point firstReport;
    std::atomic<bool> cancel = false;
};

struct FileLayer {
    double wholeRead, firstReport, cancelToReturn;
};

FileLayer measureFileLayer(const QString &path)
{
    FileLayer out{};
    {
        pattern::Reader reader(pattern::MaxBound);
        TimedProgress progress;
        const auto start = Clock::now();
        readPatternFile(path, reader, &progress);
        out.wholeRead = msBetween(start, Clock::now());
        out.firstReport = msBetween(start, progress.firstReport);
    }
    pattern::Reader reader(pattern::MaxBound);
    TimedProgress progress;
    Clock::time_point requested;
    QFuture<void> canceller = background::run([&] {
        std::this_thread::sleep_for(CancelAfter);
        requested = Clock::now();
        progress.cancel = true;
    });
    const ReadOutcome outcome = readPatternFile(path, reader, &progress);
    const auto returned = Clock::now();
    canceller.waitForFinished();
    out.cancelToReturn = outcome.status == ReadOutcome::Cancelled ? msBetween(requested, returned) : -1;
    return out;
}

struct Window {
    double dialogShown, cancelToReturn, longestWithoutEvents;
};

// The read in the background under the window's LoadProgress; the user's
// Cancel comes ClickAfter once the dialog shows.
Window measureWindow(const QString &path, QWidget &parent)
{
    Clock::time_point lastTurn, shownAt, clicked, returned;
    double longest = 0;
    QEventLoop loop;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (shownAt != Clock::time_point())
            longest = std::max(longest, msBetween(lastTurn, now));
        lastTurn = now;
        if (shownAt != Clock::time_point())
            return;
        for (QProgressDialog *dialog : parent.findChildren<QProgressDialog *>())
            if (dialog->isVisible()) {
                shownAt = now;
                QTimer::singleShot(ClickAfter, dialog, [&clicked, dialog] {
                    clicked = Clock::now();
                    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                });
            }
    });
    turns.start();
    const auto start = Clock::now();
    bool cancelled = false;
    LoadProgress::watch<ReadOutcome>(
        &parent, QStringLiteral("Loading"), background::run([path](Progress &progress) {
            pattern::Reader reader(pattern::MaxBound);
            return readPatternFile(path, reader, &progress);
        }),
        [&](const QFuture<ReadOutcome> &read) {
            returned = Clock::now();
            cancelled = read.isCanceled();
            loop.quit();
        },
        ShowAfter);
    loop.exec();
    turns.stop();

    Window out{};
    out.dialogShown = shownAt != Clock::time_point() ? msBetween(start, shownAt) : -1;
    out.cancelToReturn = cancelled ? msBetween(clicked, returned) : -1;
    out.longestWithoutEvents = longest;
    return out;
}

void BM_ReadLargeFile(benchmark::State &state)
{
    const Content content = Content(state.range(0));
    const QString path = benchFile(content);
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QTest::qWaitForWindowExposed(&parent);

    std::vector<double> whole, first, cancel, shown, clickCancel, stretch;
    for (auto _ : state) {
        const FileLayer f = measureFileLayer(path);
        const Window w = measureWindow(path, parent);
        whole.push_back(f.wholeRead);
        first.push_back(f.firstReport);
        cancel.push_back(f.cancelToReturn);
        shown.push_back(w.dialogShown);
        clickCancel.push_back(w.cancelToReturn);
        stretch.push_back(w.longestWithoutEvents);
        state.SetIterationTime(f.wholeRead / 1000);
    }
    const std::string kind = content == Records ? "1 GB records" : "1 GB line breaks";
    state.counters["whole_read_ms"] = median(whole);
    reportRow({"g. " + kind + ": first progress (ms)", median(first), "whole read (ms)", median(whole), "~0"});
    reportRow({"g. " + kind + ": cancel to return (ms)", median(cancel), "whole read (ms)", median(whole), "~0"});
    reportRow({"g. " + kind + ": dialog shows at (ms)", median(shown), "delay before it (ms)",
               double(ShowAfter.count()), "~1"});
    reportRow({"g. " + kind + ": dialog Cancel to return (ms)", median(clickCancel), "turn of events (ms)", 20,
               "<= 1"});
    reportRow({"g. " + kind + ": longest without events (ms)", median(stretch), "turn of events (ms)", 20, "~1"});
}

}  // namespace

BENCHMARK(BM_ReadLargeFile)
    ->ArgName("linebreaks")
    ->Arg(Records)
    ->Arg(LineBreaks)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
