/*
 * Supplies the performance counter and its frequency from CLOCK_MONOTONIC in nanoseconds, unless a
 * test has put a function into one of the two function-local static seams, which then answers
 * instead; MonotonicNanoseconds always reads the clock directly.
 */
#include "platform/PerfCounter.h"

#include <time.h>

namespace platform {
namespace {

constexpr int64_t kTicksPerSecond = 1'000'000'000;

std::function<int64_t()>& CounterSeam() {
    static std::function<int64_t()> source;
    return source;
}

std::function<int64_t()>& FrequencySeam() {
    static std::function<int64_t()> frequency;
    return frequency;
}

}  // namespace

int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined into one tick count: 2 s and 500 ns give 2,000,000,500
    // ticks.
    return int64_t(now.tv_sec) * kTicksPerSecond + now.tv_nsec;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = FrequencySeam() ? FrequencySeam()() : kTicksPerSecond;
    return true;
}

bool QueryPerformanceCounter(int64_t* count) {
    *count = CounterSeam() ? CounterSeam()() : MonotonicNanoseconds();
    return true;
}

void SetPerformanceCounterForTest(std::function<int64_t()> source) { CounterSeam() = std::move(source); }

void SetPerformanceFrequencyForTest(std::function<int64_t()> frequency) { FrequencySeam() = std::move(frequency); }

}  // namespace platform
