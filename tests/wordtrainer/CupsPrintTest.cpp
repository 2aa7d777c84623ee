// Word card printing through a real print service: a private CUPS
// scheduler with three cups-pdf queues, one that prints on the whole sheet
// (cups-pdf's own printer description) and two whose descriptions leave
// margins, each its own, and turn a landscape page opposite ways. The print
// button of the real trainer window is pressed; what the queue took is read
// back from the scheduler's own spool, and the PDF that cups-pdf writes is
// the paper that came out. Where the scheduler cannot start, the tests fail
// with the reason.

#include "CardSheetCheck.h"
#include "FileSizeLimit.h"
#include "PdfPage.h"
#include "common/PrivateCups.h"
#include "common/TestSupport.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterQueue.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace testing_support;
using namespace card_sheet;
using platform::MsgBoxResult;
using platform::Printer;
using platform::forms::Form;
using tolvik::frmGakushuGrid;

namespace {

const QString kWholeSheet = QStringLiteral("CardPDF");
const QString kWithMargins = QStringLiteral("CardMargins");
// Turns a landscape page a quarter to the right, where the others turn it
// to the left.
const QString kTurnsRight = QStringLiteral("CardMinus90");
// The printable area of A4 on the queues with margins, as a printer
// description gives it: points from the paper's bottom-left corner (left
// 18, bottom 12, right 25, top 16 points of margin).
const QString kMarginArea = QStringLiteral("18 12 570 826");
const QString kPrintFailed = QStringLiteral("印刷できませんでした。プリンターの状態を確かめてください。");
constexpr double kMmPerPoint = 25.4 / 72;

// cups-pdf writes to the PDF folder in the home of the job's owner, naming
// the file after the job's title and "-job_<id>". Job numbers start at 1 in
// every scheduler, so this run's jobs carry a title of their own: the job
// is named after the application.
QString CupsPdfOutputDir() { return QString::fromLocal8Bit(getpwuid(getuid())->pw_dir) + "/PDF"; }
const QString kRunTitle = QStringLiteral("cards-%1-%2").arg(getpid()).arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));

// cups-pdf writes its file as it goes: it is done when the PDF is closed.
bool Complete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(file.size() - 16);
    return file.readAll().contains("%%EOF");
}

// The scheduler's copies of its jobs' documents ("d<job>-001").
QStringList JobFiles(const QString& spool) { return QDir(spool).entryList({"d*-001"}, QDir::Files); }

QString PpdText(const QString& ppdPath) {
    QFile ppd(ppdPath);
    EXPECT_TRUE(ppd.open(QIODevice::ReadOnly)) << ppdPath.toStdString();
    return QString::fromLatin1(ppd.readAll());
}

// The printable area of A4 in a printer description ("*ImageableArea A4"),
// as the corner of the sheet: the sheet lies on the paper turned a quarter
// to the left, so its top edge lies along the paper's left edge and its
// left edge along the paper's bottom.
QPointF SheetOriginMm(const QString& ppdPath) {
    static const QRegularExpression area(
        QStringLiteral(R"re(^\*ImageableArea A4/[^:]*:\s*"([\d.]+) ([\d.]+) [\d.]+ [\d.]+")re"),
        QRegularExpression::MultilineOption);
    const auto m = area.match(PpdText(ppdPath));
    EXPECT_TRUE(m.hasMatch()) << "no A4 printable area in " << ppdPath.toStdString();
    return QPointF(m.captured(2).toDouble(), m.captured(1).toDouble()) * kMmPerPoint;
}

// Which way the queue turns a landscape page, as its description says.
QString LandscapeTurn(const QString& ppdPath) {
    static const QRegularExpression turn(QStringLiteral(R"re(^\*LandscapeOrientation:\s*(\w+))re"),
                                         QRegularExpression::MultilineOption);
    return turn.match(PpdText(ppdPath)).captured(1);
}

