#pragma once
#include <cstdint>
#include <functional>

// The high-resolution performance counter: a monotonic count of 1 ns ticks
// (CLOCK_MONOTONIC), 1,000,000,000 ticks per second.
namespace platform {

// Store the ticks per second, or the current count, into the value given.
// They always succeed here; the result is there for callers that ask.
bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* count);

// CLOCK_MONOTONIC in nanoseconds, never through the test seam below; what
// the window timers measure their waits on.
int64_t MonotonicNanoseconds();

// Seams for tests: while set, counter readings come from `source` and the
// frequency is `frequency`. Pass null / an empty value to go back to the
// system's.
void SetPerformanceCounterForTest(std::function<int64_t()> source);
void SetPerformanceFrequencyForTest(std::function<int64_t()> frequency);

}  // namespace platform
