#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cups/cups.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <ctime>
#include <thread>
#include <vector>

// Print services that misbehave, for the printing tests: they speak IPP
// over HTTP/1.1 as the print service does, on a Unix socket or on a TCP port
// of their own.
namespace fake_print {

// Takes connections and serves each with `serve` on a thread of its own;
// each connection stays open until the client closes it or the service
// ends.
class Service {
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& ending)>;
    // On the Unix socket `socketPath`.
    Service(const QString& socketPath, Serve serve);
    // On a TCP port of its own on 127.0.0.1.
    explicit Service(Serve serve);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // What names this service as the print server: the socket's path, or
    // "127.0.0.1:<port>".
    QString Address() const { return address_; }
    // Connections taken so far, and those of them the client has not
    // closed yet.
    int Taken() const;
    int Open() const;

private:
    void Listen();

    Serve serve_;
    QString address_;
    int listener_ = -1;
    std::atomic<bool> ending_ = false;
    mutable std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> servers_;
    std::thread taker_;
};

// One HTTP request's body (the IPP request, and a document after it, sent
// with a length or in chunks); empty when the connection ends first.
QByteArray ReadRequest(int fd);
ipp_op_t Operation(const QByteArray& request);
// An IPP answer to `request` over HTTP/1.1 with `status`; `add` adds the
// answer's attributes.
QByteArray Answer(const QByteArray& request, ipp_status_t status, const std::function<void(ipp_t*)>& add = {});
// Adds a printer group naming `name`.
void AddPrinter(ipp_t* answer, const char* name);
bool Send(int fd, const QByteArray& bytes);

// Takes every connection and never answers, nor reads what it is sent.
void NeverAnswer(int, const std::atomic<bool>&);
// Lists one printer, and answers every other request "busy".
void AnswerBusy(int fd, const std::atomic<bool>&);
// Trickles its answer to every request, the printer listing too: a byte
// every 50 ms of an answer that never ends.
void TrickleEverything(int fd, const std::atomic<bool>& ending);
// Lists one printer as AnswerBusy does, then trickles its answer to the
// questions about that printer and to a job.
void TrickleAfterListing(int fd, const std::atomic<bool>& ending);

// A print service with one queue that does with a job what a print service
// does (makes it, held if asked; takes its document; lets it go; cancels
// it; lists it, with every user's jobs whatever it is asked) as soon as it
// is asked, but answers each operation after the delay given for it. It
// answers a job's creation as CUPS does: the job pending-held while it
// waits for its document, held or not, and the reason job-hold-until-
// specified only when it holds the job.
class Queue {
public:
    using Delays = std::map<ipp_op_t, std::chrono::milliseconds>;
    // What the queue does with a job asked to be held.
    enum class Hold {
        Honoured,
        // It makes every job unheld, as a printer that does not support
        // holding does, and says that it ignored the request.
        IgnoredSaying,
        // The same, without saying so: a plain success.
        IgnoredSilently,
    };
    explicit Queue(Delays delays = {}, Hold hold = Hold::Honoured) : delays_(std::move(delays)), hold_(hold) {}

    struct Job {
        bool held = false;
        bool documentWhole = false;
        bool letGo = false;
        bool cancelled = false;
        // Whether a printer would have printed it: its document whole and
        // not held, or let go, before any cancel.
        bool printed = false;
        QByteArray name;  // the job's name and owner, as the creation gave them
        QByteArray owner;
        int ageSeconds = 0;  // how long before its creation's answer it was made
    };
    std::vector<Job> Jobs() const;
    // Puts a job made earlier, by whoever, in the queue; its id.
    int Add(Job job);
    // From now on, a request for any of `operations` is read whole, then
    // the connection is closed without doing what it asks or answering.
    void HangUpOn(std::set<ipp_op_t> operations);
    // From now on, `look` runs on the service's thread as each request
    // arrives, before it is done or answered.
    void OnRequest(std::function<void(ipp_op_t)> look);

    Service::Serve Serve();

private:
    QByteArray Handle(const QByteArray& request);
    QByteArray ListJobs(const QByteArray& request) const;
    void Wait(ipp_op_t operation, const std::atomic<bool>& ending) const;

    const Delays delays_;
    const Hold hold_;
    mutable std::mutex mutex_;
    std::set<ipp_op_t> hangUpOn_;
    std::function<void(ipp_op_t)> onRequest_;
    std::vector<Job> jobs_;  // job n has the id n + 1
    std::vector<std::time_t> created_;
};

}  // namespace fake_print