// The scheduler's copy of cups-pdf's description with another A4 area and
// a landscape page turned `turn` ("Plus90" or "Minus90").
QString WithA4Area(const QString& ppdPath, const QString& area, const QString& turn = QStringLiteral("Plus90")) {
    QString text = PpdText(ppdPath);
    static const QRegularExpression a4(QStringLiteral(R"re(^(\*ImageableArea A4/[^:]*:\s*)"[^"]*")re"),
                                       QRegularExpression::MultilineOption);
    static const QRegularExpression landscape(QStringLiteral(R"re(^\*LandscapeOrientation:.*$)re"),
                                              QRegularExpression::MultilineOption);
    EXPECT_TRUE(text.contains(a4));
    EXPECT_TRUE(text.contains(landscape));
    return text.replace(a4, QStringLiteral("\\1\"%1\"").arg(area))
        .replace(landscape, QStringLiteral("*LandscapeOrientation: ") + turn);
}

struct Job {
    int id;
    QString document;  // the scheduler's copy of what the program sent
};

class CupsPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QCoreApplication::setApplicationName(kRunTitle);
        cups = new PrivateCups;
        startError = cups->Start();
        if (startError.isEmpty()) startError = cups->AddDefaultPdfQueue(kWholeSheet);
        if (!startError.isEmpty()) return;
        const QString marginPpd = ppdDir.filePath("margins.ppd");
        WriteBytes(marginPpd, WithA4Area(cups->PpdPath(kWholeSheet), kMarginArea).toLatin1());
        startError = cups->AddPdfQueue(kWithMargins, marginPpd);
        if (!startError.isEmpty()) return;
        const QString turnsRightPpd = ppdDir.filePath("minus90.ppd");
        WriteBytes(turnsRightPpd, WithA4Area(cups->PpdPath(kWholeSheet), kMarginArea, "Minus90").toLatin1());
        startError = cups->AddPdfQueue(kTurnsRight, turnsRightPpd);
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
        for (const QString& file : producedPdfs) QFile::remove(file);
    }
    void SetUp() override {
        ASSERT_TRUE(startError.isEmpty()) << "the private CUPS scheduler could not start: " << startError.toStdString();
        Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<frmGakushuGrid>(); });
        tolvik::WordKbnFileName = "WordKbnData001.txt";
        tolvik::OpTangoFileName = "OpTangoData001.txt";
        Trainer().Show();
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        Form::SetRunEndedHandler(nullptr);
    }
    frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }
    void PressPrint() {
        messages.Answer(MsgBoxResult::Yes);
        QTest::mouseClick(Trainer().btnPrint.Widget(), Qt::LeftButton);
    }
    // Presses print; the one job it sent to the scheduler, if it sent one.
    std::optional<Job> PrintOneJob() {
        const QStringList before = JobFiles(cups->SpoolDir());
        PressPrint();
        QStringList added = JobFiles(cups->SpoolDir());
        for (const QString& file : before) added.removeAll(file);
        if (added.size() != 1) {
            ADD_FAILURE() << added.size() << " jobs were sent instead of one";
            return std::nullopt;
        }
        const QString& file = added.first();
        return Job{file.mid(1, file.indexOf('-') - 1).toInt(), cups->SpoolDir() + "/" + file};
    }
    // The PDF that cups-pdf wrote for this run's job `id`, once it is done.
    QString WaitForQueueOutput(int id) {
        QElapsedTimer clock;
        clock.start();
        const QString pattern = kRunTitle + QStringLiteral("*-job_%1.pdf").arg(id);
        while (clock.elapsed() < 60000) {
            const QStringList done = QDir(CupsPdfOutputDir()).entryList({pattern}, QDir::Files);
            const QString path = done.isEmpty() ? QString() : CupsPdfOutputDir() + "/" + done.first();
            if (!path.isEmpty() && Complete(path)) {
                producedPdfs << path;
                return path;
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "the queue wrote no PDF for job " << id << "\n" << cups->ErrorLog().right(3000).toStdString();
        return {};
    }
    // The first 16 words of the list on their cards.
    std::vector<Placed> FirstSixteenCards() {
        std::vector<Placed> expected;
        const platform::forms::Grid& grid = Trainer().grdData;
        for (int n = 0; n < 16; ++n)
            for (const Placed& p :
                 CardTexts(n, grid.TextMatrix(1 + n, 2).trimmed(), grid.TextMatrix(1 + n, 4).trimmed()))
                expected.push_back(p);
        return expected;
    }

    static inline PrivateCups* cups = nullptr;
    static inline QString startError;
    static inline QStringList producedPdfs;
    static inline QTemporaryDir ppdDir;
    TempWorkDir dir;
    ScriptedMessages messages;
};

TEST_F(CupsPrintTest, TheCardsLandOnThePrintableAreaOfTheDefaultQueue) {
    for (const QString& queue : {kWholeSheet, kWithMargins}) {
        SCOPED_TRACE(queue.toStdString());
        messages.Forget();
        ASSERT_EQ(cups->Run("lpadmin", {"-d", queue}), "");
        EXPECT_EQ(Printer::Count(), 3);
        const QPointF origin = SheetOriginMm(cups->PpdPath(queue));

        const std::optional<Job> job = PrintOneJob();
        ASSERT_EQ(messages.Count(), 1) << "only the question: " << messages.Shown().back().text.toStdString();
        ASSERT_TRUE(job);

        // What the program sent: one A4 page with the landscape sheet on it,
        // the first 16 words of the list on their cards, and the cut lines,
        // all counted from the corner of the queue's printable area.
        EXPECT_EQ(pdf::Pages(job->document), 1);
        const QSizeF paper = pdf::PageSizeMm(job->document);
        EXPECT_NEAR(paper.width(), 210, 0.5);
        EXPECT_NEAR(paper.height(), 297, 0.5);
        ExpectExactly(FirstSixteenCards(), job->document, origin);
        ExpectCutLines(job->document, origin);

        // What the queue made of it: one page.
        const QString output = WaitForQueueOutput(job->id);
        ASSERT_FALSE(output.isEmpty());
        EXPECT_EQ(pdf::Pages(output), 1);
    }
}

// What comes out of the queue: the sheet at the corner of the paper's
// printable area, whichever way the queue would turn a landscape page. The
// paper is the PDF that cups-pdf wrote; the sheet on it is turned back a
// quarter to the right and its cut lines are looked for.
TEST_F(CupsPrintTest, TheSheetLandsOnThePrintableCornerWhicheverWayTheQueueTurns) {
    for (const QString& queue : {kWithMargins, kTurnsRight}) {
        SCOPED_TRACE(queue.toStdString());
        messages.Forget();
        ASSERT_EQ(cups->Run("lpadmin", {"-d", queue}), "");
        const std::optional<Job> job = PrintOneJob();
        ASSERT_EQ(messages.Count(), 1);
        ASSERT_TRUE(job);
        const QString output = WaitForQueueOutput(job->id);
        ASSERT_FALSE(output.isEmpty());
        const QSizeF paper = pdf::PageSizeMm(output);
        EXPECT_NEAR(paper.width(), 210, 0.5);
        EXPECT_NEAR(paper.height(), 297, 0.5);
        constexpr int kDotsPerMm = 8;
        ExpectCutLines(pdf::RenderSheet(output, kDotsPerMm), kDotsPerMm, SheetOriginMm(cups->PpdPath(queue)));
    }
}

// The queues differ as the tests above need them to.
TEST_F(CupsPrintTest, TheQueuesDifferInMarginsAndTurn) {
    EXPECT_EQ(SheetOriginMm(cups->PpdPath(kWholeSheet)), QPointF(0, 0));
    for (const QString& queue : {kWithMargins, kTurnsRight}) {
        const QPointF margins = SheetOriginMm(cups->PpdPath(queue));
        EXPECT_NEAR(margins.x(), 12 * kMmPerPoint, 0.01);
        EXPECT_NEAR(margins.y(), 18 * kMmPerPoint, 0.01);
    }
    EXPECT_EQ(LandscapeTurn(cups->PpdPath(kWithMargins)), "Plus90");
    EXPECT_EQ(LandscapeTurn(cups->PpdPath(kTurnsRight)), "Minus90");
}

TEST_F(CupsPrintTest, AQueueThatRefusesTheJobIsToldAndTheWindowGoesOn) {
    ASSERT_EQ(cups->Run("lpadmin", {"-d", kWholeSheet}), "");
    ASSERT_EQ(cups->Run("cupsreject", {kWholeSheet}), "");
    const int jobsBefore = JobFiles(cups->SpoolDir()).size();
    PressPrint();
    ASSERT_EQ(cups->Run("cupsaccept", {kWholeSheet}), "");
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Shown()[1].text, kPrintFailed);
    EXPECT_EQ(messages.Shown()[1].title, tolvik::kAppTitle);
    EXPECT_EQ(JobFiles(cups->SpoolDir()).size(), jobsBefore) << "nothing is retried";

    // The window goes on: the next print reaches the queue.
    messages.Forget();
    const std::optional<Job> job = PrintOneJob();
    EXPECT_EQ(messages.Count(), 1);
    if (job) WaitForQueueOutput(job->id);
}

