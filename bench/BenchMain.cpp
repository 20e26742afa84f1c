// ondrel_bench: the benchmarks, then the table of every figure beside its
// measuring stick.
#include "Results.h"
#include "Rule.h"
#include "RuleKernels.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

void releaseRunWindow();

// The processor's vector units, and the rule's path the program chose for it.
void printVectorUnits()
{
    __builtin_cpu_init();
    std::printf("Vector features:");
// __builtin_cpu_supports takes only a literal name.
#define ONDREL_FEATURE(name) \
    if (__builtin_cpu_supports(name)) \
        std::printf(" %s", name);
    ONDREL_FEATURE("popcnt") ONDREL_FEATURE("avx2") ONDREL_FEATURE("bmi2") ONDREL_FEATURE("avx512f")
    ONDREL_FEATURE("avx512vl") ONDREL_FEATURE("avx512bw") ONDREL_FEATURE("avx512dq") ONDREL_FEATURE("avx512cd")
    ONDREL_FEATURE("avx512vbmi") ONDREL_FEATURE("avx512vbmi2") ONDREL_FEATURE("avx512vpopcntdq")
    ONDREL_FEATURE("avx512bitalg") ONDREL_FEATURE("gfni")
#undef ONDREL_FEATURE
    namespace rule = universe::rule;
    std::printf("\nThe rule's path: %s%s\n", rule::name(rule::current()),
                rule::current() != rule::Path::Avx512 ? ""
                : rule::countsInVectors()             ? ", live cells counted with VPOPCNTDQ"
                                                      : ", live cells counted by a table of nibbles");
    if (rule::current() == rule::Path::Avx512)
        std::printf("The isotropic rules: %s\n", universe::rules::lookup() != universe::rules::Lookup::None
                                                      ? "looked up in their tables (VBMI, GFNI, BITALG)"
                                                      : "the bitwise kernels");
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    printVectorUnits();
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
