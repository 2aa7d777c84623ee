/*
 * Stands in for a print service on a Unix socket or a loopback TCP port. Service accepts
 * connections on one thread and gives each connection its own thread running a Serve function with
 * the socket and a shared ending flag. Helpers read HTTP requests with IPP bodies and build IPP
 * answers. Canned servers never answer, answer busy, or trickle an endless reply. Queue keeps a
 * table of jobs that listing, creating, sending, releasing and cancelling change under one mutex.
 */
#include "FakePrintService.h"

#include <QRegularExpression>
#include <QtEndian>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fake_print {

Service::Service(const QString& socketPath, Serve serve) : serve_(std::move(serve)), address_(socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    // The path must be shorter than sun_path, so the zeroed address still ends in a terminating
    // zero after the copy.
    EXPECT_LT(path.size(), static_cast<qsizetype>(sizeof address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Listen();
}

Service::Service(Serve serve) : serve_(std::move(serve)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    address_ = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    Listen();
}

void Service::Listen() {
    EXPECT_EQ(listen(listener_, 16), 0);
    taker_ = std::thread([this] {
        // The loop ends when accept fails, which the destructor causes by shutting the listener
        // down. Each fd is recorded before its thread starts, so Taken counts every accepted
        // connection.
        for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;) {
            const std::lock_guard lock(mutex_);
            fds_.push_back(fd);
            servers_.emplace_back([this, fd] { serve_(fd, ending_); });
        }
    });
}

// The order matters. ending_ is set first so serve loops can see it. Joining the taker before
// reading fds_ and servers_ without the lock ensures nothing is added any more. Shutting the
// connections down unblocks reads in the servers, and fds are closed only after the joins, so no
// server can use an fd number that has been reused.
Service::~Service() {
    ending_ = true;
    shutdown(listener_, SHUT_RDWR);
    taker_.join();
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    for (std::thread& server : servers_) server.join();
    for (int fd : fds_) close(fd);
    close(listener_);
}

int Service::Taken() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(fds_.size());
}

int Service::Open() const {
    const std::lock_guard lock(mutex_);
    int open = 0;
    for (int fd : fds_) {
        // Only POLLRDHUP is asked for, so unread data does not count as closed. A peer that
        // closed, or a hangup or error, which poll always reports, makes poll return 1.
        pollfd p{fd, POLLRDHUP, 0};
        open += poll(&p, 1, 0) == 0;
    }
    return open;
}

namespace {

// Reads more of the connection into `data`; false when it has ended.
bool ReadMore(int fd, QByteArray& data) {
    char buffer[4096];
    // A single read of at most 4096 bytes; a result of 0 at end of stream and a negative one on
    // error both return false.
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) data.append(buffer, got);
    return got > 0;
}

// The body of a chunked request, from `at` in `data` on; empty when the
// connection ends first.
QByteArray ReadChunks(int fd, QByteArray& data, qsizetype at) {
    QByteArray body;
    for (;;) {
        while (data.indexOf("\r\n", at) < 0)
            if (!ReadMore(fd, data)) return {};
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        // The size line is hex: "1a\r\n" announces 26 bytes.
        const qsizetype size = data.mid(at, lineEnd - at).toLongLong(nullptr, 16);
        at = lineEnd + 2;
        // Waits for the chunk's data plus its closing CRLF before taking it.
        while (data.size() < at + size + 2)
            if (!ReadMore(fd, data)) return {};
        // A zero-size chunk ends the body.
        if (size == 0) return body;
        body.append(data.mid(at, size));
        at += size + 2;
    }
}

// Feeds the byte array to ippReadIO through a callback that hands out at most the bytes still
// unread. The caller owns the returned ipp_t and must ippDelete it, as Handle does.
ipp_t* Parse(const QByteArray& body) {
    struct Reader {
        const QByteArray& data;
        qsizetype at = 0;
    } reader{body};
    ipp_t* ipp = ippNew();
    ippReadIO(
        &reader,
        [](void* from, ipp_uchar_t* buffer, size_t n) -> ssize_t {
            auto* r = static_cast<Reader*>(from);
            const qsizetype take = std::min<qsizetype>(static_cast<qsizetype>(n), r->data.size() - r->at);
            std::memcpy(buffer, r->data.constData() + r->at, static_cast<size_t>(take));
            r->at += take;
            return take;
        },
        1, nullptr, ipp);
    return ipp;
}

