// The bound on a speech run: a stuck run ends cleanly, a finished one is
// left alone.

#include "speech/TimeLimit.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

class SpeechTimeLimit : public ::testing::Test {
protected:
    // The test program runs threads of its own: each death test starts afresh.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SpeechTimeLimit, EndsAStuckRunWithExitCodeZero) {
    EXPECT_EXIT(
        {
            const tolvik::TimeLimit limit(100ms);
            std::this_thread::sleep_for(20s);  // stuck far beyond the limit
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SpeechTimeLimit, LeavesARunThatEndsInTimeAlone) {
    EXPECT_EXIT(
        {
            { const tolvik::TimeLimit limit(100ms); }
            std::this_thread::sleep_for(300ms);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace

namespace {

TEST_F(SpeechTimeLimit, AnExtensionMovesTheEndLater) {
    EXPECT_EXIT(
        {
            tolvik::TimeLimit limit(200ms);
            for (int i = 0; i < 6; ++i) {
                limit.Extend(100ms);
                std::this_thread::sleep_for(100ms);
            }
            std::_Exit(3);  // 600 ms in, past the first end
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            tolvik::TimeLimit limit(100ms);
            limit.Extend(100ms);
            std::this_thread::sleep_for(20s);  // stuck beyond the extended end
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
