#include "platform/PrinterQueue.h"

#include <QIODevice>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <condition_variable>
#include <cups/cups.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

bool SameSocket(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A connection to the print service that ends at the deadline its budget
// leaves. libcups only looks at the deadline when a wait passes with nothing
// received, which a service trickling its answer never lets happen; so a
// watchdog shuts the socket down at the deadline, and every blocked read or
// write returns at once. The watchdog holds a duplicate of the socket, so it
// never touches a descriptor libcups has closed.
class Connection {
public:
    explicit Connection(ServiceBudget& budget)
        : budget_(budget), opened_(Clock::now()), deadline_(opened_ + budget.Left()) {
        if (budget.Left().count() <= 0) return;
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             static_cast<int>(budget.Left().count()), nullptr);
        if (!http_) return;
        httpSetTimeout(http_, kWaitSliceSeconds, &Connection::BeforeDeadline, this);
        watchdog_ = std::thread([this] { Watch(); });
    }
    ~Connection() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        woken_.notify_one();
        if (watchdog_.joinable()) watchdog_.join();
        if (http_) httpClose(http_);
        if (watched_ >= 0) close(watched_);
        budget_.Spend(Clock::now() - opened_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http_; }
    // Whether the service was reached.
    explicit operator bool() const { return http_ != nullptr; }

    // Whether the next request may begin: time is left, and the watchdog
    // covers the socket libcups uses now (it opens another after a failure
    // or an answer that closes the connection).
    bool Ready() {
        if (!http_) return false;
        const int fd = httpGetFd(http_);
        const std::lock_guard lock(mutex_);
        if (expired_ || fd < 0) return false;
        if (watched_ < 0 || !SameSocket(watched_, fd)) {
            if (watched_ >= 0) close(watched_);
            watched_ = dup(fd);
        }
        return watched_ >= 0;
    }

private:
    // libcups asks after each empty slice whether to go on waiting.
    static int BeforeDeadline(http_t*, void* self) {
        return Clock::now() < static_cast<Connection*>(self)->deadline_;
    }

    void Watch() {
        std::unique_lock lock(mutex_);
        if (woken_.wait_until(lock, deadline_, [this] { return closing_; })) return;
        expired_ = true;
        if (watched_ >= 0) shutdown(watched_, SHUT_RDWR);
    }

    ServiceBudget& budget_;
    const Clock::time_point opened_;
    const Clock::time_point deadline_;
    http_t* http_ = nullptr;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool closing_ = false;  // under mutex_, as are the two below
    bool expired_ = false;
    int watched_ = -1;      // the watchdog's duplicate of the socket
};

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
bool SendDocument(http_t* http, const QByteArray& queue, int job, QIODevice& pdf, QString& why) {
    if (cupsStartDocument(http, queue.constData(), job, "cards", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        why = QStringLiteral("the queue did not take the document: ") + LastError();
        return false;
    }
    if (!pdf.seek(0)) {
        why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
        return false;
    }
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    while (!pdf.atEnd()) {
        const qint64 got = pdf.read(chunk.data(), chunk.size());
        if (got <= 0) {
            why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
            return false;
        }
        if (cupsWriteRequestData(http, chunk.constData(), static_cast<size_t>(got)) != HTTP_STATUS_CONTINUE) {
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

// Cancels a job whose document did not arrive whole, on a connection with a
// little time of its own: the print's budget may be spent by then.
void CancelHalfSentJob(const QByteArray& queue, int job, QString& why) {
    ServiceBudget grace(kCancelGrace);
    Connection connection(grace);
    if (connection.Ready() && cupsCancelJob2(connection.get(), queue.constData(), job, 0) == IPP_STATUS_OK) return;
    why += QStringLiteral("; the job could not be cancelled and may still print: ") + LastError();
}

}  // namespace

int Count(ServiceBudget& budget) {
    Connection connection(budget);
    if (!connection.Ready()) return 0;
    return Destinations(connection.get()).count;
}

std::optional<Queue> DefaultQueue(ServiceBudget& budget, QString& why) {
    Connection connection(budget);
    if (!connection) {
        why = QStringLiteral("the print service cannot be reached: ") + LastError();
        return std::nullopt;
    }
    if (!connection.Ready()) {
        why = kOutOfTime;
        return std::nullopt;
    }
    const Destinations destinations(connection.get());
    cups_dest_t* dest = destinations.DefaultOrFirst();
    if (!dest) {
        why = LastRequestFailed() ? QStringLiteral("the print service did not answer: ") + LastError()
                                  : QStringLiteral("no printer is installed");
        return std::nullopt;
    }
    if (!connection.Ready()) {
        why = kOutOfTime;
        return std::nullopt;
    }
    const Response attributes = PrinterAttributes(connection.get(), dest->name);
    if (!attributes) {
        why = QStringLiteral("the printer's capabilities are unknown: ") + LastError();
        return std::nullopt;
    }
    return Queue{QString::fromUtf8(dest->name), A4MarginsMm(attributes.get()), DotsPerInch(attributes.get())};
}

bool SubmitPdf(const QString& queue, const QString& title, QIODevice& pdf, ServiceBudget& budget, QString& why) {
    const QByteArray name = queue.toUtf8();
    int job = 0;
    {
        Connection connection(budget);
        if (!connection) {
            why = QStringLiteral("the print service cannot be reached: ") + LastError();
            return false;
        }
        if (!connection.Ready()) {
            why = kOutOfTime;
            return false;
        }
        job = CreateJob(connection.get(), name, title);
        if (job == 0) {
            why = QStringLiteral("the queue refused the job: ") + LastError();
            return false;
        }
        if (!connection.Ready())
            why = kOutOfTime;
        else if (SendDocument(connection.get(), name, job, pdf, why))
            return true;
    }
    // The half-sent request dies with its connection; the job goes on a
    // fresh one.
    CancelHalfSentJob(name, job, why);
    return false;
}

}  // namespace platform::printer_queue
