// The window timer on the real event loop: never early, restarted when set,
// and never stopped for good by a deadline that passes before its wake is
// armed or while it is being armed, with a timer descriptor or without.

#include "platform/PerfCounter.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::forms;
using namespace std::chrono_literals;

namespace {

class TimerForm : public Form {
public:
    TimerForm() : Form("frmTimer", ScaleMode::Twips) {
        tmr.OnTimer([this] { log << "tick"; });
    }

    QStringList log;
    Timer tmr;

protected:
    void BuildControls() override {
        SetClientSize(1500, 1500);
        tmr.Create(*this, 0, true);
    }
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show();
        form.log.clear();
    }
    void TearDown() override {
        SetPreemptionForTest(nullptr);
        form.Unload();
    }
    TimerForm form;
};

// Stands for the user-interface thread losing the processor for `pause`
// each time a wait is armed.
void PreemptEveryArming(std::chrono::microseconds pause) {
    SetPreemptionForTest([pause] { std::this_thread::sleep_for(pause); });
}

// Every file descriptor taken while it lives, so that no timer descriptor
// can be made.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 4096);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    }
    ~DescriptorsTaken() {
        for (const int fd : taken_) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

}  // namespace

TEST_F(TimerTest, TicksOnlyWhenOnWithAnInterval) {
    EXPECT_FALSE(form.tmr.FireNow());  // interval 0 never ticks
    form.tmr.SetInterval(50);
    EXPECT_TRUE(form.tmr.FireNow());
    form.tmr.SetEnabled(false);
    EXPECT_FALSE(form.tmr.FireNow());
    EXPECT_EQ(form.log, QStringList{"tick"});
}

TEST_F(TimerTest, IsNeverEarlyAndRestartsWhenSet) {
    QElapsedTimer clock;
    form.tmr.SetInterval(40);
    clock.start();
    QTest::qWait(20);
    form.tmr.SetInterval(40);  // a fresh countdown from here
    const qint64 restarted = clock.nsecsElapsed();
    qint64 tickedAt = 0;
    form.tmr.OnTimer([&] {
        if (!tickedAt) tickedAt = clock.nsecsElapsed();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return tickedAt != 0; }, 2000));
    EXPECT_GE(tickedAt - restarted, 40'000'000);
}

// Long waits run on Qt's timer first and on the precise wake for their last
// stretch; restarting in either stage drops the old deadline.
TEST_F(TimerTest, IsNeverEarlyInEitherStageOfALongWait) {
    std::vector<qint64> ticks;
    form.tmr.OnTimer([&] {
        ticks.push_back(platform::MonotonicNanoseconds());
        form.tmr.SetEnabled(false);
    });
    for (int interval : {150, 60}) {
        ticks.clear();
        form.tmr.SetInterval(interval);
        form.tmr.SetEnabled(true);
        QTest::qWait(30);  // 150: still on Qt's timer; 60: on the precise wake
        const qint64 restarted = platform::MonotonicNanoseconds();
        form.tmr.SetInterval(interval);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ticks.empty(); }, 3000)) << interval;
        QTest::qWait(interval);
        ASSERT_EQ(ticks.size(), 1u) << interval;
        EXPECT_GE(ticks[0] - restarted, qint64(interval) * 1'000'000) << interval;
    }
}

TEST_F(TimerTest, StopsWithItsWindow) {
    form.tmr.SetInterval(10);
    form.Unload();
    EXPECT_FALSE(form.tmr.Enabled());
    EXPECT_FALSE(form.tmr.FireNow());
    QTest::qWait(30);
    EXPECT_TRUE(form.log.isEmpty());
    form.Show();
}

// The wake's one expiration is the only news of a deadline that has passed:
// armed at a deadline already past, or one that passes while it is being
// armed, it still wakes, once.
TEST(PreciseWakeTest, WakesOnceForADeadlinePassedBeforeOrWhileArming) {
    struct Case {
        const char* name;
        qint64 deadlineFromNowNs;
        std::chrono::microseconds preempted;
    };
    for (const Case& c : {Case{"already past", -1'000'000, {}}, Case{"passes while armed", 200'000, 3'000us}}) {
        SCOPED_TRACE(c.name);
        PreciseWake wake(nullptr);
        ASSERT_TRUE(wake.Usable());
        int woken = 0;
        wake.OnDue([&] { ++woken; });
        if (c.preempted.count()) PreemptEveryArming(c.preempted);
        const qint64 deadline = platform::MonotonicNanoseconds() + c.deadlineFromNowNs;
        wake.Arm(deadline);
        SetPreemptionForTest(nullptr);
        ASSERT_GE(platform::MonotonicNanoseconds(), deadline);
        EXPECT_TRUE(QTest::qWaitFor([&] { return woken > 0; }, 1000));
        QTest::qWait(20);
        EXPECT_EQ(woken, 1);
    }
}

// A busy machine: every countdown of a 1 ms timer runs out while its wake is
// being armed. The timer keeps ticking, each tick arming the next.
TEST_F(TimerTest, KeepsTickingWhenEveryDeadlinePassesWhileItIsArmed) {
    PreemptEveryArming(3'000us);
    form.tmr.SetInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.log.size() >= 5; }, 2000)) << form.log.size() << " ticks";
    form.tmr.SetEnabled(false);
}

// Without a timer descriptor Qt's timer waits it all. When each deadline has
// passed by the time the wait is armed (a 1 ms timer on a thread preempted
// for 3 ms), the time left is negative: the timer must tick at once, not be
// refused by Qt and stop for good while it reports itself on.
TEST_F(TimerTest, KeepsTickingWithoutATimerDescriptorWhenEveryDeadlinePassesBeforeItIsArmed) {
    form.Unload();
    // The sanitizers' type checks need a descriptor of their own the first
    // time they see a type: they see this one here, while there are some.
    { PreciseWake(nullptr).Usable(); }
    {
        DescriptorsTaken taken;
        ASSERT_FALSE(PreciseWake(nullptr).Usable());
        form.Show();  // the window's timer made without a descriptor
    }
    PreemptEveryArming(3'000us);
    form.tmr.SetInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.log.size() >= 5; }, 2000)) << form.log.size() << " ticks";
    EXPECT_TRUE(form.tmr.Enabled());
    form.tmr.SetEnabled(false);
}
