#pragma once
#include <cstdint>
#include <deque>
#include <optional>

// The program's pseudo-random generator: a 64-bit Mersenne Twister.
namespace platform {

// Reseeds the generator from the clock, in nanoseconds.
void Randomize();

// The next value r, 0 <= r < 1, from 53 random bits: every multiple of
// 2^-53 in [0, 1) equally likely.
double Rnd();

// Seams for tests: a fixed seed that Randomize() uses instead of the
// clock (empty: the clock again), and values that Rnd() returns, in order,
// before it draws again.
void SetRandomSeedForTest(std::optional<uint64_t> seed);
void FeedRandomForTest(std::deque<double> values);

}  // namespace platform
