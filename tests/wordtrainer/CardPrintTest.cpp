// Word card printing from the trainer window to the file printer (a PDF,
// through the same drawing code as a real printer), read back with
// poppler-utils and compared with the card sheet's table.

#include "CardSheetCheck.h"
#include "FakePrintService.h"
#include "FileSizeLimit.h"
#include "PdfPage.h"
#include "common/TestSupport.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterQueue.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace testing_support;
using platform::MsgBoxButtons;
using platform::MsgBoxResult;
using platform::Printer;
using platform::forms::Form;
using tolvik::frmGakushuGrid;

using namespace card_sheet;

namespace {

const QString kQuestion = QStringLiteral("一覧表の単語のカードをプリントしますか？");
const QString kNoPrinter = QStringLiteral("プリンターが見つかりません。");
const QString kPrintFailed = QStringLiteral("印刷できませんでした。プリンターの状態を確かめてください。");
const QString kMayStillPrint = QStringLiteral(
    "印刷できたか確かめられませんでした。カードが後から印刷されることがあります。プリンターの状態を確かめてください。");

// A word and a gloss long enough to run past the cut lines of their cards,
// yet within the paper.
const QString kLongGloss = QStringLiteral("とても長い意味の説明がここに続いて切り取り線を越えてはみ出す");
const QString kLongWord = QStringLiteral("internationalization");

QString WordOf(int row) { return QStringLiteral("word%1").arg(row, 2, 10, QChar('0')); }
QString GlossOf(int row) { return QStringLiteral("意味%1").arg(row); }

class CardPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No print service is reachable from this suite: only the file
        // printer prints.
        qputenv("CUPS_SERVER", "/nonexistent/tolvik-test/cups.sock");
    }
    void SetUp() override {
        Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<frmGakushuGrid>(); });
        tolvik::WordKbnFileName = "WordKbnData001.txt";
        tolvik::OpTangoFileName = "OpTangoData001.txt";
        if (useFilePrinter) Printer::PrintToPdfForTest(pdfPath);
        Trainer().Show();
    }
    void TearDown() override {
        Printer::PrintToPdfForTest({});
        tolvik::DestroyWindows();
        Form::SetRunEndedHandler(nullptr);
    }
    frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

    // The list holds `count` words, with blanks around them as the grid
    // may hold them; `top` is scrolled to the top of the view.
    void List(int count, int top = 1) {
        platform::forms::Grid& grid = Trainer().grdData;
        grid.SetRows(count + 1);
        for (int row = 1; row <= count; ++row) {
            grid.SetTextMatrix(row, 2, " " + WordOf(row) + "  ");
            grid.SetTextMatrix(row, 4, " " + GlossOf(row) + " ");
        }
        if (count > 0) grid.SetTopRow(top);
        QCoreApplication::processEvents();  // the view settles its scroll range
        ASSERT_EQ(grid.TopRow(), count > 0 ? top : 0);
    }
    void PressPrint(MsgBoxResult answer) {
        messages.Answer(answer);
        QTest::mouseClick(Trainer().btnPrint.Widget(), Qt::LeftButton);
    }
    void ExpectAskedOnly() {
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Shown()[0].text, kQuestion);
        EXPECT_EQ(messages.Shown()[0].buttons, MsgBoxButtons::YesNo);
        EXPECT_EQ(messages.Shown()[0].title, tolvik::kAppTitle);
    }
    void ExpectFailureToldAndWindowUsable() {
        ASSERT_EQ(messages.Count(), 2);
        EXPECT_EQ(messages.Shown()[1].text, kPrintFailed);
        EXPECT_EQ(messages.Shown()[1].buttons, MsgBoxButtons::Ok);
        EXPECT_EQ(messages.Shown()[1].title, tolvik::kAppTitle);
        // The window goes on: the next print works.
        messages.Forget();
        Printer::PrintToPdfForTest(pdfPath);
        QFile::remove(pdfPath);
        PressPrint(MsgBoxResult::Yes);
        ExpectAskedOnly();
        EXPECT_EQ(pdf::Pages(pdfPath), 1);
        EXPECT_TRUE(Trainer().btnPrint.Enabled());
    }

    TempWorkDir dir;
    ScriptedMessages messages;
    const QString pdfPath = dir.File("cards.pdf");
    bool useFilePrinter = true;
};