// A file size limit stands in for a full disk: the document is cut short
// while it is written, before anything reaches the queue.
TEST_F(CupsPrintTest, ACutDocumentIsToldAndNeverQueued) {
    ASSERT_EQ(cups->Run("lpadmin", {"-d", kWholeSheet}), "");
    const int jobsBefore = JobFiles(cups->SpoolDir()).size();
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Applied());
        PressPrint();
    }
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Shown()[1].text, kPrintFailed);
    EXPECT_EQ(JobFiles(cups->SpoolDir()).size(), jobsBefore) << "no job for a cut document";

    messages.Forget();
    const std::optional<Job> job = PrintOneJob();
    EXPECT_EQ(messages.Count(), 1);
    if (job) WaitForQueueOutput(job->id);
}

TEST_F(CupsPrintTest, WithoutADefaultQueueTheFirstOnePrints) {
    // The default queue goes, and the default with it; the queues with
    // margins are left, and the first of them, by name, prints: its
    // printable area shows that it did.
    ASSERT_EQ(cups->Run("lpadmin", {"-d", kWholeSheet}), "");
    ASSERT_EQ(cups->Run("lpadmin", {"-x", kWholeSheet}), "");
    EXPECT_EQ(Printer::Count(), 2);

    const std::optional<Job> job = PrintOneJob();
    EXPECT_EQ(messages.Count(), 1) << "only the question";
    if (job) {
        ExpectExactly(FirstSixteenCards(), job->document, SheetOriginMm(cups->PpdPath(kWithMargins)));
        WaitForQueueOutput(job->id);
    }
    EXPECT_EQ(cups->AddDefaultPdfQueue(kWholeSheet), "");
}

