// How fast the pattern readers take a large file, beside `cat` of the same
// file: 256 MiB of the program's own records, and 256 MiB of RLE, both in
// the page cache, read through the file layer as Load reads them. The RLE
// file is a soup of the whole universe followed by the same rows once more
// with every cell dead, as often as the size needs: rows past the header's
// box that hold no live cell are valid, so the whole file is read, with the
// counts, letters and row ends of a real pattern.
#include "PatternFile.h"
#include "PatternFormat.h"
#include "Results.h"
#include "Soup.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 FileSize = qint64(256) << 20;

enum Kind { Records, Rle };

void fail(const char *what, const QString &path)
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(path));
    std::abort();
}

// The soup's rows as RLE runs, live or all dead, each row ended by '$' and
// lines of at most 70 characters.
std::string rleRows(bool live)
{
    std::vector<bool> grid(181 * 181);
    for (auto [x, y] : soup(SoupSeed))
        grid[std::size_t(y) * 181 + std::size_t(x)] = true;
    std::string out;
    std::string line;
    const auto add = [&](std::string run) {
        if (line.size() + run.size() > 70) {
            out += line + '\n';
            line.clear();
        }
        line += run;
    };
    for (int y = 0; y < 181; ++y) {
        for (int x = 0; x < 181;) {
            const bool state = grid[std::size_t(y) * 181 + std::size_t(x)];
            int n = 1;
            while (x + n < 181 && grid[std::size_t(y) * 181 + std::size_t(x + n)] == state)
                ++n;
            add((n > 1 ? std::to_string(n) : std::string()) + (state && live ? 'o' : 'b'));
            x += n;
        }
        add("$");
    }
    return out + line + '\n';
}

QString benchFile(Kind kind)
{
    static QTemporaryDir dir(QStringLiteral("/tmp/ondrel-bench-XXXXXX"));
    const QString path = dir.filePath(kind == Records ? "records.lif" : "soup.rle");
    if (QFile(path).size() >= FileSize)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write", path);
    QByteArray block;
    if (kind == Records) {
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += QByteArray::number(i % 181) + ',' + QByteArray::number((i / 181) % 181) + "\r\n";
        block.truncate(block.lastIndexOf('\n') + 1);
    } else {
        file.write("#N soup\n#C the universe's soup, then dead rows\nx = 181, y = 181, rule = B3/S23\n");
        file.write(QByteArray::fromStdString(rleRows(true)));
        const QByteArray dead = QByteArray::fromStdString(rleRows(false));
        while (block.size() < (1 << 20))
            block += dead;
    }
    while (file.size() < FileSize)
        file.write(block);
    if (kind == Rle)
        file.write("!\n");
    file.close();
    return path;
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ReaderThroughput(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const QString path = benchFile(kind);
    const double megabytes = double(QFile(path).size()) / 1e6;
    const auto catSeconds = [&] {
        return secondsOf([&] {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(QStringLiteral("cat"), {path});
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                fail("cat failed on", path);
        });
    };
    const auto readerSeconds = [&] {
        return secondsOf([&] {
            pattern::Reader patternReader(pattern::MaxBound);
            if (!readPatternFile(path, patternReader).read())
                fail("the reader refused", path);
        });
    };
    // Once untimed: the file just written is still being flushed to disk.
    catSeconds();
    readerSeconds();
    std::vector<double> reader, cat;
    for (auto _ : state) {
        // Turn about, so both meet the same machine.
        cat.push_back(megabytes / catSeconds());
        reader.push_back(megabytes / readerSeconds());
        state.SetIterationTime(megabytes / reader.back());
    }
    const std::string name = kind == Records ? "h. own records, 256 MiB" : "h. RLE soup, 256 MiB";
    const double goal = kind == Records ? 1000 : 500;
    state.counters["MB_per_s"] = median(reader);
    reportRow({name + ": read (MB/s)", median(reader), "cat of the same file (MB/s)", median(cat), "as high as it goes"});
    reportRow({name + ": read (MB/s)  ", median(reader), "goal (MB/s)", goal, ">= 1"});
}

}  // namespace

BENCHMARK(BM_ReaderThroughput)
    ->ArgName("rle")
    ->Arg(Records)
    ->Arg(Rle)
    // The median of many: another program's burst on a shared machine slows a
    // few of them, not the middle one.
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