struct SlotCase {
    const char* name;
    int words;
    int top;
    int printed;  // words on the sheet, from the top row on
};

class CardSlotTest : public CardPrintTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(CardSlotTest, EachWordOnItsCardsOnOneSheet) {
    const SlotCase c = GetParam();
    List(c.words, c.top);
    PressPrint(MsgBoxResult::Yes);
    ExpectAskedOnly();

    ASSERT_TRUE(QFile::exists(pdfPath));
    EXPECT_EQ(pdf::Pages(pdfPath), 1);
    const QSizeF paper = pdf::PageSizeMm(pdfPath);
    EXPECT_NEAR(paper.width(), 210, 0.5);  // A4, the landscape sheet turned on it
    EXPECT_NEAR(paper.height(), 297, 0.5);

    std::vector<Placed> expected;
    for (int n = 0; n < c.printed; ++n)
        for (const Placed& p : CardTexts(n, WordOf(c.top + n), GlossOf(c.top + n))) expected.push_back(p);
    ExpectExactly(expected, pdfPath);
    ExpectCutLines(pdfPath);
}

INSTANTIATE_TEST_SUITE_P(Lists, CardSlotTest,
                         ::testing::Values(SlotCase{"TwentyWordsFromRow1", 20, 1, 16},
                                           SlotCase{"FortyWordsFromRow10", 40, 10, 16},
                                           SlotCase{"ExactlyOneWord", 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardPrintTest, TopRowNearTheEndPrintsTheRestWithAllCutLines) {
    // The view shows three rows, so that row 18 of 20 can be the top one.
    platform::forms::Grid& grid = Trainer().grdData;
    grid.Move({grid.Left(), grid.Top(), grid.Width(), 1200});
    List(20, 18);
    PressPrint(MsgBoxResult::Yes);

    std::vector<Placed> expected;
    for (int n = 0; n < 3; ++n)
        for (const Placed& p : CardTexts(n, WordOf(18 + n), GlossOf(18 + n))) expected.push_back(p);
    ExpectExactly(expected, pdfPath);
    ExpectCutLines(pdfPath);
}

TEST_F(CardPrintTest, LongTextsRunPastTheCutLinesOnOneLine) {
    List(3);
    Trainer().grdData.SetTextMatrix(1, 2, kLongWord);
    Trainer().grdData.SetTextMatrix(1, 4, kLongGloss);
    PressPrint(MsgBoxResult::Yes);

    std::vector<Placed> expected = CardTexts(0, kLongWord, kLongGloss);
    for (int n = 1; n < 3; ++n)
        for (const Placed& p : CardTexts(n, WordOf(1 + n), GlossOf(1 + n))) expected.push_back(p);
    ExpectExactly(expected, pdfPath);
    for (const pdf::Word& w : pdf::Words(pdf::SheetOf(pdfPath).Path())) {
        const double cutLine = w.xMin < 77 ? 77 : 224;  // front in column 1, back in column 3
        if (w.text == kLongWord || w.text == kLongGloss) {
            EXPECT_GT(w.xMax, cutLine + 10) << w.text.toStdString() << " runs past the cut line";
        }
    }
}

// The line attribute 4 is the line width: four dots of the printer, which
// draws the file at 600 dots per inch.
TEST_F(CardPrintTest, CutLinesAreFourPrinterDotsWide) {
    List(1);
    PressPrint(MsgBoxResult::Yes);
    constexpr int kPrinterDpi = 600;
    const auto darkRun = [](const QImage& image, bool across) {
        int dark = 0;
        const int n = across ? image.width() : image.height();
        for (int i = 0; i < n; ++i)
            dark += qGray(across ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i)) < 128;
        return dark;
    };
    const pdf::SheetOf sheet(pdfPath);
    EXPECT_EQ(darkRun(pdf::RenderArea(sheet.Path(), kPrinterDpi, QRectF(75, 90, 4, 2)), true), 4);   // x = 77
    EXPECT_EQ(darkRun(pdf::RenderArea(sheet.Path(), kPrinterDpi, QRectF(100, 97, 2, 8)), false), 4);  // y = 101
}

TEST_F(CardPrintTest, TheJapaneseFontIsEmbedded) {
    List(2);
    PressPrint(MsgBoxResult::Yes);
    const QStringList fonts = pdf::Fonts(pdfPath).split('\n').filter("IPAPGothic");
    ASSERT_FALSE(fonts.isEmpty()) << pdf::Fonts(pdfPath).toStdString();
    for (const QString& line : fonts) EXPECT_TRUE(line.contains(" yes ")) << line.toStdString();
}

// Margins of the paper, each its own: left 6, top 4, right 8, bottom 10 mm.
// The sheet lies turned a quarter to the left, so its top-left corner is at
// the paper's bottom-left corner of the printable area: 10 mm in from the
// sheet's left edge (the paper's bottom) and 6 mm down from its top (the
// paper's left edge).
TEST_F(CardPrintTest, PositionsCountFromThePrintableAreasCorner) {
    Printer::PrintToPdfForTest(pdfPath, QMarginsF(6, 4, 8, 10));
    List(1);
    PressPrint(MsgBoxResult::Yes);
    ExpectExactly(CardTexts(0, WordOf(1), GlossOf(1)), pdfPath, QPointF(10, 6));
    ExpectCutLines(pdfPath, QPointF(10, 6));
}

TEST_F(CardPrintTest, AnEmptyListIsAskedAboutButPrintsNothing) {
    List(0);
    PressPrint(MsgBoxResult::Yes);
    ExpectAskedOnly();
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(CardPrintTest, AnsweringNoPrintsNothingAndShowsNothingMore) {
    List(5);
    PressPrint(MsgBoxResult::No);
    ExpectAskedOnly();
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(CardPrintTest, NoPrintServiceMeansNoPrinterAtOnce) {
    Printer::PrintToPdfForTest({});
    List(5);
    EXPECT_EQ(Printer::Count(), 0);
    QElapsedTimer clock;
    clock.start();
    PressPrint(MsgBoxResult::Yes);
    EXPECT_LT(clock.elapsed(), 5000) << "the check must not hang";  // a hang guard, not a speed target
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Shown()[1].text, kNoPrinter);
    EXPECT_EQ(messages.Shown()[1].buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(messages.Shown()[1].title, tolvik::kAppTitle);
}

TEST_F(CardPrintTest, AJobThatCannotBeginIsToldAndNotRetried) {
    Printer::PrintToPdfForTest(dir.File("no-such-folder/cards.pdf"));
    List(5);
    PressPrint(MsgBoxResult::Yes);
    ExpectFailureToldAndWindowUsable();
}

TEST_F(CardPrintTest, AFullDiskOfTheFilePrinterIsTold) {
    List(16);
    {
        // A file size limit stands in for a full disk: writes past it fail.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Applied());
        PressPrint(MsgBoxResult::Yes);
    }
    EXPECT_LE(QFile(pdfPath).size(), 4096);
    ExpectFailureToldAndWindowUsable();
}

using fake_print::Queue;
using namespace std::chrono_literals;

// While it lives, the print server is named as a user names it, by the
// environment (CUPS_SERVER).
class ServerNamed {
public:
    explicit ServerNamed(const QString& address) : before_(qgetenv("CUPS_SERVER")) {
        qputenv("CUPS_SERVER", address.toLocal8Bit());
        cupsSetServer(nullptr);  // libcups reads the environment again
    }
    ~ServerNamed() {
        qputenv("CUPS_SERVER", before_);
        cupsSetServer(nullptr);
    }

private:
    const QByteArray before_;
};

// A print server named with a port of its own ("host:port") is reached on
// that port by every exchange, and the job prints there.
TEST_F(CardPrintTest, APrintServerOnAPortOfItsOwnIsReached) {
    Printer::PrintToPdfForTest({});
    Queue queue;
    const fake_print::Service server(queue.Serve());
    ASSERT_TRUE(server.Address().startsWith("127.0.0.1:")) << server.Address().toStdString();
    List(5);
    {
        const ServerNamed named(server.Address());
        PressPrint(MsgBoxResult::Yes);
    }
    ExpectAskedOnly();
    const std::vector<Queue::Job> jobs = queue.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].printed);
}

class SilentPrintServiceTest : public CardPrintTest {
protected:
    void SetUp() override {
        cupsSetServer(dir.File("cups.sock").toLocal8Bit().constData());
        useFilePrinter = false;
        CardPrintTest::SetUp();
    }
    void TearDown() override {
        CardPrintTest::TearDown();
        cupsSetServer(nullptr);  // back to CUPS_SERVER
    }
    // Presses Yes on the print question of a listed window: within seconds
    // `message` shows, and the window takes input again.
    void ExpectToldWithinSeconds(const QString& message) {
        List(5);
        QElapsedTimer clock;
        clock.start();
        PressPrint(MsgBoxResult::Yes);
        EXPECT_LT(clock.elapsed(), 5000);
        ASSERT_EQ(messages.Count(), 2);
        EXPECT_EQ(messages.Shown()[1].text, message);
        EXPECT_EQ(messages.Shown()[1].title, tolvik::kAppTitle);

        const int row = Trainer().CurRow;
        QTest::mouseClick(Trainer().btnNext.Widget(), Qt::LeftButton);
        EXPECT_NE(Trainer().CurRow, row);
    }

    // Started before the window opens, so that its first connection would
    // be seen.
    fake_print::Service service{dir.File("cups.sock"), fake_print::NeverAnswer};
};

TEST_F(SilentPrintServiceTest, NeverHoldsTheWindow) {
    EXPECT_EQ(service.Taken(), 0) << "the window reached the print service while it loaded";
    ExpectToldWithinSeconds(kNoPrinter);
    EXPECT_GE(service.Taken(), 1) << "the printers were asked for";
}

// Every answer of the queue takes `delay`.
Queue::Delays EveryAnswerAfter(std::chrono::milliseconds delay) {
    Queue::Delays delays;
    for (ipp_op_t operation : {IPP_OP_CUPS_GET_PRINTERS, IPP_OP_CUPS_GET_DEFAULT, IPP_OP_GET_PRINTER_ATTRIBUTES,
                               IPP_OP_CREATE_JOB, IPP_OP_SEND_DOCUMENT, IPP_OP_RELEASE_JOB, IPP_OP_CANCEL_JOB})
        delays[operation] = delay;
    return delays;
}

// What became of the job at the service.
enum class JobEnd {
    NonePrinted,  // none was let go, none printed
    Cancelled,    // one, held, never let go, and cancelled
    LetGo,        // one, let go: it may have printed
    Unheld,       // one, never held, its document whole: it printed
};

struct MisbehavingService {
    const char* name;
    fake_print::Service::Serve serve;  // a service of its own, or else
    Queue::Delays delays;              // a queue that answers late as given
    QString message;                   // what the window says
    JobEnd job = JobEnd::NonePrinted;
    Queue::Hold hold = Queue::Hold::Honoured;
    ipp_op_t hangsUpOn = IPP_OP_CUPS_INVALID;  // the queue hangs up on this request
};

void PrintTo(const MisbehavingService& service, std::ostream* out) { *out << service.name; }

class MisbehavingPrintServiceTest : public SilentPrintServiceTest,
                                    public ::testing::WithParamInterface<MisbehavingService> {
protected:
    // Every connection the service took is closed by the program soon after
    // the window's answer: no given-up exchange lives on.
    static void ExpectAllClosedSoon(const fake_print::Service& service) {
        QElapsedTimer clock;
        clock.start();
        while (service.Open() > 0 && clock.elapsed() < 2000) QTest::qWait(20);
        EXPECT_EQ(service.Open(), 0) << "connections left open by given-up exchanges";
    }
    static void ExpectJobEnd(JobEnd end, const std::vector<Queue::Job>& jobs) {
        if (end != JobEnd::NonePrinted) {
            ASSERT_EQ(jobs.size(), 1u);
        }
        for (const Queue::Job& job : jobs) {
            if (end == JobEnd::Unheld) {
                EXPECT_TRUE(!job.held && job.printed);
                continue;
            }
            EXPECT_EQ(job.letGo, end == JobEnd::LetGo);
            if (end != JobEnd::LetGo) {
                EXPECT_FALSE(job.printed);
            }
            if (end == JobEnd::Cancelled) {
                EXPECT_TRUE(job.held && job.cancelled);
            }
        }
    }
};

// Whatever the service does, the print gives up within seconds of the
// answer, says so, leaves no connection behind, and nothing prints that
// the window said had failed.
TEST_P(MisbehavingPrintServiceTest, NeverHoldsTheWindow) {
    const MisbehavingService& row = GetParam();
    Queue queue(row.delays, row.hold);
    queue.HangUpOn({row.hangsUpOn});
    const fake_print::Service misbehaving(dir.File("misbehaving.sock"), row.serve ? row.serve : queue.Serve());
    cupsSetServer(misbehaving.Address().toLocal8Bit().constData());
    ExpectToldWithinSeconds(row.message);
    ExpectAllClosedSoon(misbehaving);
    ExpectJobEnd(row.job, queue.Jobs());
}

INSTANTIATE_TEST_SUITE_P(
    Services, MisbehavingPrintServiceTest,
    ::testing::Values(
        MisbehavingService{"Busy", fake_print::AnswerBusy, {}, kPrintFailed},
        MisbehavingService{"TrickleEverything", fake_print::TrickleEverything, {}, kNoPrinter},
        MisbehavingService{"TrickleAfterListing", fake_print::TrickleAfterListing, {}, kPrintFailed},
        // The printers are counted in 2.5 s; the rest of the print has what
        // is left of its 3 s, so the window answers at about 3 s, within 5 s,
        // where a time of its own for each step would take 5.5 s or more.
        MisbehavingService{"EveryAnswerAfter2500ms", nullptr, EveryAnswerAfter(2500ms), kPrintFailed},
        // The queue takes the document at once but says so only after the
        // print's time is up: the held job is cancelled.
        MisbehavingService{
            "AcceptsTheJobAfterTheDeadline", nullptr, {{IPP_OP_SEND_DOCUMENT, 6s}}, kPrintFailed, JobEnd::Cancelled},
        // The job was let go, but whether the queue took that comes too late.
        MisbehavingService{
            "AnswersTheReleaseAfterTheDeadline", nullptr, {{IPP_OP_RELEASE_JOB, 6s}}, kMayStillPrint, JobEnd::LetGo},
        // A queue that cannot hold a job prints it once it has the
        // document, however late it says so: never told as failed.
        MisbehavingService{"IgnoresTheHoldAndAcceptsTheJobAfterTheDeadline",
                           nullptr,
                           {{IPP_OP_SEND_DOCUMENT, 6s}},
                           kMayStillPrint,
                           JobEnd::Unheld,
                           Queue::Hold::IgnoredSaying},
        // The same, where the queue answers the job's creation with a plain
        // success and, as CUPS does for every job still waiting for its
        // document, pending-held: only the missing reason tells.
        MisbehavingService{"IgnoresTheHoldSilentlyAndAcceptsTheJobAfterTheDeadline",
                           nullptr,
                           {{IPP_OP_SEND_DOCUMENT, 6s}},
                           kMayStillPrint,
                           JobEnd::Unheld,
                           Queue::Hold::IgnoredSilently},
        // The queue hangs up on the document without a word: it never said
        // that it has it, so the job is never let go.
        MisbehavingService{"HangsUpOnTheDocument",
                           nullptr,
                           {},
                           kPrintFailed,
                           JobEnd::Cancelled,
                           Queue::Hold::Honoured,
                           IPP_OP_SEND_DOCUMENT}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure's detail keeps a cancel that failed, and what that means for
// the job.
TEST_F(SilentPrintServiceTest, AFailedCancelIsInTheFailuresDetail) {
    struct Case {
        const char* name;
        Queue::Delays delays;
        QString fate;
        bool mayStillPrint;
    };
    for (const Case& c :
         {Case{"the document taken late, the cancel never answered",
               {{IPP_OP_SEND_DOCUMENT, 6s}, {IPP_OP_CANCEL_JOB, 6s}},
               "it stays held",
               false},
          Case{"the release answered late, the job printed", {{IPP_OP_RELEASE_JOB, 6s}}, "it may still print", true}}) {
        SCOPED_TRACE(c.name);
        Queue queue(c.delays);
        const fake_print::Service late(dir.File(QStringLiteral("late-%1.sock").arg(c.mayStillPrint)), queue.Serve());
        cupsSetServer(late.Address().toLocal8Bit().constData());
        Printer printer;
        printer.SetOrientation(platform::PrinterOrientation::Landscape);
        printer.Line(0, 0, 290, 0);
        EXPECT_FALSE(printer.EndDoc());
        EXPECT_TRUE(printer.ErrorText().contains("the job could not be cancelled")) << printer.ErrorText().toStdString();
        EXPECT_TRUE(printer.ErrorText().contains(c.fate)) << printer.ErrorText().toStdString();
        EXPECT_EQ(printer.MayStillPrint(), c.mayStillPrint);
    }
}

// Held jobs that given-up prints left on a queue that cannot cancel them
// at the time.
class LeftJobsTest : public SilentPrintServiceTest {
protected:
    void SetUp() override {
        SilentPrintServiceTest::SetUp();
        cupsSetServer(service.Address().toLocal8Bit().constData());
        List(5);
    }
    // A print the window gives up once its job is made and held, and whose
    // cancel is hung up on: the held job is left.
    void PrintGivenUp() {
        queue.HangUpOn({IPP_OP_SEND_DOCUMENT, IPP_OP_CANCEL_JOB});
        PressPrint(MsgBoxResult::Yes);
        queue.HangUpOn({});
        ASSERT_EQ(messages.Count(), 2);
        EXPECT_EQ(messages.Shown()[1].text, kPrintFailed);
        messages.Forget();
        const Queue::Job left = queue.Jobs().back();
        ASSERT_TRUE(left.held && !left.cancelled && !left.printed);
    }
    void PrintDone() {
        PressPrint(MsgBoxResult::Yes);
        ExpectAskedOnly();
        messages.Forget();
        EXPECT_TRUE(queue.Jobs().back().printed);
    }
    static QByteArray Program() { return QCoreApplication::applicationName().toUtf8(); }
    static QByteArray ThisRunsName() { return platform::printer_queue::NewJobName(Program()).toUtf8(); }
    // A name as another run of the program gives its jobs.
    static QByteArray AnotherRunsName(int number) { return Program() + "-00000000deadbeef-" + QByteArray::number(number); }

    Queue queue;
    fake_print::Service service{dir.File("queue.sock"), queue.Serve()};
};

TEST_F(LeftJobsTest, EachPrintsJobHasANameOfItsOwn) {
    PrintDone();
    PrintDone();
    const std::vector<Queue::Job> jobs = queue.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].name.startsWith(Program() + "-")) << jobs[0].name.toStdString();
    EXPECT_NE(jobs[0].name, jobs[1].name);
    EXPECT_EQ(jobs[0].owner, QByteArray(cupsUser()));
}

TEST_F(LeftJobsTest, AJobLeftByAGivenUpPrintIsGoneAfterTheNextPrint) {
    PrintGivenUp();
    PrintDone();
    const std::vector<Queue::Job> jobs = queue.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].cancelled);
    EXPECT_FALSE(jobs[0].printed);
}

