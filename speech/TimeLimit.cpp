/*
 * A watcher thread waits under the mutex until the end, and wakes to check again after each Extend
 * or on destruction.
 */
#include "speech/TimeLimit.h"

#include <cstdlib>

namespace tolvik {

TimeLimit::TimeLimit(std::chrono::milliseconds limit) : end_(std::chrono::steady_clock::now() + limit) {
    watcher_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!done_) {
            // A timeout alone is not enough: an Extend may have moved the end while the lock was
            // being taken back.
            if (changed_.wait_until(lock, end_) == std::cv_status::timeout && !done_ &&
                std::chrono::steady_clock::now() >= end_)
                std::_Exit(0);
        }
    });
}

TimeLimit::~TimeLimit() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_one();
    watcher_.join();
}

void TimeLimit::Extend(std::chrono::microseconds more) {
    {
        const std::lock_guard lock(mutex_);
        end_ += more;
    }
    changed_.notify_one();
}

}  // namespace tolvik
