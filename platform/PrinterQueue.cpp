#include "platform/PrinterQueue.h"

#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cups/cups.h>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace platform::printer_queue {

void ServiceBudget::Spend(std::chrono::steady_clock::duration used) {
    left_ = std::max(std::chrono::milliseconds(0),
                     left_ - std::chrono::ceil<std::chrono::milliseconds>(used));
}

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait on the service lasts before the deadline is looked at.
constexpr double kWaitSliceSeconds = 0.1;
// Pieces in which the document goes to the queue.
constexpr qint64 kChunkBytes = 64 * 1024;
// The time the cancel of a half-sent job has, beyond the print's budget.
constexpr std::chrono::milliseconds kCancelGrace{1000};
// A4 in portrait, in hundredths of a millimetre, and how far a size may be
// off and still be A4.
constexpr int kA4Width = 21000, kA4Length = 29700, kSizeTolerance = 100;

QString LastError() { return QString::fromUtf8(cupsLastErrorString()); }

bool LastRequestFailed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

const QString kOutOfTime = QStringLiteral("the print service did not answer in time");

// A connection to the print service whose every wait (connecting, reading,
// writing) ends at `deadline`. libcups only looks at the deadline when a
// wait passes with nothing received, so this bounds a silent service; one
// that trickles its answer is bounded by the thread the exchange runs on
// (see Exchange).
class Connection {
public:
    explicit Connection(Clock::time_point deadline) : deadline_(deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             static_cast<int>(left.count()), nullptr);
        if (http_) httpSetTimeout(http_, kWaitSliceSeconds, &Connection::BeforeDeadline, this);
    }
    ~Connection() {
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http_; }
    // Whether the service was reached.
    explicit operator bool() const { return http_ != nullptr; }
    // Whether the next request may begin.
    bool TimeLeft() const { return Clock::now() < deadline_; }

private:
    // libcups asks after each empty slice whether to go on waiting.
    static int BeforeDeadline(http_t*, void* self) {
        return Clock::now() < static_cast<Connection*>(self)->deadline_;
    }

    const Clock::time_point deadline_;
    http_t* http_ = nullptr;
};

// Runs one exchange with the print service on a thread of its own, and
// waits for its result until the budget's deadline; the budget is charged
// with the wait. Past the deadline the caller goes on without a result; a
// result that comes later goes to `whenLate` on the exchange's thread
// instead (a job the window said had failed must not print). Which of the
// two gets it is decided under one lock, so none falls between them. The
// thread ends when the service lets it, holding nothing of the caller's.
// libcups keeps its server per thread: the exchange's thread uses the
// caller's.
template <typename Result>
std::optional<Result> Exchange(ServiceBudget& budget, std::function<Result(Clock::time_point deadline)> run,
                               std::function<void(const Result&)> whenLate = {}) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<Result> result;
        bool givenUp = false;
    };
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + budget.Left();
    if (budget.Left().count() <= 0) return std::nullopt;
    auto shared = std::make_shared<Shared>();
    std::thread([shared, run = std::move(run), whenLate = std::move(whenLate), deadline,
                 server = QByteArray(cupsServer())] {
        cupsSetServer(server.constData());
        Result result = run(deadline);
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->givenUp) {
                shared->result = std::move(result);
                shared->finished.notify_one();
                return;
            }
        }
        if (whenLate) whenLate(result);
    }).detach();
    std::unique_lock lock(shared->mutex);
    const bool done = shared->finished.wait_until(lock, deadline, [&] { return shared->result.has_value(); });
    budget.Spend(Clock::now() - start);
    if (done) return std::move(shared->result);
    shared->givenUp = true;
    return std::nullopt;
}

struct Destinations {
    cups_dest_t* list = nullptr;
    int count = 0;
    explicit Destinations(http_t* http) { count = cupsGetDests2(http, &list); }
    ~Destinations() { cupsFreeDests(count, list); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    cups_dest_t* DefaultOrFirst() const {
        cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, list);
        return dest || count == 0 ? dest : &list[0];
    }
};

using Response = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;

