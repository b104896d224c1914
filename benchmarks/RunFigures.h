#pragma once
// A figure measured in several runs, as every benchmark prints it: the least
// and the median.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench_support {

constexpr int kRuns = 5;

struct MinMedian {
    double minimum = 0;
    double median = 0;
};

inline MinMedian MinAndMedian(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median};
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds of each of runs calls of run.
inline std::vector<double> TimedRuns(int runs, const std::function<void()>& run) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(SecondsSince(start));
    }
    return seconds;
}

}  // namespace bench_support