// The service lists every user's jobs, whatever it is asked: only the
// user's own held jobs of this program are cancelled, and another copy's
// only once no print can be waiting for it.
TEST_F(LeftJobsTest, OnlyTheUsersOwnLeftJobsAreCancelled) {
    struct Case {
        const char* name;
        Queue::Job job;
        bool cancelled;
    };
    const QByteArray user = cupsUser();
    Queue::Job held;
    held.held = true;
    const auto job = [held](QByteArray name, QByteArray owner, int ageSeconds, bool isHeld = true) {
        Queue::Job j = held;
        j.held = isHeld;
        j.documentWhole = !isHeld;
        j.name = std::move(name);
        j.owner = std::move(owner);
        j.ageSeconds = ageSeconds;
        return j;
    };
    const std::vector<Case> cases = {
        {"this run's, held", job(ThisRunsName(), user, 0), true},
        {"an earlier run's, held long", job(AnotherRunsName(1), user, 60), true},
        {"another copy's, held as its print waits", job(AnotherRunsName(2), user, 0), false},
        {"another user's, named as this run's", job(ThisRunsName(), "someone-else", 60), false},
        {"another program's", job("otherprog-00000000deadbeef-1", user, 60), false},
        {"named with the program's name alone", job(Program(), user, 60), false},
        {"the program's name and another ending", job(Program() + "-cards", user, 60), false},
        {"this run's, let go and waiting to print", job(ThisRunsName(), user, 60, false), false},
    };
    for (const Case& c : cases) queue.Add(c.job);
    PrintDone();
    const std::vector<Queue::Job> jobs = queue.Jobs();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(jobs[i].cancelled, cases[i].cancelled);
    }
}

