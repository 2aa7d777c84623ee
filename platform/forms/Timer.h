#pragma once
#include "platform/forms/Control.h"

#include <QObject>
#include <functional>

class QTimer;

namespace platform::forms {

// Wakes the user-interface thread at a deadline on CLOCK_MONOTONIC to the
// microsecond, through a timer descriptor that the event loop watches.
// Qt's own timers wake at whole milliseconds, and Linux lets a poll run late
// by 0.1 % of its length, so they serve only the long stretch of a wait.
// A deadline that has passed before or while it is armed still wakes, at
// once.
class PreciseWake : public QObject {
public:
    explicit PreciseWake(QObject* parent);
    ~PreciseWake() override;
    PreciseWake(const PreciseWake&) = delete;
    PreciseWake& operator=(const PreciseWake&) = delete;

    void OnDue(std::function<void()> due) { due_ = std::move(due); }
    bool Usable() const { return fd_ >= 0; }
    // Replaces any earlier deadline, and a wake of it not yet handled.
    void Arm(qint64 deadlineNs);
    void Disarm();

private:
    void Set(qint64 deadlineNs);

    int fd_ = -1;
    std::function<void()> due_;
};

// Seam for tests: stands for the user-interface thread losing the processor
// where a wait is armed: right after the timer descriptor is given a
// deadline, and, without a descriptor, after the deadline is fixed and
// before the time left to it is read. Empty for none.
void SetPreemptionForTest(std::function<void()> hook);

// A window timer: an interval in milliseconds and an on/off switch. Setting
// either starts a fresh countdown; an interval of 0 never ticks; a tick never
// comes early, measured on CLOCK_MONOTONIC, and comes well within a
// millisecond of its time. The next countdown starts when a tick is handled.
class Timer : public Control {
public:
    using Handler = std::function<void()>;

    void Create(Container& container, int interval, bool enabled);
    int Interval() const { return interval_; }
    bool Enabled() const override { return enabled_; }
    void SetInterval(int milliseconds);
    void SetEnabled(bool on) override;
    void OnTimer(Handler handler) { tick_ = std::move(handler); }
    void Detach() override;

    // For tests: ticks at once as if the countdown had run out, when the
    // timer would tick at all. Returns whether it ticked.
    bool FireNow();
    // When the running countdown runs out, on the monotonic clock in
    // nanoseconds (platform::MonotonicNanoseconds); for measuring lateness.
    qint64 DueNanoseconds() const { return due_; }

private:
    void Restart();
    void Arm();
    void WaitOnQtTimer();
    void Continue();

    QTimer* qtimer_ = nullptr;        // the long stretch of a wait
    PreciseWake* precise_ = nullptr;  // its last few tens of milliseconds
    qint64 due_ = 0;
    int interval_ = 0;
    bool enabled_ = false;
    Handler tick_;
};

}  // namespace platform::forms
