#include "platform/print/PrinterQueue.h"

#include "platform/print/ServiceExchange.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cups/cups.h>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::printer_queue {

void ServiceBudget::Spend(std::chrono::steady_clock::duration used) {
    left_ = std::max(std::chrono::milliseconds(0),
                     left_ - std::chrono::ceil<std::chrono::milliseconds>(used));
}

namespace {

using exchange::Clock;
using exchange::Connection;
using exchange::Exchange;
using exchange::CallerWait;

// Pieces in which the document goes to the queue.
constexpr qint64 kChunkBytes = 64 * 1024;
// The time the cancel of a job that must not print has, beyond the print's
// budget.
constexpr std::chrono::milliseconds kCancelGrace{1000};
// The longest a print in progress keeps its job held: its budget, the
// cancel's time, and a second for the service's clock, which counts in
// whole seconds. A held job of another run that is older than this is no
// print's in progress.
constexpr int kLongestHoldSeconds = (kPrintBudget + kCancelGrace).count() / 1000 + 2;
// A4 in portrait, in hundredths of a millimetre, and how far a size may be
// off and still be A4.
constexpr int kA4Width = 21000, kA4Length = 29700, kSizeTolerance = 100;

QString LastError() { return QString::fromUtf8(cupsLastErrorString()); }

bool LastRequestFailed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

// Made where it is used: an exchange's thread may still run while the
// program's globals are torn down.
QString OutOfTime() { return QStringLiteral("the print service did not answer in time"); }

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

// The requests below are built by hand and asked once over the exchange's
// own connection. libcups' own way to a queue's media and to a job goes
// through cupsCopyDestInfo (cupsCreateJob builds on it): it uses the same
// connection, but answers a "busy" queue by sleeping and asking again, for
// about 88 seconds in all, where no deadline of the connection is looked
// at. Asked once, a "busy" answer fails the print instead.

// How many queues the service lists, from the listing alone (cupsGetDests2
// would first ask for the default queue too, a second wait on a slow
// service).
int QueueCount(http_t* http) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const Response response(cupsDoRequest(http, request, "/"), ippDelete);  // takes the request
    int count = 0;
    if (response && !LastRequestFailed())
        for (ipp_attribute_t* name = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); name;
             name = ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME))
            ++count;
    return count;
}

// A request as the user about the printer at `resource`: "/" stands for
// every queue of the service.
ipp_t* ServiceRequest(ipp_op_t operation, const QByteArray& resource) {
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// A request about `queue` as the user: the queue's URI and resource.
ipp_t* QueueRequest(ipp_op_t operation, const QByteArray& queue, QByteArray& resource) {
    resource = "/printers/" + queue;
    return ServiceRequest(operation, resource);
}

// The queue's paper sizes with their margins, and its default resolution.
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

struct MadeJob {
    int id = 0;  // 0 when the queue refused it or did not answer
    // Whether the queue holds it. A printer that cannot hold a job makes it
    // anyway, whether or not it says it ignored the hold: that job prints
    // as soon as its document is whole.
    bool held = false;
};

// Whether a job's reasons say it is held until it is let go. Its state
// cannot say: CUPS reports every job still waiting for its document as
// pending-held, held or not.
bool HeldUntilLetGo(ipp_t* job) {
    ipp_attribute_t* reasons = ippFindAttribute(job, "job-state-reasons", IPP_TAG_KEYWORD);
    return reasons && ippContainsString(reasons, "job-hold-until-specified");
}

// Makes a job on `queue`, held if the queue can: it prints only once it is
// let go.
MadeJob CreateHeldJob(http_t* http, const QByteArray& queue, const QString& name) {
    QByteArray resource;
    ipp_t* request = QueueRequest(IPP_OP_CREATE_JOB, queue, resource);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.toUtf8().constData());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    const Response response(cupsDoRequest(http, request, resource.constData()), ippDelete);  // takes the request
    ipp_attribute_t* id = response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
    if (!id || LastRequestFailed()) return {};
    return {ippGetInteger(id, 0), HeldUntilLetGo(response.get())};
}