// The window's close cancels what a given-up print left.
TEST_F(LeftJobsTest, TheCloseCancelsALeftJob) {
    PrintGivenUp();
    Trainer().Unload();
    EXPECT_TRUE(queue.Jobs().front().cancelled);
}

TEST_F(LeftJobsTest, TheCloseAsksNothingWithoutAGivenUpPrint) {
    PrintDone();
    const int taken = service.Taken();
    Trainer().Unload();
    EXPECT_EQ(service.Taken(), taken);
}

// A service that does not answer the listing of jobs holds the close a
// second at most.
TEST_F(SilentPrintServiceTest, TheCloseAfterAGivenUpPrintWaitsASecondAtMost) {
    Queue queue({{IPP_OP_GET_JOBS, 6s}});
    const fake_print::Service slow(dir.File("slow.sock"), queue.Serve());
    cupsSetServer(slow.Address().toLocal8Bit().constData());
    List(5);
    queue.HangUpOn({IPP_OP_SEND_DOCUMENT, IPP_OP_CANCEL_JOB});
    PressPrint(MsgBoxResult::Yes);
    ASSERT_EQ(messages.Count(), 2);
    QElapsedTimer clock;
    clock.start();
    Trainer().Unload();
    EXPECT_LT(clock.elapsed(), 3000) << "the close must not hang";  // a hang guard, not a speed target
    EXPECT_GE(slow.Taken(), 1);
    EXPECT_FALSE(queue.Jobs().front().cancelled);
}

