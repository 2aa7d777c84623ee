#include "platform/forms/Timer.h"

#include "platform/PerfCounter.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::forms {
namespace {

std::function<void()>& PreemptionHook() {
    static std::function<void()> hook;
    return hook;
}

// How long before its deadline a wait moves from Qt's timer to the precise
// wake: more than Qt's timer can be late, a millisecond of rounding and
// 0.1 % of the wait, with room for a busy machine.
qint64 PreciseStretchNs(qint64 left) { return 40'000'000 + left / 500; }

int CeilMs(qint64 nanoseconds) { return static_cast<int>((nanoseconds + 999999) / 1000000); }

}  // namespace

// ---- PreciseWake ----

PreciseWake::PreciseWake(QObject* parent) : QObject(parent) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;
    auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Nothing to read: the deadline was replaced after the descriptor
        // became readable.
        uint64_t expirations = 0;
        if (read(fd_, &expirations, sizeof expirations) == sizeof expirations && due_) due_();
    });
}

PreciseWake::~PreciseWake() {
    if (fd_ >= 0) close(fd_);
}

void PreciseWake::Arm(qint64 deadlineNs) { Set(deadlineNs); }

void PreciseWake::Disarm() { Set(0); }

void SetPreemptionForTest(std::function<void()> hook) { PreemptionHook() = std::move(hook); }

// Setting the descriptor drops the expirations of the deadline it replaces.
// Nothing may be read from it here: a deadline already past, or passing
// now, has its one expiration waiting there, and that is the wake.
void PreciseWake::Set(qint64 deadlineNs) {
    if (fd_ < 0) return;
    itimerspec when{};
    when.it_value.tv_sec = deadlineNs / 1000000000;
    when.it_value.tv_nsec = deadlineNs % 1000000000;
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
    if (deadlineNs && PreemptionHook()) PreemptionHook()();
}

// ---- Timer ----

void Timer::Create(Container& container, int interval, bool enabled) {
    Register(container);
    qtimer_ = new QTimer(container.ContainerWidget());
    qtimer_->setSingleShot(true);
    qtimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer_, &QTimer::timeout, Tie(), [this, t = qtimer_] {
        if (t == qtimer_) Continue();
    });
    precise_ = new PreciseWake(container.ContainerWidget());
    precise_->OnDue([this, p = precise_, tie = QPointer<QObject>(Tie())] {
        if (tie && p == precise_) Continue();
    });
    interval_ = std::max(0, interval);
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    if (!qtimer_) return;
    qtimer_->stop();
    if (precise_) precise_->Disarm();
    if (!enabled_ || interval_ <= 0) return;
    due_ = platform::MonotonicNanoseconds() + qint64(interval_) * 1000000;
    Arm();
}

void Timer::SetInterval(int milliseconds) {
    interval_ = std::max(0, milliseconds);
    Restart();
}

void Timer::SetEnabled(bool on) {
    enabled_ = on;
    Restart();
}

// Long stretches wait on Qt's timer, the last one on the precise wake.
void Timer::Arm() {
    if (!precise_ || !precise_->Usable()) return WaitOnQtTimer();
    const qint64 left = due_ - platform::MonotonicNanoseconds();
    const qint64 stretch = PreciseStretchNs(left);
    if (left > stretch) qtimer_->start(static_cast<int>((left - stretch) / 1000000));
    else precise_->Arm(due_);
}

// Without a timer descriptor Qt's timer waits it all, to the next whole
// millisecond. A deadline that passed before the clock was read (the thread
// was preempted since the deadline was set) is due at once: Qt refuses a
// negative interval and the timer would never tick.
void Timer::WaitOnQtTimer() {
    if (PreemptionHook()) PreemptionHook()();
    qtimer_->start(std::max(0, CeilMs(due_ - platform::MonotonicNanoseconds())));
}

void Timer::Continue() {
    if (!qtimer_ || !enabled_ || interval_ <= 0) return;
    if (platform::MonotonicNanoseconds() < due_) {
        Arm();
        return;
    }
    FireNow();
}

bool Timer::FireNow() {
    if (!qtimer_ || !enabled_ || interval_ <= 0 || !HandlersLive()) return false;
    Restart();  // the next countdown starts as this tick is handled
    if (tick_) tick_();
    return true;
}

void Timer::Detach() {
    if (qtimer_) {
        qtimer_->stop();
        qtimer_ = nullptr;  // deleted with the window
    }
    if (precise_) {
        precise_->Disarm();
        precise_ = nullptr;  // deleted with the window
    }
    enabled_ = false;
    Control::Detach();
}

}  // namespace platform::forms