// Sends the document of `job`; false with `why` when it did not reach the
// queue whole.
bool SendDocument(const Connection& connection, const QByteArray& queue, int job, const QByteArray& pdf,
                  QString& why) {
    http_t* http = connection.get();
    if (cupsStartDocument(http, queue.constData(), job, "cards", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        why = QStringLiteral("the queue did not take the document: ") + LastError();
        return false;
    }
    for (qsizetype at = 0; at < pdf.size(); at += kChunkBytes) {
        const qsizetype length = std::min<qsizetype>(kChunkBytes, pdf.size() - at);
        if (!connection.NextRequestMayBegin() ||
            cupsWriteRequestData(http, pdf.constData() + at, static_cast<size_t>(length)) != HTTP_STATUS_CONTINUE) {
            why = QStringLiteral("the document could not be sent: ") + LastError();
            return false;
        }
    }
    // Only an answer says the queue has the document: where none came (the
    // time ran out, the connection was cut), libcups leaves the last status
    // as the job's creation set it, a success.
    const Response answer(cupsGetResponse(http, ("/printers/" + queue).constData()), ippDelete);
    if (!answer) {
        why = QStringLiteral("the queue did not say it has the document: ") + LastError();
        return false;
    }
    if (LastRequestFailed()) {
        why = QStringLiteral("the queue refused the document: ") + LastError();
        return false;
    }
    return true;
}

enum class JobAnswer { Done, Refused, Unanswered };

// Asks `operation` of `job` (let it go, cancel it) of `queue`, or of any
// queue when `queue` is empty. Done only on the queue's own answer: where
// none came, libcups' last status is an earlier one.
JobAnswer AskOfJob(http_t* http, ipp_op_t operation, const QByteArray& queue, int job) {
    QByteArray resource = "/";
    ipp_t* request = queue.isEmpty() ? ServiceRequest(operation, resource) : QueueRequest(operation, queue, resource);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    const Response response(cupsDoRequest(http, request, "/jobs/"), ippDelete);  // takes the request
    if (!response) return JobAnswer::Unanswered;
    return LastRequestFailed() ? JobAnswer::Refused : JobAnswer::Done;
}

// How far a job got: what must be undone when the print is given up.
struct JobProgress {
    int job = 0;         // the job the queue made; 0 when none is known
    bool letGo = false;  // it may print: the release was sent, or it was never held
};

// Cancels a job that must not print, with a little time of its own: the
// print's budget may be spent by then. A cancel that failed is added to
// `why`, with what it means for the job.
void CancelJob(const QByteArray& queue, const JobProgress& progress, QString& why) {
    using Answer = std::pair<bool, QString>;  // cancelled, and the service's word
    ServiceBudget grace(kCancelGrace);
    const std::optional<Answer> answer =
        Exchange<Answer>(grace, [queue, job = progress.job](CallerWait& caller, Clock::time_point deadline) -> Answer {
            const Connection connection(deadline, &caller);
            if (!connection) return {false, LastError()};
            const bool cancelled = AskOfJob(connection.get(), IPP_OP_CANCEL_JOB, queue, job) == JobAnswer::Done;
            return {cancelled, LastError()};
        });
    if (answer && answer->first) return;
    why += QStringLiteral("; the job could not be cancelled (%1), %2")
               .arg(answer ? answer->second : OutOfTime(),
                    progress.letGo ? QStringLiteral("it may still print") : QStringLiteral("it stays held"));
}

// What marks the names of this run's jobs, drawn once.
QString RunMark() {
    static const QString mark =
        QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    return mark;
}
std::atomic<int> jobsNamed{0};
// Set when a print ended without the queue's word that its job printed or
// was cancelled, so that a held job of it may be left.
std::atomic<bool> jobsMayBeLeft{false};

struct ListedJob {
    int id = 0;
    QString name;
    QByteArray owner;
    bool held = false;
    int ageSeconds = -1;  // by the service's clock; -1 when it does not say
};

// The user's jobs on every queue that are not done yet, as the service
// lists them; nothing when it did not answer.
std::optional<std::vector<ListedJob>> UnfinishedJobs(http_t* http) {
    ipp_t* request = ServiceRequest(IPP_OP_GET_JOBS, "/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    static const char* const wanted[] = {"job-id",    "job-name",         "job-originating-user-name",
                                         "job-state", "time-at-creation", "job-printer-up-time"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                  wanted);
    const Response response(cupsDoRequest(http, request, "/"), ippDelete);  // takes the request
    if (!response || LastRequestFailed()) return std::nullopt;
    std::vector<ListedJob> jobs;
    ListedJob job;
    int created = -1, now = -1;
    const auto endOfJob = [&] {
        if (job.id > 0) {
            if (created >= 0 && now >= created) job.ageSeconds = now - created;
            jobs.push_back(job);
        }
        job = {};
        created = now = -1;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* name = ippGetName(a);
        if (!name) endOfJob();  // the groups of two jobs are parted by a nameless separator
        if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        const std::string_view attribute(name);
        if (attribute == "job-id") job.id = ippGetInteger(a, 0);
        if (attribute == "job-name") job.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (attribute == "job-originating-user-name") job.owner = ippGetString(a, 0, nullptr);
        if (attribute == "job-state") job.held = ippGetInteger(a, 0) == IPP_JSTATE_HELD;
        if (attribute == "time-at-creation") created = ippGetInteger(a, 0);
        if (attribute == "job-printer-up-time") now = ippGetInteger(a, 0);
    }
    endOfJob();
    return jobs;
}

// Whether `job` is held and was left by a given-up print of `program` for
// `user`: the user's own (a service may list more than it was asked for),
// named as NewJobName names jobs, and of this run or, as another copy of
// the program may be printing, held longer than any print in progress
// holds its job.
bool LeftByGivenUpPrint(const ListedJob& job, const QString& program, const QString& runMark, const QByteArray& user) {
    if (!job.held || job.owner != user || !job.name.startsWith(program + u'-')) return false;
    const QRegularExpression markAndNumber(QStringLiteral("^([0-9a-f]{16})-[1-9][0-9]*$"));
    const QRegularExpressionMatch name = markAndNumber.match(QStringView(job.name).mid(program.size() + 1));
    if (!name.hasMatch()) return false;
    return name.captured(1) == runMark || job.ageSeconds > kLongestHoldSeconds;
}

struct Outcome {
    bool ok = false;
    QString why;
    JobProgress progress;
};

// One job's exchange: made held, its document sent whole, then let go only
// while the caller still waits. What the caller must undo if it gives up is
// recorded in `shared` under the caller's lock as it happens.
Outcome SendHeldJob(CallerWait& caller, Clock::time_point deadline, const QByteArray& queue, const QString& name,
                    const QByteArray& document, JobProgress& shared) {
    const Connection connection(deadline, &caller);
    Outcome outcome;
    if (!connection) {
        outcome.why = QStringLiteral("the print service cannot be reached: ") + LastError();
        return outcome;
    }
    const MadeJob made = CreateHeldJob(connection.get(), queue, name);
    outcome.progress = {made.id, !made.held};
    if (made.id == 0) {
        outcome.why = QStringLiteral("the queue refused the job: ") + LastError();
        return outcome;
    }
    if (!caller.RunIfStillWaiting([&] { shared = outcome.progress; })) {
        // Made as the caller gave up, so it never learnt of the job; nobody
        // is left to tell if this cancel fails, and the job stays held.
        CancelJob(queue, outcome.progress, outcome.why);
        return outcome;
    }
    if (!SendDocument(connection, queue, outcome.progress.job, document, outcome.why)) return outcome;
    if (!made.held) {
        outcome.ok = true;  // it prints now that its document is whole
        return outcome;
    }
    outcome.progress.letGo = true;
    if (!caller.RunIfStillWaiting([&] { shared = outcome.progress; })) return outcome;
    switch (AskOfJob(connection.get(), IPP_OP_RELEASE_JOB, queue, outcome.progress.job)) {
        case JobAnswer::Done:
            outcome.ok = true;
            break;
        case JobAnswer::Refused:  // still held
            outcome.progress.letGo = false;
            outcome.why = QStringLiteral("the queue would not let the job print: ") + LastError();
            break;
        case JobAnswer::Unanswered:
            outcome.why = QStringLiteral("the print service did not answer when the job was let go: ") + LastError();
            break;
    }
    return outcome;
}

}  // namespace