// What the screen shows while a print waits for the service.
struct ScreenDuringWait {
    bool seen = false;
    bool busy = true;                          // the busy cursor over every window
    bool boxShown = false;                     // a message box is on the screen
    bool windowRedrawn = true;                 // the window was drawn again once the box left
};

// Sees the question box leave the screen, and the window drawn again after.
class RedrawSpy : public QObject {
public:
    explicit RedrawSpy(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~RedrawSpy() override { qApp->removeEventFilter(this); }
    bool RedrawnSinceTheBoxLeft() const { return redrawn_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (qobject_cast<QMessageBox*>(object) && event->type() == QEvent::Hide) boxLeft_ = true;
        if (boxLeft_ && object == window_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint))
            redrawn_ = true;
        return false;
    }

private:
    QWidget* const window_;
    bool boxLeft_ = false;
    std::atomic<bool> redrawn_ = false;
};

// Presses はい on the real question box once it is up; events left by
// earlier steps may run first, so it looks again for a while.
void AnswerYesWhenAsked(int triesLeft = 400) {
    QTimer::singleShot(triesLeft == 400 ? 0 : 5, [triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && triesLeft > 0) return AnswerYesWhenAsked(triesLeft - 1);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("はい")) QTest::mouseClick(button, Qt::LeftButton);
    });
}

