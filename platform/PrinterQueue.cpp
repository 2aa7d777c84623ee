#include "platform/PrinterQueue.h"

#include <QIODevice>
#include <cups/cups.h>
#include <memory>
#include <sys/socket.h>

namespace platform::printer_queue {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait on the service lasts before the deadline is looked at.
constexpr double kWaitSliceSeconds = 0.1;
// Pieces in which the document goes to the queue.
constexpr qint64 kChunkBytes = 64 * 1024;

QString LastError() { return QString::fromUtf8(cupsLastErrorString()); }

bool LastRequestFailed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

// A connection to the print service whose every wait (connecting, reading,
// writing) ends at the deadline set when it was opened.
class Connection {
public:
    Connection() : deadline_(Clock::now() + kServiceDeadline) {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             static_cast<int>(kServiceDeadline.count()), nullptr);
        if (http_) httpSetTimeout(http_, kWaitSliceSeconds, &Connection::BeforeDeadline, this);
    }
    ~Connection() {
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http_; }
    explicit operator bool() const { return http_ != nullptr; }

private:
    // libcups asks after each slice whether to go on waiting.
    static int BeforeDeadline(http_t*, void* self) { return Clock::now() < static_cast<Connection*>(self)->deadline_; }

    Clock::time_point deadline_;
    http_t* http_ = nullptr;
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

// A printer without A4 among its sizes prints from the sheet's corner.
QMarginsF A4MarginsMm(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    cups_size_t a4{};
    if (!cupsGetDestMediaByName(http, dest, info, CUPS_MEDIA_A4, CUPS_MEDIA_FLAGS_DEFAULT, &a4)) return {};
    return QMarginsF(a4.left, a4.top, a4.right, a4.bottom) / 100.0;  // hundredths of a millimetre
}

int DotsPerInch(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* resolution = cupsFindDestDefault(http, dest, info, "printer-resolution");
    if (!resolution || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return 0;
    ipp_res_t units{};
    int y = 0;
    const int x = ippGetResolution(resolution, 0, &y, &units);
    return units == IPP_RES_PER_INCH ? x : static_cast<int>(x * 2.54 + 0.5);
}

// Creates a job on `queue` over this connection alone; 0 when the queue
// refused it or did not answer. (libcups' own job creation first looks the
// queue up again over a connection without a deadline.)
int CreateJob(http_t* http, const QByteArray& queue, const QString& title) {
    const QByteArray resource = "/printers/" + queue;
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.constData());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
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

}  // namespace

int Count() {
    Connection connection;
    if (!connection) return 0;
    return Destinations(connection.get()).count;
}

std::optional<Queue> DefaultQueue(QString& why) {
    Connection connection;
    if (!connection) {
        why = QStringLiteral("the print service cannot be reached: ") + LastError();
        return std::nullopt;
    }
    const Destinations destinations(connection.get());
    cups_dest_t* dest = destinations.DefaultOrFirst();
    if (!dest) {
        why = LastRequestFailed() ? QStringLiteral("the print service did not answer: ") + LastError()
                                  : QStringLiteral("no printer is installed");
        return std::nullopt;
    }
    const std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t*)> info(cupsCopyDestInfo(connection.get(), dest),
                                                                      cupsFreeDestInfo);
    if (!info) {
        why = QStringLiteral("the printer's capabilities are unknown: ") + LastError();
        return std::nullopt;
    }
    return Queue{QString::fromUtf8(dest->name), A4MarginsMm(connection.get(), dest, info.get()),
                 DotsPerInch(connection.get(), dest, info.get())};
}

bool SubmitPdf(const QString& queue, const QString& title, QIODevice& pdf, QString& why) {
    const QByteArray name = queue.toUtf8();
    int job = 0;
    {
        Connection connection;
        if (!connection) {
            why = QStringLiteral("the print service cannot be reached: ") + LastError();
            return false;
        }
        job = CreateJob(connection.get(), name, title);
        if (job == 0) {
            why = QStringLiteral("the queue refused the job: ") + LastError();
            return false;
        }
        if (SendDocument(connection.get(), name, job, pdf, why)) return true;
    }
    // The half-sent request dies with its connection; the job goes on a
    // fresh one.
    Connection connection;
    if (connection) cupsCancelJob2(connection.get(), name.constData(), job, 0);
    return false;
}

}  // namespace platform::printer_queue