QString NewJobName(const QString& program) {
    return QStringLiteral("%1-%2-%3").arg(program, RunMark()).arg(++jobsNamed);
}

bool JobsMayBeLeft() { return jobsMayBeLeft; }

void CancelLeftJobs(const QString& program, ServiceBudget& budget) {
    const std::optional<bool> allCancelled = Exchange<bool>(
        budget, [program, runMark = RunMark()](CallerWait& caller, Clock::time_point deadline) {
            const Connection connection(deadline, &caller);
            if (!connection) return false;
            const std::optional<std::vector<ListedJob>> jobs = UnfinishedJobs(connection.get());
            if (!jobs) return false;
            const QByteArray user = cupsUser();
            bool all = true;
            for (const ListedJob& job : *jobs) {
                if (!LeftByGivenUpPrint(job, program, runMark, user)) continue;
                if (!connection.NextRequestMayBegin()) return false;
                all = AskOfJob(connection.get(), IPP_OP_CANCEL_JOB, {}, job.id) == JobAnswer::Done && all;
            }
            return all;
        });
    if (allCancelled.value_or(false)) jobsMayBeLeft = false;
}

int Count(ServiceBudget& budget) {
    const std::optional<int> count = Exchange<int>(budget, [](CallerWait& caller, Clock::time_point deadline) {
        const Connection connection(deadline, &caller);
        return connection ? QueueCount(connection.get()) : 0;
    });
    return count.value_or(0);
}

