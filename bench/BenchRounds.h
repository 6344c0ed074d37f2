#pragma once
// The benchmarks' figures over interleaved rounds: each way's best and median time, and its
// ratio to a reference way timed in the same rounds (the median of the rounds' own ratios,
// so that a burst of load on the shared machine weighs on one round only).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

struct Way {
    Way(const char* wayName) : name(wayName) {}
    const char* name;
    std::vector<double> seconds;
    std::uint64_t bytes = 0;
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double best(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

// One line per way: best and median rate; with a reference, the way's rate over the
// reference's (best against best, and the median of the rounds' ratios).
inline void printWays(const std::vector<Way>& ways, const Way* reference)
{
    std::printf("%-42s %12s %12s %9s %9s\n", "way", "best MiB/s", "median MiB/s", "x best", "x median");
    for (const Way& w : ways) {
        if (w.seconds.empty())
            continue;
        std::printf("%-42s %12.1f %12.1f", w.name, mibPerSecond(w.bytes, best(w.seconds)),
                    mibPerSecond(w.bytes, median(w.seconds)));
        if (reference && &w != reference && w.seconds.size() == reference->seconds.size()) {
            std::vector<double> ratios;
            for (std::size_t i = 0; i < w.seconds.size(); ++i)
                ratios.push_back(mibPerSecond(w.bytes, w.seconds[i]) /
                                 mibPerSecond(reference->bytes, reference->seconds[i]));
            std::printf(" %9.2f %9.2f",
                        mibPerSecond(w.bytes, best(w.seconds)) / mibPerSecond(reference->bytes, best(reference->seconds)),
                        median(ratios));
        }
        std::printf("  (%llu bytes, %zu rounds)\n", static_cast<unsigned long long>(w.bytes), w.seconds.size());
    }
}

} // namespace bench
