// ondrel_bench: the benchmarks, then the table of every figure beside its
// measuring stick.
#include "Results.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

void releaseRunWindow();

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    releaseRunWindow();
    benchmark::Shutdown();

    std::printf("\n%-52s %12s   %-34s %12s %8s  %s\n", "figure", "value", "measuring stick", "value", "ratio",
                "target");
    for (const ResultRow &row : resultRows())
        std::printf("%-52s %12.1f   %-34s %12.1f %8.2f  %s\n", row.figure.c_str(), row.value,
                    row.stick.c_str(), row.stickValue, row.stickValue ? row.value / row.stickValue : 0.0,
                    row.target.c_str());
    return 0;
}
