#include "speech/TimeLimit.h"

#include <cstdlib>

namespace tolvik {

TimeLimit::TimeLimit(std::chrono::milliseconds limit) {
    watcher_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        if (!cancelled_.wait_for(lock, limit, [this] { return done_; })) std::_Exit(0);
    });
}

TimeLimit::~TimeLimit() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    cancelled_.notify_one();
    watcher_.join();
}

}  // namespace tolvik