bool IsListing(const QByteArray& request) {
    const ipp_op_t operation = Operation(request);
    return operation == IPP_OP_CUPS_GET_PRINTERS;
}

// Answers a byte every 50 ms, an answer that never ends: an HTTP header
// promising a long body, then the IPP answer, then zeros.
void Trickle(int fd, const QByteArray& request, const std::atomic<bool>& ending) {
    // The real Content-Length is replaced by 100000000, so the client keeps waiting. Once the IPP
    // body has gone out, zeros follow at 20 bytes a second until the service ends or a send fails.
    const QByteArray answer = Answer(request, IPP_STATUS_OK, [](ipp_t* a) { AddPrinter(a, "Busy"); });
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100000000\r\n\r\n" +
                               answer.mid(answer.indexOf("\r\n\r\n") + 4);
    for (qsizetype at = 0; !ending; ++at) {
        const char byte = at < endless.size() ? endless[at] : '\0';
        if (!Send(fd, QByteArray(1, byte))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

QByteArray BusyAnswer(const QByteArray& request) {
    // Listings get a printer named "Busy" so the client finds a printer; every other request is
    // refused with the busy status.
    return IsListing(request) ? Answer(request, IPP_STATUS_OK, [](ipp_t* a) { AddPrinter(a, "Busy"); })
                              : Answer(request, IPP_STATUS_ERROR_BUSY);
}

}  // namespace

// An empty result means the connection ended, and a request with an empty body reads the same,
// which ends the serving loops. A client that expects 100-continue is told to go on, or it would
// hold back the body. A missing Content-Length means a length of 0.
QByteArray ReadRequest(int fd) {
    QByteArray data;
    while (!data.contains("\r\n\r\n"))
        if (!ReadMore(fd, data)) return {};
    const qsizetype bodyStart = data.indexOf("\r\n\r\n") + 4;
    const QByteArray header = data.left(bodyStart).toLower();
    if (header.contains("expect: 100-continue")) Send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    if (header.contains("transfer-encoding: chunked")) return ReadChunks(fd, data, bodyStart);
    static const QRegularExpression lengthField(QStringLiteral("content-length: *(\\d+)"));
    const qsizetype length = lengthField.match(QString::fromLatin1(header)).captured(1).toLongLong();
    while (data.size() < bodyStart + length)
        if (!ReadMore(fd, data)) return {};
    return data.mid(bodyStart, length);
}

ipp_op_t Operation(const QByteArray& request) {
    // An IPP request starts with a two-byte version; bytes 2–3 hold the operation code,
    // big-endian.
    return static_cast<ipp_op_t>(qFromBigEndian<quint16>(request.constData() + 2));
}

// Builds an IPP 2.0 response that echoes the request id from bytes 4–7. Charset and language come
// first, then what `add` adds. The result is wrapped in HTTP 200 with the exact Content-Length
// even when the IPP status is an error.
QByteArray Answer(const QByteArray& request, ipp_status_t status, const std::function<void(ipp_t*)>& add) {
    ipp_t* response = ippNew();
    ippSetVersion(response, 2, 0);
    ippSetStatusCode(response, status);
    ippSetRequestId(response, qFromBigEndian<qint32>(request.constData() + 4));
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    if (add) add(response);
    QByteArray body;
    ippWriteIO(
        &body,
        [](void* to, ipp_uchar_t* bytes, size_t n) -> ssize_t {
            static_cast<QByteArray*>(to)->append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
            return static_cast<ssize_t>(n);
        },
        1, nullptr, response);
    ippDelete(response);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

void AddPrinter(ipp_t* answer, const char* name) {
    // The separator puts each printer in its own attribute group, so several calls list several
    // printers.
    ippAddSeparator(answer);
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name);
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                 (QByteArray("ipp://localhost/printers/") + name).constData());
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
}

bool Send(int fd, const QByteArray& bytes) {
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE. The result is true
    // only when one call took every byte.
    return send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Returns without reading, and the connection stays open until the destructor shuts it down, so
// the client waits.
void NeverAnswer(int, const std::atomic<bool>&) {}

void AnswerBusy(int fd, const std::atomic<bool>&) {
    for (QByteArray request; !(request = ReadRequest(fd)).isEmpty();)
        if (!Send(fd, BusyAnswer(request))) return;
}

// The first request, whatever it asks, is trickled.
void TrickleEverything(int fd, const std::atomic<bool>& ending) {
    const QByteArray request = ReadRequest(fd);
    if (!request.isEmpty()) Trickle(fd, request, ending);
}

void TrickleAfterListing(int fd, const std::atomic<bool>& ending) {
    for (QByteArray request; !(request = ReadRequest(fd)).isEmpty();) {
        const ipp_op_t operation = Operation(request);
        // Earlier requests, such as listings, get BusyAnswer; only the first printer lookup or job
        // creation is trickled.
        if (operation == IPP_OP_GET_PRINTER_ATTRIBUTES || operation == IPP_OP_CREATE_JOB)
            return Trickle(fd, request, ending);
        if (!Send(fd, BusyAnswer(request))) return;
    }
}

std::vector<Queue::Job> Queue::Jobs() const {
    const std::lock_guard lock(mutex_);
    return jobs_;
}

int Queue::Add(Job job) {
    const std::lock_guard lock(mutex_);
    // created_ runs parallel to jobs_, and the creation time is set back by ageSeconds. The
    // returned id is the job's 1-based position, as in Handle.
    created_.push_back(std::time(nullptr) - job.ageSeconds);
    jobs_.push_back(std::move(job));
    return static_cast<int>(jobs_.size());
}

void Queue::HangUpOn(std::set<ipp_op_t> operations) {
    const std::lock_guard lock(mutex_);
    hangUpOn_ = std::move(operations);
}

void Queue::OnRequest(std::function<void(ipp_op_t)> look) {
    const std::lock_guard lock(mutex_);
    onRequest_ = std::move(look);
}

Service::Serve Queue::Serve() {
    return [this](int fd, const std::atomic<bool>& ending) {
        for (QByteArray request; !(request = ReadRequest(fd)).isEmpty();) {
            std::function<void(ipp_op_t)> look;
            // The callback is copied under the lock and called without it, so it may itself call
            // Queue methods.
            if (const std::lock_guard lock(mutex_); onRequest_) look = onRequest_;
            if (look) look(Operation(request));
            if (const std::lock_guard lock(mutex_); hangUpOn_.count(Operation(request))) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            // The state changes at once and only the answer is delayed, so a client that gives up
            // still leaves its change behind.
            const QByteArray answer = Handle(request);
            Wait(Operation(request), ending);
            if (ending || !Send(fd, answer)) return;
        }
    };
}

// Every job, whoever asks: the program must pick its own. Called with the
// lock held.
QByteArray Queue::ListJobs(const QByteArray& request) const {
    return Answer(request, IPP_STATUS_OK, [this](ipp_t* a) {
        const int now = static_cast<int>(std::time(nullptr));
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            const Job& job = jobs_[i];
            // Cancelled wins over printed, and printed wins over held. A job that is neither held
            // nor has its whole document is also listed as held; for example, a job just created
            // without a hold shows as held until its document arrives.
            const ipp_jstate_t state = job.cancelled  ? IPP_JSTATE_CANCELED
                                       : job.printed  ? IPP_JSTATE_COMPLETED
                                       : job.held || !job.documentWhole ? IPP_JSTATE_HELD
                                                                        : IPP_JSTATE_PENDING;
            ippAddSeparator(a);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", static_cast<int>(i + 1));
            ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, job.name.constData());
            ippAddString(a, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, job.owner.constData());
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", static_cast<int>(created_[i]));
            ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-printer-up-time", now);
        }
    });
}