// The real question box, answered with a click: from the print's first
// wait on, the box is off the screen, the window beneath has been drawn
// again and the cursor is the busy one, and it still is while the job is
// made; after the print the cursor is as it was.
TEST_F(LeftJobsTest, WhileThePrintWaitsTheBoxIsGoneAndTheCursorBusy) {
    platform::SetMsgBoxResponder(nullptr);  // the real box
    const RedrawSpy spy(Trainer().Window());
    ScreenDuringWait screen;
    std::mutex mutex;
    // The window's thread is held in the wait for the print's first
    // request (the printers are counted) and for the job's creation while
    // this looks, on the service's thread, at what it left on the screen.
    queue.OnRequest([&](ipp_op_t operation) {
        const std::lock_guard lock(mutex);
        if (operation != IPP_OP_CREATE_JOB && screen.seen) return;
        screen.seen = true;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        screen.busy &= cursor && cursor->shape() == Qt::WaitCursor;
        for (QWidget* widget : QApplication::topLevelWidgets())
            screen.boxShown |= qobject_cast<QMessageBox*>(widget) && widget->isVisible();
        screen.windowRedrawn &= spy.RedrawnSinceTheBoxLeft();
    });
    AnswerYesWhenAsked();
    QTest::mouseClick(Trainer().btnPrint.Widget(), Qt::LeftButton);
    queue.OnRequest({});

    const std::lock_guard lock(mutex);
    ASSERT_TRUE(screen.seen) << "no job was made";
    EXPECT_TRUE(screen.busy);
    EXPECT_FALSE(screen.boxShown);
    EXPECT_TRUE(screen.windowRedrawn);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
    EXPECT_TRUE(queue.Jobs().back().printed);
}