std::optional<Queue> DefaultQueue(ServiceBudget& budget, QString& why) {
    using Found = std::pair<std::optional<Queue>, QString>;
    const std::optional<Found> found =
        Exchange<Found>(budget, [](CallerWait& caller, Clock::time_point deadline) -> Found {
            const Connection connection(deadline, &caller);
            if (!connection) return {std::nullopt, QStringLiteral("the print service cannot be reached: ") + LastError()};
            const Destinations destinations(connection.get());
            cups_dest_t* dest = destinations.DefaultOrFirst();
            if (!dest)
                return {std::nullopt, LastRequestFailed()
                                          ? QStringLiteral("the print service did not answer: ") + LastError()
                                          : QStringLiteral("no printer is installed")};
            if (!connection.NextRequestMayBegin()) return {std::nullopt, OutOfTime()};
            const Response attributes = PrinterAttributes(connection.get(), dest->name);
            if (!attributes)
                return {std::nullopt, QStringLiteral("the printer's capabilities are unknown: ") + LastError()};
            return {Queue{QString::fromUtf8(dest->name), A4MarginsMm(attributes.get()), DotsPerInch(attributes.get())},
                    QString()};
        });
    if (!found) {
        why = OutOfTime();
        return std::nullopt;
    }
    why = found->second;
    return found->first;
}

Sent SubmitPdf(const QString& queue, const QString& jobName, QIODevice& pdf, ServiceBudget& budget, QString& why) {
    // The exchange may outlive this call: it gets a copy of the document.
    if (!pdf.seek(0)) {
        why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
        return Sent::Failed;
    }
    const QByteArray document = pdf.readAll();
    if (document.size() != pdf.size()) {
        why = QStringLiteral("the document cannot be read: ") + pdf.errorString();
        return Sent::Failed;
    }
    const QByteArray name = queue.toUtf8();
    auto progress = std::make_shared<JobProgress>();
    std::optional<Outcome> outcome = Exchange<Outcome>(
        budget, [name, jobName, document, progress](CallerWait& caller, Clock::time_point deadline) {
            return SendHeldJob(caller, deadline, name, jobName, document, *progress);
        });
    // Given up: the job got as far as the exchange recorded before that.
    if (!outcome) outcome = Outcome{false, OutOfTime(), *progress};
    if (outcome->ok) return Sent::Accepted;
    // A job may be left held: its creation may have gone unanswered, its
    // cancel may fail.
    jobsMayBeLeft = true;
    why = outcome->why;
    if (outcome->progress.job == 0) return Sent::Failed;
    CancelJob(name, outcome->progress, why);
    return outcome->progress.letGo ? Sent::MayPrint : Sent::Failed;
}

}  // namespace platform::printer_queue
