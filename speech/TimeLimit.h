#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tolvik {

// Ends the process at once, with exit code 0, when the object still exists
// at its end: a stuck sound device must never leave the speech program
// hanging. The end lies `limit` after the object's creation and moves later
// with each Extend. Destroying the object in time cancels it.
class TimeLimit {
public:
    explicit TimeLimit(std::chrono::milliseconds limit);
    ~TimeLimit();
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    // Moves the end `more` later. Safe from any thread.
    void Extend(std::chrono::microseconds more);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point end_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace tolvik