// The service stops answering once the printer has been looked up: the
// job gives up within seconds and says so, and the next one prints.
TEST_F(CupsPrintTest, AServiceThatStopsAnsweringFailsTheJobWithinSeconds) {
    ASSERT_EQ(cups->Run("lpadmin", {"-d", kWholeSheet}), "");
    Printer printer;
    printer.SetPaperSize(platform::PaperSize::A4);
    printer.SetOrientation(platform::PrinterOrientation::Landscape);
    printer.Line(0, 0, 290, 0);  // looks the queue up and begins the document
    ASSERT_EQ(printer.ErrorText(), "");

    cups->Pause();
    QElapsedTimer clock;
    clock.start();
    const bool sent = printer.EndDoc();
    const qint64 waited = clock.elapsed();
    cups->Resume();
    EXPECT_FALSE(sent);
    EXPECT_LT(waited, 5000);
    EXPECT_NE(printer.ErrorText(), "");

    const std::optional<Job> job = PrintOneJob();
    EXPECT_EQ(messages.Count(), 1);
    if (job) WaitForQueueOutput(job->id);
}

// The state of the job titled `title` of `user`; 0 when there is none.
int JobState(const QString& title, const QString& user) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < count; ++i)
        if (title == QString::fromUtf8(jobs[i].title) && user == QString::fromUtf8(jobs[i].user)) state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return state;
}

// Held jobs as a given-up print leaves them, and others' held jobs: the
// next print cancels the program's own, as this user, and leaves the rest.
TEST_F(CupsPrintTest, HeldJobsLeftByGivenUpPrintsAreGoneAfterTheNextPrint) {
    ASSERT_EQ(cups->Run("lpadmin", {"-d", kWholeSheet}), "");
    const QString document = dir.File("left.txt");
    WriteBytes(document, "left\n");
    const QString me = QString::fromUtf8(cupsUser());
    struct Held {
        const char* name;
        QString title;
        QString user;
        int stateAfter;
    };
    const std::vector<Held> held = {
        {"left by this run", platform::printer_queue::NewJobName(kRunTitle), me, IPP_JSTATE_CANCELED},
        {"another user's of the same name", platform::printer_queue::NewJobName(kRunTitle), "nobody", IPP_JSTATE_HELD},
        {"another program's", "otherprog-00000000deadbeef-1", me, IPP_JSTATE_HELD},
    };
    for (const Held& h : held)
        ASSERT_EQ(cups->Run("lp", {"-d", kWholeSheet, "-H", "hold", "-U", h.user, "-t", h.title, document}), "");
    for (const Held& h : held) ASSERT_EQ(JobState(h.title, h.user), IPP_JSTATE_HELD) << h.name;

    const std::optional<Job> job = PrintOneJob();
    EXPECT_EQ(messages.Count(), 1) << "only the question";
    for (const Held& h : held) EXPECT_EQ(JobState(h.title, h.user), h.stateAfter) << h.name;
    if (job) WaitForQueueOutput(job->id);
}

}  // namespace
