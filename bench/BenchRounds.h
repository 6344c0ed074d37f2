#pragma once
// The benchmarks' figures over interleaved rounds: each way's best and median time, and its
// ratio to a reference way timed in the same rounds (the median of the rounds' own ratios,
// so that a burst of load on the shared machine weighs on one round only); and rounds that
// print each way's seconds with the load average the machine had when the round began.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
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

// Wine shows the host's root as Z:.
inline std::string loadAverage()
{
    char line[128] = {};
    if (FILE* f = std::fopen("Z:\\proc\\loadavg", "r")) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
    }
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "unknown" : text;
}

// Rounds of ways run in turn: each way's seconds per round, best and median.
class Rounds {
public:
    explicit Rounds(std::vector<std::string> ways) : ways_(std::move(ways)), seconds_(ways_.size()) {}

    // Called before each round's first way.
    void beginRound() { loads_.push_back(loadAverage()); }
    void add(std::size_t way, double seconds) { seconds_[way].push_back(seconds); }

    double best(std::size_t way) const
    {
        return seconds_[way].empty() ? 0 : *std::min_element(seconds_[way].begin(), seconds_[way].end());
    }
    double median(std::size_t way) const
    {
        std::vector<double> s = seconds_[way];
        if (s.empty())
            return 0;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }

    // One line a round: the seconds of each way and the load beside them.
    void print() const
    {
        for (std::size_t r = 0; r < loads_.size(); ++r) {
            std::printf("round %zu:", r + 1);
            for (std::size_t w = 0; w < ways_.size(); ++w)
                if (r < seconds_[w].size())
                    std::printf("  %s %.3f s", ways_[w].c_str(), seconds_[w][r]);
            std::printf("  load %s\n", loads_[r].c_str());
        }
    }

private:
    std::vector<std::string> ways_;
    std::vector<std::vector<double>> seconds_;
    std::vector<std::string> loads_;
};

} // namespace bench
