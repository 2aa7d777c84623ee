/*
 * Fixture for the reflex window tests. SetUp replaces the performance counter, random seed,
 * program directory and sound output with scripted versions and registers the test window's
 * factory; TearDown removes each again. The counter hands out the readings queued in counts and,
 * once they run out, steps by 1000 from the last one. Tests therefore queue only the readings they
 * check. Open and OpenWithTest show the window for a group and select a test, and Stimulus fires
 * the wait timer.
 */
#pragma once
#include "common/TestSupport.h"
#include "exercises/frmReflexesTest1.h"
#include "exercises/modPerfTimer.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

// The test window opened as the start window opens it, with the counter,
// the generator and the sound behind their seams.
class ReflexesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::forms::Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::RegisterWindow(tolvik::WindowId::Test, [] { return std::make_unique<tolvik::frmReflexesTest1>(); });
        platform::SetProgramDirectoryForTest(QStringLiteral(TOLVIK_PROGRAM_DIR));
        platform::SetSoundRecorder([this](const QString& path) { sounds << path; });
        platform::SetPerformanceCounterForTest([this] {
            // With the queue empty and lastCount at 5'000'000'000, successive reads return
            // 5'000'001'000, then 5'000'002'000.
            if (counts.empty()) return lastCount += 1000;
            lastCount = counts.front();
            counts.pop_front();
            return lastCount;
        });
        platform::SetRandomSeedForTest(20240601u);
        // These timer values are namespace globals that carry over between tests, so they are
        // cleared here.
        tolvik::PerfFrequency = tolvik::PerfCountStart = tolvik::PerfCountEnd = 0;
        tolvik::PerfCallOverhead = tolvik::ReactionTickTotal = 0;
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        platform::SetSoundRecorder(nullptr);
        platform::SetPerformanceCounterForTest(nullptr);
        platform::SetPerformanceFrequencyForTest(nullptr);
        platform::SetRandomSeedForTest(std::nullopt);
        platform::FeedRandomForTest({});
        platform::SetProgramDirectoryForTest({});
        platform::forms::Form::SetRunEndedHandler(nullptr);
    }

    tolvik::frmReflexesTest1& W() {
        return *static_cast<tolvik::frmReflexesTest1*>(tolvik::Window(tolvik::WindowId::Test));
    }
    // 1 数字と計算, 2 判断と動作.
    tolvik::frmReflexesTest1& Open(int group) {
        tolvik::TrainingType = static_cast<int16_t>(group);
        W().Show();
        return W();
    }
    // Opens the window's group with `test` (1-8) selected.
    tolvik::frmReflexesTest1& OpenWithTest(int test) {
        // Tests 1 to 4 belong to group 2 and tests 5 to 8 to group 1; the option index is test −
        // 1.
        Open(test <= 4 ? 2 : 1);
        W().optTest(test - 1).SetValue(true);
        return W();
    }
    // The random wait runs out: the stimulus shows.
    void Stimulus() { ASSERT_TRUE(W().Timer1.FireNow()); }

    QStringList Times() { return Captions(W().lblTime); }
    QStringList Marks() { return Captions(W().lblAns); }
    static QStringList Captions(platform::forms::ControlArray<platform::forms::Label>& labels) {
        QStringList texts;
        for (int i = 0; i < labels.Count(); ++i) texts << labels(i).Caption();
        return texts;
    }

    std::deque<int64_t> counts;  // counter readings to come, in order
    int64_t lastCount = 5'000'000'000;
    QStringList sounds;
    testing_support::TempWorkDir dir;
    testing_support::ScriptedMessages messages;
};