void Queue::Wait(ipp_op_t operation, const std::atomic<bool>& ending) const {
    // delays_ maps operations to durations; operations missing from it are answered without delay.
    const auto delay = delays_.find(operation);
    if (delay == delays_.end()) return;
    const auto until = std::chrono::steady_clock::now() + delay->second;
    // Sleeping in 10 ms steps lets the ending flag cut a long delay short.
    while (!ending && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Does what `request` asks at once, and gives the answer to send.
QByteArray Queue::Handle(const QByteArray& request) {
    const std::unique_ptr<ipp_t, void (*)(ipp_t*)> ipp(Parse(request), ippDelete);
    const std::lock_guard lock(mutex_);
    const int id = ippGetInteger(ippFindAttribute(ipp.get(), "job-id", IPP_TAG_INTEGER), 0);
    // An id outside 1..size, including a request with no job-id, leaves job null, so job
    // operations are refused.
    Job* job = id >= 1 && id <= static_cast<int>(jobs_.size()) ? &jobs_[id - 1] : nullptr;
    const auto withJob = [](int jobId) {
        return [jobId](ipp_t* a) { ippAddInteger(a, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId); };
    };
    switch (Operation(request)) {
        case IPP_OP_CUPS_GET_PRINTERS:
        case IPP_OP_CUPS_GET_DEFAULT:
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            return Answer(request, IPP_STATUS_OK, [](ipp_t* a) { AddPrinter(a, "Fake"); });
        case IPP_OP_CREATE_JOB: {
            const char* hold = ippGetString(ippFindAttribute(ipp.get(), "job-hold-until", IPP_TAG_ZERO), 0, nullptr);
            // A job is held only when hold_ is Hold::Honoured and job-hold-until is "indefinite".
            // With Hold::IgnoredSaying, any hold given is answered with OK-ignored but not kept.
            // Any other hold_ setting neither holds nor says so.
            const bool held = hold_ == Hold::Honoured && hold && std::strcmp(hold, "indefinite") == 0;
            const auto text = [&ipp](const char* name) {
                return QByteArray(ippGetString(ippFindAttribute(ipp.get(), name, IPP_TAG_NAME), 0, nullptr));
            };
            jobs_.push_back(Job{held, false, false, false, false, text("job-name"), text("requesting-user-name")});
            created_.push_back(std::time(nullptr));
            const int newId = static_cast<int>(jobs_.size());
            return Answer(request, hold_ == Hold::IgnoredSaying && hold ? IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED : IPP_STATUS_OK,
                          [newId, held](ipp_t* a) {
                              ippAddInteger(a, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", newId);
                              // The answer always reports held, with the reason job-incoming when
                              // the job was not held, since the document has not yet been sent.
                              ippAddInteger(a, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
                              ippAddString(a, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr,
                                           held ? "job-hold-until-specified" : "job-incoming");
                          });
        }
        case IPP_OP_GET_JOBS:
            return ListJobs(request);
        case IPP_OP_SEND_DOCUMENT:
            if (!job || job->cancelled) return Answer(request, IPP_STATUS_ERROR_NOT_POSSIBLE);
            job->documentWhole = true;
            // A held job prints only if it was released first; otherwise it waits for RELEASE_JOB.
            job->printed = !job->held || job->letGo;
            return Answer(request, IPP_STATUS_OK, withJob(id));
        case IPP_OP_RELEASE_JOB:
            if (!job || job->cancelled || !job->held) return Answer(request, IPP_STATUS_ERROR_NOT_POSSIBLE);
            job->letGo = true;
            // A release before the document arrives does not print yet; SEND_DOCUMENT prints it
            // later because letGo is set.
            job->printed = job->documentWhole;
            return Answer(request, IPP_STATUS_OK);
        case IPP_OP_CANCEL_JOB:
            // Cancelling is refused once a job has printed; cancelling an already cancelled job
            // succeeds again.
            if (!job || job->printed) return Answer(request, IPP_STATUS_ERROR_NOT_POSSIBLE);
            job->cancelled = true;
            return Answer(request, IPP_STATUS_OK);
        default:
            return Answer(request, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
    }
}

}  // namespace fake_print
