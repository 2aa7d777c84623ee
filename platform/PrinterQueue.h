#pragma once
#include <QMarginsF>
#include <QString>
#include <chrono>
#include <optional>

class QIODevice;

// The system's print service (CUPS). Every exchange with it runs on a
// thread and a connection of its own, and the caller waits for it only
// until the print's budget is spent, so
// that a service that never answers, stops reading half-way, answers
// "busy" or trickles its answer cannot hold the window for more than a few
// seconds.
namespace platform::printer_queue {

// How long one print may wait for the service over all its exchanges (the
// printer lookup, the queue lookup and the job's submission together). A
// wait ends at once when the time is up, however the service answers.
constexpr std::chrono::milliseconds kPrintBudget{3000};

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

// Sends the PDF document `pdf` (read from its start to its end) to `queue`
// as one job named `title`. True once the queue has accepted the whole
// document. Otherwise `why` says what failed and a job already created for
// it is cancelled, so that nothing half-sent is printed (the cancel has a
// second of its own; when it fails, `why` says the job may still print).
bool SubmitPdf(const QString& queue, const QString& title, QIODevice& pdf, ServiceBudget& budget, QString& why);

}  // namespace platform::printer_queue
