#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// The rows of the table that ondrel_bench prints at the end: each figure beside
// its measuring stick, both measured in the same benchmark, turn about.
struct ResultRow {
    std::string figure;
    double value;
    std::string stick;
    double stickValue;
    std::string target;  // how the ratio figure / stick should come out
};

inline std::vector<ResultRow> &resultRows()
{
    static std::vector<ResultRow> rows;
    return rows;
}

// A benchmark may run more than once; its last run is the one that counts.
inline void reportRow(const ResultRow &row)
{
    auto &rows = resultRows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const ResultRow &r) { return r.figure == row.figure; });
    if (it != rows.end())
        *it = row;
    else
        rows.push_back(row);
}

inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