// The window is closed (its close box, which the busy cursor does not
// stop) while the printers are counted: the close is taken up when the
// screen is drawn before the print's next wait, and the print of a window
// that is gone stops there, with no job made and nothing told.
TEST_F(LeftJobsTest, AWindowClosedWhileThePrintWaitsPrintsNothing) {
    std::atomic<bool> closeAsked = false;
    queue.OnRequest([&](ipp_op_t) {
        if (!closeAsked.exchange(true)) QCoreApplication::postEvent(Trainer().Window(), new QCloseEvent);
    });
    PressPrint(MsgBoxResult::Yes);
    queue.OnRequest({});
    ASSERT_TRUE(closeAsked);
    EXPECT_FALSE(Trainer().IsLoaded());
    EXPECT_EQ(messages.Count(), 1) << "only the question";
    EXPECT_TRUE(queue.Jobs().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Every way out of a print gives the cursor back before anything is told.
TEST_F(LeftJobsTest, TheCursorIsRestoredBeforeAFailureIsTold) {
    std::vector<bool> busyWhenTold;
    platform::SetMsgBoxResponder([&](const platform::MsgBoxCall& call) {
        const bool question = call.buttons == MsgBoxButtons::YesNo;
        if (!question) busyWhenTold.push_back(QGuiApplication::overrideCursor() != nullptr);
        return question ? MsgBoxResult::Yes : MsgBoxResult::Ok;
    });
    queue.HangUpOn({IPP_OP_SEND_DOCUMENT});  // the print fails
    QTest::mouseClick(Trainer().btnPrint.Widget(), Qt::LeftButton);
    cupsSetServer(dir.File("none.sock").toLocal8Bit().constData());  // no printer
    QTest::mouseClick(Trainer().btnPrint.Widget(), Qt::LeftButton);
    EXPECT_EQ(busyWhenTold, std::vector<bool>({false, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
