#pragma once
#include <QMarginsF>
#include <QString>
#include <chrono>
#include <optional>

class QIODevice;

// The system's print service (CUPS). Every exchange with it runs on a
// thread and a connection of its own, and the caller waits for it only
// until the print's budget is spent, so that a service that never answers,
// stops reading half-way, answers "busy" or trickles its answer cannot hold
// the window for more than a few seconds. An exchange the caller gives up
// has its connection cut, so its thread ends at once too.
namespace platform::printer_queue {

// How long one print may wait for the service over all its exchanges (the
// printer lookup, the queue lookup and the job's submission together). A
// wait ends at once when the time is up, however the service answers.
constexpr std::chrono::milliseconds kPrintBudget{3000};
// How long the close of the window that prints may wait for the service.
constexpr std::chrono::milliseconds kCloseBudget{1000};

// The waiting time left to one print; each exchange spends from it what it
// took.
class ServiceBudget {
public:
    explicit ServiceBudget(std::chrono::milliseconds total = kPrintBudget) : left_(total) {}
    std::chrono::milliseconds Left() const { return left_; }
    void Spend(std::chrono::steady_clock::duration used);

private:
    std::chrono::milliseconds left_;
};

// The queues the service knows; 0 when it cannot be reached or does not
// answer in time.
int Count(ServiceBudget& budget);

struct Queue {
    QString name;
    // The margins of the printable area of A4 paper in portrait, in
    // millimetres: the least the queue cannot print on.
    QMarginsF a4MarginsMm;
    // The resolution the queue prints at by default; 0 when it does not say.
    int dotsPerInch = 0;
};

// The default queue, or the first one when none is the default, with its
// printable area on A4 and its resolution. Empty, with
// `why` set, when there is none or the service failed.
std::optional<Queue> DefaultQueue(ServiceBudget& budget, QString& why);

// What became of a document sent to a queue.
enum class Sent {
    // The queue took the whole document and let the job print.
    Accepted,
    // It does not print: the job was never made, or it was made held and
    // is cancelled (or, where even the cancel failed, stays held).
    Failed,
    // The job was let go but the service did not say in time that it took
    // that; it was cancelled after, yet it may still print.
    MayPrint,
};

// Sends the PDF document `pdf` (read from its start to its end) to `queue`
// as one job named `jobName`. The job is made held, and let go to print
// only once the queue has the whole document and while the caller still
// waits; otherwise it is cancelled as soon as the caller stops waiting.
// Whether the queue holds the job is taken from its answer's reasons
// (job-hold-until-specified) alone. A queue that cannot hold a job, said
// or not, prints it once the document is whole: given up after the job
// was made there, it may print. Unless the job was accepted, `why` says
// what failed, and a cancel that failed too (the cancel has a second of
// its own beyond the budget).
Sent SubmitPdf(const QString& queue, const QString& jobName, QIODevice& pdf, ServiceBudget& budget, QString& why);

// A name for a new job of `program` that no other job has: `program`, a
// mark drawn once for this run, and the job's number in the run
// ("tolvik-0123456789abcdef-1").
QString NewJobName(const QString& program);

// Cancels the held jobs that given-up prints of `program` left on any
// queue of the service: only the user's own, asked for as the user and
// checked in the answer, and only those named by NewJobName for
// `program`. Another run's job is taken for left only once it has been
// held longer than a print in progress holds its job, so another copy's
// print is never cut short. Spends from `budget`; what is not done in it
// is left for the next time.
void CancelLeftJobs(const QString& program, ServiceBudget& budget);

// Whether a print of this run ended without the queue's word on its job
// (printed or cancelled), so that the job may be left held, and no
// CancelLeftJobs has since cancelled every job it found.
bool JobsMayBeLeft();

}  // namespace platform::printer_queue
