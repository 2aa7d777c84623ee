#pragma once
#include <QMarginsF>
#include <QString>
#include <chrono>
#include <optional>

class QIODevice;

// The system's print service (CUPS). Every exchange with it runs over a
// connection of its own that gives up at a deadline, so that a service that
// takes the connection and then never answers, or stops reading half-way,
// cannot hold the window for more than a few seconds.
namespace platform::printer_queue {

// How long one exchange may wait for the service, from connecting to the
// last answer. A request begun after the deadline (libcups sends some of
// its own in a row) still costs up to a second before it gives up.
constexpr std::chrono::milliseconds kServiceDeadline{2000};

// The queues the service knows; 0 when it cannot be reached or does not
// answer in time.
int Count();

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
std::optional<Queue> DefaultQueue(QString& why);

// Sends the PDF document `pdf` (read from its start to its end) to `queue`
// as one job named `title`. True once the queue has accepted the whole
// document. Otherwise `why` says what failed and a job already created for
// it is cancelled, so that nothing half-sent is printed.
bool SubmitPdf(const QString& queue, const QString& title, QIODevice& pdf, QString& why);

}  // namespace platform::printer_queue