// A request about `queue` as the user: the queue's URI and resource.
ipp_t* QueueRequest(ipp_op_t operation, const QByteArray& queue, QByteArray& resource) {
    resource = "/printers/" + queue;
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// The queue's paper sizes with their margins, and its default resolution,
// asked once over this connection: a "busy" answer fails it instead of
// being waited out.
Response PrinterAttributes(http_t* http, const QByteArray& queue) {
    QByteArray resource;
    ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue, resource);
    static const char* const wanted[] = {"media-col-database", "media-col-ready", "printer-resolution-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                  wanted);
    Response response(cupsDoRequest(http, request, resource.constData()), ippDelete);  // takes the request
    if (LastRequestFailed()) response.reset();
    return response;
}

int IntegerIn(ipp_t* collection, const char* name) {
    return ippGetInteger(ippFindAttribute(collection, name, IPP_TAG_INTEGER), 0);
}

bool IsA4(ipp_t* mediaCol) {
    ipp_t* size = ippGetCollection(ippFindAttribute(mediaCol, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
    ipp_attribute_t* width = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* length = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
    return width && length && std::abs(ippGetInteger(width, 0) - kA4Width) <= kSizeTolerance &&
           std::abs(ippGetInteger(length, 0) - kA4Length) <= kSizeTolerance;
}

// The margins of A4 among the queue's media, in millimetres. Where A4 comes
// both with and without a border, a job that does not ask for borderless
// printing gets the border, so the least margins with a border are taken.
// A printer without A4 among its sizes prints from the sheet's corner.
QMarginsF A4MarginsMm(ipp_t* attributes) {
    std::optional<QMarginsF> best;
    const auto rank = [](const QMarginsF& m) {
        const double sum = m.left() + m.top() + m.right() + m.bottom();
        return std::pair(sum == 0, sum);
    };
    for (const char* list : {"media-col-database", "media-col-ready"}) {
        ipp_attribute_t* media = ippFindAttribute(attributes, list, IPP_TAG_BEGIN_COLLECTION);
        for (int i = 0; i < ippGetCount(media); ++i) {
            ipp_t* col = ippGetCollection(media, i);
            if (!IsA4(col)) continue;
            const QMarginsF margins(IntegerIn(col, "media-left-margin"), IntegerIn(col, "media-top-margin"),
                                    IntegerIn(col, "media-right-margin"), IntegerIn(col, "media-bottom-margin"));
            if (!best || rank(margins) < rank(*best)) best = margins;
        }
    }
    return best.value_or(QMarginsF()) / 100.0;  // hundredths of a millimetre
}

int DotsPerInch(ipp_t* attributes) {
    ipp_attribute_t* resolution = ippFindAttribute(attributes, "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (!resolution) return 0;
    ipp_res_t units{};
    int y = 0;
    const int x = ippGetResolution(resolution, 0, &y, &units);
    return units == IPP_RES_PER_INCH ? x : static_cast<int>(x * 2.54 + 0.5);
}

// Creates a job on `queue` over this connection alone; 0 when the queue
// refused it or did not answer. (libcups' own job creation first looks the
// queue up again over a connection without a deadline.)
int CreateJob(http_t* http, const QByteArray& queue, const QString& title) {
    QByteArray resource;
    ipp_t* request = QueueRequest(IPP_OP_CREATE_JOB, queue, resource);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ipp_t* response = cupsDoRequest(http, request, resource.constData());  // takes the request
    ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int job = id && !LastRequestFailed() ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    return job;
}

// Sends the document of `job`; false with `why` when it did not reach the
// queue whole.
bool SendDocument(http_t* http, const QByteArray& queue, int job, const QByteArray& pdf, QString& why) {
    if (cupsStartDocument(http, queue.constData(), job, "cards", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        why = QStringLiteral("the queue did not take the document: ") + LastError();
        return false;
    }
    for (qsizetype at = 0; at < pdf.size(); at += kChunkBytes) {
        const qsizetype length = std::min<qsizetype>(kChunkBytes, pdf.size() - at);
        if (cupsWriteRequestData(http, pdf.constData() + at, static_cast<size_t>(length)) != HTTP_STATUS_CONTINUE) {
            why = QStringLiteral("the document could not be sent: ") + LastError();
            return false;
        }
    }
    if (cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        why = QStringLiteral("the queue refused the document: ") + LastError();
        return false;
    }
    return true;
}

// Cancels a job that must not print (its document did not arrive whole, or
// the print was given up), on a connection with a little time of its own:
// the print's budget may be spent by then.
void CancelJob(const QByteArray& queue, int job, QString& why) {
    const Connection connection(Clock::now() + kCancelGrace);
    if (connection && cupsCancelJob2(connection.get(), queue.constData(), job, 0) == IPP_STATUS_OK) return;
    why += QStringLiteral("; the job could not be cancelled and may still print: ") + LastError();
}

struct Outcome {
    bool ok = false;
    QString why;
    int job = 0;
};

}  // namespace

int Count(ServiceBudget& budget) {
    const std::optional<int> count = Exchange<int>(budget, [](Clock::time_point deadline) {
        const Connection connection(deadline);
        return connection ? Destinations(connection.get()).count : 0;
    });
    return count.value_or(0);
}

std::optional<Queue> DefaultQueue(ServiceBudget& budget, QString& why) {
    using Found = std::pair<std::optional<Queue>, QString>;
    const std::optional<Found> found =
        Exchange<Found>(budget, [](Clock::time_point deadline) -> Found {
            const Connection connection(deadline);
            if (!connection) return {std::nullopt, QStringLiteral("the print service cannot be reached: ") + LastError()};
            const Destinations destinations(connection.get());
            cups_dest_t* dest = destinations.DefaultOrFirst();
            if (!dest)
                return {std::nullopt, LastRequestFailed()
                                          ? QStringLiteral("the print service did not answer: ") + LastError()
                                          : QStringLiteral("no printer is installed")};
            if (!connection.TimeLeft()) return {std::nullopt, kOutOfTime};
            const Response attributes = PrinterAttributes(connection.get(), dest->name);
            if (!attributes)
                return {std::nullopt, QStringLiteral("the printer's capabilities are unknown: ") + LastError()};
            return {Queue{QString::fromUtf8(dest->name), A4MarginsMm(attributes.get()), DotsPerInch(attributes.get())},
                    QString()};
        });
    if (!found) {
        why = kOutOfTime;
        return std::nullopt;
    }
    why = found->second;
    return found->first;
}

bool SubmitPdf(const QString& queue, const QString& title, QIODevice& pdf, ServiceBudget& budget, QString& why) {
    // The exchange may outlive this call: it gets a copy of the document.
    if (!pdf.seek(0)) {
        why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
        return false;
    }
    const QByteArray document = pdf.readAll();
    if (document.size() != pdf.size()) {
        why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
        return false;
    }
    const QByteArray name = queue.toUtf8();
    const std::optional<Outcome> outcome = Exchange<Outcome>(
        budget,
        [name, title, document](Clock::time_point deadline) -> Outcome {
            Outcome outcome;
            {
                const Connection connection(deadline);
                if (!connection) return {false, QStringLiteral("the print service cannot be reached: ") + LastError()};
                outcome.job = CreateJob(connection.get(), name, title);
                if (outcome.job == 0) return {false, QStringLiteral("the queue refused the job: ") + LastError()};
                if (!connection.TimeLeft())
                    outcome.why = kOutOfTime;
                else
                    outcome.ok = SendDocument(connection.get(), name, outcome.job, document, outcome.why);
            }
            // The half-sent request dies with its connection; the job goes
            // on a fresh one.
            if (!outcome.ok) CancelJob(name, outcome.job, outcome.why);
            return outcome;
        },
        // The window has told the user that the print failed.
        [name](const Outcome& late) {
            QString why;
            if (late.ok) CancelJob(name, late.job, why);
        });
    if (!outcome) {
        why = kOutOfTime;
        return false;
    }
    why = outcome->why;
    return outcome->ok;
}

}  // namespace platform::printer_queue
