#pragma once
// Percentiles of times measured one by one, reported as Google Benchmark
// counters in milliseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <QtGlobal>
#include <string>
#include <vector>

namespace bench_support {

// The p-th percentile (nearest rank) of times in nanoseconds, in
// milliseconds; NaN for none.
inline double PercentileMs(std::vector<qint64> ns, double p) {
    if (ns.empty()) return NAN;
    std::sort(ns.begin(), ns.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * double(ns.size())));
    return double(ns[std::clamp<std::size_t>(rank, 1, ns.size()) - 1]) / 1e6;
}

// NAME_p50_ms, NAME_p99_ms and NAME_max_ms.
inline void ReportPercentiles(benchmark::State& state, const std::string& name, const std::vector<qint64>& ns) {
    state.counters[name + "_p50_ms"] = PercentileMs(ns, 0.50);
    state.counters[name + "_p99_ms"] = PercentileMs(ns, 0.99);
    state.counters[name + "_max_ms"] = PercentileMs(ns, 1.0);
}

}  // namespace bench_support
