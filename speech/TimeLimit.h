#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tolvik {

// Ends the process at once, with exit code 0, when the object still exists
// after `limit`: a stuck sound device must never leave the speech program
// hanging. Destroying the object in time cancels it.
class TimeLimit {
public:
    explicit TimeLimit(std::chrono::milliseconds limit);
    ~TimeLimit();
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace tolvik
