/*
 * Checks the performance counter and the random number source. The counter must read nanoseconds
 * from the monotonic clock with a frequency of 10^9. Test hooks can replace the counter and
 * frequency values, and passing null restores the real ones. Rnd must return values in [0, 1) that
 * are multiples of 2^-53. A fixed seed must repeat its sequence after Randomize, an unset seed
 * must not, and values fed in by the test come out in order.
 */
#include "platform/PerfCounter.h"
#include "platform/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

TEST(PerfCounterTest, CountsNanosecondsOnTheMonotonicClock) {
    int64_t frequency = 0, first = 0, second = 0;
    EXPECT_TRUE(platform::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1'000'000'000);
    const int64_t before = platform::MonotonicNanoseconds();
    platform::QueryPerformanceCounter(&first);
    platform::QueryPerformanceCounter(&second);
    EXPECT_GE(first, before);
    EXPECT_GE(second, first);
    EXPECT_LE(second, platform::MonotonicNanoseconds());
}

TEST(PerfCounterTest, TheSeamFeedsChosenValuesAndLetsGo) {
    int64_t next = 41;
    platform::SetPerformanceCounterForTest([&] { return ++next; });
    platform::SetPerformanceFrequencyForTest([] { return int64_t(0); });
    int64_t count = 0, frequency = 7;
    platform::QueryPerformanceCounter(&count);
    platform::QueryPerformanceFrequency(&frequency);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(frequency, 0);
    platform::SetPerformanceCounterForTest(nullptr);
    platform::SetPerformanceFrequencyForTest(nullptr);
    platform::QueryPerformanceCounter(&count);
    // With the hook removed the count comes from the real clock again, not from the test's small
    // numbers.
    EXPECT_GT(count, 1'000'000);
}

TEST(RandomTest, DrawsFiftyThreeBitValuesInTheHalfOpenUnitInterval) {
    platform::SetRandomSeedForTest(7u);
    platform::Randomize();
    std::set<int> waits;
    for (int i = 0; i < 200'000; ++i) {
        const double r = platform::Rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // r times 2^53 is a whole number only when r is a multiple of 2^-53.
        ASSERT_EQ(std::ldexp(r, 53), std::floor(std::ldexp(r, 53)));  // a multiple of 2^-53
        // floor(1000 * r) + 800 maps [0, 1) onto the whole numbers 800 to 1799.
        waits.insert(int(std::floor(1000 * r)) + 800);
    }
    EXPECT_EQ(waits.size(), 1000u);  // every wait from 800 to 1799 comes up
    EXPECT_EQ(*waits.begin(), 800);
    EXPECT_EQ(*waits.rbegin(), 1799);
    platform::SetRandomSeedForTest(std::nullopt);
}

TEST(RandomTest, ASeedRepeatsItsSequenceAndTheClockDoesNot) {
    platform::SetRandomSeedForTest(99u);
    platform::Randomize();
    const double a = platform::Rnd(), b = platform::Rnd();
    // Randomize with the same seed restarts the sequence, so a and b come out again.
    platform::Randomize();
    EXPECT_EQ(platform::Rnd(), a);
    EXPECT_EQ(platform::Rnd(), b);
    platform::SetRandomSeedForTest(std::nullopt);
    // Without a seed Randomize starts from the clock, so two starts give different first values.
    platform::Randomize();
    const double c = platform::Rnd();
    platform::Randomize();
    EXPECT_NE(platform::Rnd(), c);
    platform::FeedRandomForTest({0.25, 0.5});
    EXPECT_EQ(platform::Rnd(), 0.25);
    EXPECT_EQ(platform::Rnd(), 0.5);
}
