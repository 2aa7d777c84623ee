#pragma once
#include "platform/print/PrinterQueue.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct _http_s;

// How one exchange with the print service runs: on a thread and a
// connection of its own, waited for by the caller only until the print's
// budget is spent. Used by PrinterQueue alone.
namespace platform::printer_queue::exchange {

using Clock = std::chrono::steady_clock;

// What the caller and the thread of one exchange share. When the caller
// gives up, the connection the thread has attached takes no more answers,
// so that whatever the service does (trickle its answer too) the thread's
// wait ends at once and the thread with it.
class CallerWait {
public:
    CallerWait() = default;
    ~CallerWait();
    CallerWait(const CallerWait&) = delete;
    CallerWait& operator=(const CallerWait&) = delete;

    // Thread side. Attach keeps its own descriptor of the socket `fd`, so
    // that giving up can never reach a descriptor that libcups has closed
    // and the system has handed out again; false when the caller has given
    // up already. Detach comes before the connection is closed.
    bool Attach(int fd);
    void Detach();
    bool GivenUp() const;
    // Runs `step` unless the caller has given up, under the lock that
    // giving up takes: what `step` records is then what the caller sees if
    // it gives up later. Whether it ran.
    bool RunIfStillWaiting(const std::function<void()>& step);

    // Caller side: waits until `done` holds or `deadline` has come; then
    // gives up. Whether `done` held.
    bool WaitUntil(Clock::time_point deadline, const std::function<bool()>& done);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool givenUp_ = false;
    int socket_ = -1;
};

// A connection to the print service whose every wait (connecting, reading,
// writing) ends at `deadline`, or when `caller` gives up. libcups
// only looks at the deadline when a wait passes with nothing received, so
// this bounds a silent service; one that trickles its answer is cut off by
// giving up.
class Connection {
public:
    Connection(Clock::time_point deadline, CallerWait* caller);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _http_s* get() const { return http_; }
    // Whether the service was reached.
    explicit operator bool() const { return http_ != nullptr; }
    // Whether the next request may begin: the time is not up and the caller
    // still waits.
    bool NextRequestMayBegin() const;

private:
    static int BeforeDeadline(_http_s*, void* self);

    const Clock::time_point deadline_;
    CallerWait* const caller_;
    _http_s* http_ = nullptr;
};

// libcups keeps its server per thread: the exchange's thread is given the
// caller's, host and port.
struct Server {
    QByteArray host;
    int port = 0;
    static Server OfCaller();
    void UseOnThisThread() const;
};

// Runs `run` on a thread of its own and waits for its result until the
// budget's deadline; the budget is charged with the wait. Past the
// deadline the caller gives up and goes on without a result; `run` finds
// its caller gone and its connection cut. The thread holds nothing of
// the caller's.
template <typename Result>
std::optional<Result> Exchange(ServiceBudget& budget, std::function<Result(CallerWait&, Clock::time_point)> run) {
    struct Shared {
        CallerWait caller;
        std::optional<Result> result;
    };
    if (budget.Left().count() <= 0) return std::nullopt;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + budget.Left();
    auto shared = std::make_shared<Shared>();
    std::thread([shared, run = std::move(run), deadline, server = Server::OfCaller()] {
        server.UseOnThisThread();
        Result result = run(shared->caller, deadline);
        shared->caller.RunIfStillWaiting([&] { shared->result = std::move(result); });
    }).detach();
    const bool done = shared->caller.WaitUntil(deadline, [&] { return shared->result.has_value(); });
    budget.Spend(Clock::now() - start);
    if (!done) return std::nullopt;
    return std::move(shared->result);
}

}  // namespace platform::printer_queue::exchange
