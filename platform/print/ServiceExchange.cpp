#include "platform/print/ServiceExchange.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::printer_queue::exchange {
namespace {

// How long one wait on the service lasts before the deadline is looked at.
constexpr double kWaitSliceSeconds = 0.1;

}  // namespace

CallerWait::~CallerWait() {
    if (socket_ >= 0) close(socket_);
}

bool CallerWait::Attach(int fd) {
    const std::lock_guard lock(mutex_);
    if (givenUp_) return false;
    socket_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return true;
}

void CallerWait::Detach() {
    const std::lock_guard lock(mutex_);
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

bool CallerWait::GivenUp() const {
    const std::lock_guard lock(mutex_);
    return givenUp_;
}

bool CallerWait::RunIfStillWaiting(const std::function<void()>& step) {
    {
        const std::lock_guard lock(mutex_);
        if (givenUp_) return false;
        step();
    }
    changed_.notify_all();
    return true;
}

bool CallerWait::WaitUntil(Clock::time_point deadline, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, deadline, done)) return true;
    givenUp_ = true;
    // Reading ends: a wait for an answer returns at once. Writing is left
    // alone, or libcups would take the failed write for a lost connection
    // and open a new one.
    if (socket_ >= 0) shutdown(socket_, SHUT_RD);
    return false;
}

Connection::Connection(Clock::time_point deadline, CallerWait* caller) : deadline_(deadline), caller_(caller) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(left.count()), nullptr);
    if (!http_) return;
    if (caller_ && !caller_->Attach(httpGetFd(http_))) {
        httpClose(http_);
        http_ = nullptr;
        return;
    }
    httpSetTimeout(http_, kWaitSliceSeconds, &Connection::BeforeDeadline, this);
}

Connection::~Connection() {
    if (!http_) return;
    if (caller_) caller_->Detach();
    httpClose(http_);
}

bool Connection::NextRequestMayBegin() const { return Clock::now() < deadline_ && !(caller_ && caller_->GivenUp()); }

// libcups asks after each empty slice whether to go on waiting.
int Connection::BeforeDeadline(http_t*, void* self) { return static_cast<Connection*>(self)->NextRequestMayBegin(); }

Server Server::OfCaller() { return {QByteArray(cupsServer()), ippPort()}; }

void Server::UseOnThisThread() const {
    cupsSetServer(host.constData());
    ippSetPort(port);
}

}  // namespace platform::printer_queue::exchange
