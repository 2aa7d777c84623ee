/*
 * One generator state, built on first use and seeded from the clock, serves every call: Rnd()
 * returns fed test values first, then engine draws, and Randomize() reseeds from the fixed test
 * seed when one is set, else from the clock.
 */
#include "platform/Random.h"

#include "platform/PerfCounter.h"

#include <random>

namespace platform {
namespace {

struct Generator {
    std::mt19937_64 engine{uint64_t(MonotonicNanoseconds())};
    std::optional<uint64_t> fixedSeed;
    std::deque<double> fed;
};

Generator& State() {
    static Generator generator;
    return generator;
}

}  // namespace

void Randomize() {
    Generator& g = State();
    g.engine.seed(g.fixedSeed ? *g.fixedSeed : uint64_t(MonotonicNanoseconds()));
}

double Rnd() {
    Generator& g = State();
    if (!g.fed.empty()) {
        const double value = g.fed.front();
        g.fed.pop_front();
        return value;
    }
    // The top 53 of the 64 bits are scaled by 2^-53, so all ones gives 1 - 2^-53, just under 1.
    return double(g.engine() >> 11) * 0x1.0p-53;
}

void SetRandomSeedForTest(std::optional<uint64_t> seed) { State().fixedSeed = seed; }

void FeedRandomForTest(std::deque<double> values) { State().fed = std::move(values); }

}  // namespace platform
