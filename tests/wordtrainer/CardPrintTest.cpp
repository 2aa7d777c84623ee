// Word card printing from the trainer window to the file printer (a PDF,
// through the same drawing code as a real printer), read back with
// poppler-utils and compared with the card sheet's table.

#include "CardSheetCheck.h"
#include "FileSizeLimit.h"
#include "PdfPage.h"
#include "common/TestSupport.h"
#include "platform/Printer.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QRegularExpression>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <functional>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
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

// A print service on a Unix socket that serves each connection it takes
// with `serve`, on a thread of its own; each connection stays open until
// the test ends.
class FakePrintService {
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& ending)>;
    FakePrintService(const QString& socketPath, Serve serve) : serve_(std::move(serve)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = socketPath.toLocal8Bit();
        EXPECT_LT(path.size(), static_cast<qsizetype>(sizeof address.sun_path));
        std::copy(path.begin(), path.end(), address.sun_path);
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 16), 0);
        taker_ = std::thread([this] {
            for (int fd; (fd = accept(listener_, nullptr, nullptr)) >= 0;) {
                fds_.push_back(fd);
                ++taken_;
                servers_.emplace_back([this, fd] { serve_(fd, ending_); });
            }
        });
    }
    ~FakePrintService() {
        ending_ = true;
        shutdown(listener_, SHUT_RDWR);
        taker_.join();
        for (int fd : fds_) shutdown(fd, SHUT_RDWR);
        for (std::thread& server : servers_) server.join();
        for (int fd : fds_) close(fd);
        close(listener_);
    }
    int Taken() const { return taken_; }

private:
    Serve serve_;
    int listener_ = -1;
    std::atomic<bool> ending_ = false;
    std::atomic<int> taken_ = 0;
    std::thread taker_;
    std::vector<int> fds_;  // only the taker touches these two until it has ended
    std::vector<std::thread> servers_;
};

// Takes every connection and never answers, nor reads what it is sent.
void NeverAnswer(int, const std::atomic<bool>&) {}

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
    FakePrintService service{dir.File("cups.sock"), NeverAnswer};
};

TEST_F(SilentPrintServiceTest, NeverHoldsTheWindow) {
    EXPECT_EQ(service.Taken(), 0) << "the window reached the print service while it loaded";
    ExpectToldWithinSeconds(kNoPrinter);
    EXPECT_GE(service.Taken(), 1) << "the printers were asked for";
}

// One HTTP request's IPP body; empty when the connection ends first.
QByteArray ReadIppRequest(int fd) {
    QByteArray data;
    char buffer[4096];
    const auto more = [&] {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) data.append(buffer, got);
        return got > 0;
    };
    while (!data.contains("\r\n\r\n"))
        if (!more()) return {};
    const qsizetype bodyStart = data.indexOf("\r\n\r\n") + 4;
    const QByteArray header = data.left(bodyStart).toLower();
    if (header.contains("expect: 100-continue")) send(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
    static const QRegularExpression lengthField(QStringLiteral("content-length: *(\\d+)"));
    const qsizetype length = lengthField.match(QString::fromLatin1(header)).captured(1).toLongLong();
    while (data.size() < bodyStart + length)
        if (!more()) return {};
    return data.mid(bodyStart, length);
}

// An IPP answer to `request` over HTTP/1.1, with `status` and, when
// `printer` is set, one printer of that name.
QByteArray IppAnswer(const QByteArray& request, ipp_status_t status, const char* printer = nullptr) {
    ipp_t* response = ippNew();
    ippSetVersion(response, 2, 0);
    ippSetStatusCode(response, status);
    ippSetRequestId(response, qFromBigEndian<qint32>(request.constData() + 4));
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    if (printer) {
        ippAddSeparator(response);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, printer);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     "ipp://localhost/printers/Busy");
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
    }
    QByteArray body;
    ippWriteIO(
        &body,
        [](void* to, ipp_uchar_t* bytes, size_t n) -> ssize_t {
            static_cast<QByteArray*>(to)->append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
            return static_cast<ssize_t>(n);
        },
        1, nullptr, response);
    ippDelete(response);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

bool IsListing(const QByteArray& request) {
    return qFromBigEndian<quint16>(request.constData() + 2) == IPP_OP_CUPS_GET_PRINTERS;
}

// Lists one printer, and answers every other request "busy".
void AnswerBusy(int fd, const std::atomic<bool>&) {
    for (QByteArray request; !(request = ReadIppRequest(fd)).isEmpty();) {
        const QByteArray answer = IsListing(request) ? IppAnswer(request, IPP_STATUS_OK, "Busy")
                                          : IppAnswer(request, IPP_STATUS_ERROR_BUSY);
        if (send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL) != answer.size()) return;
    }
}

// Answers a byte every 50 ms, an answer that never ends: an HTTP header
// promising a long body, then the IPP answer, then zeros.
void Trickle(int fd, const QByteArray& request, const std::atomic<bool>& ending) {
    const QByteArray answer = IppAnswer(request, IPP_STATUS_OK, "Busy");
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100000000\r\n\r\n" +
                               answer.mid(answer.indexOf("\r\n\r\n") + 4);
    for (qsizetype at = 0; !ending; ++at) {
        const char byte = at < endless.size() ? endless[at] : '\0';
        if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Trickles its answer to every request, the printer listing too.
void TrickleEverything(int fd, const std::atomic<bool>& ending) {
    const QByteArray request = ReadIppRequest(fd);
    if (!request.isEmpty()) Trickle(fd, request, ending);
}

// Lists one printer as AnswerBusy does, then trickles its answer to the
// questions about that printer and to a job.
void TrickleAfterListing(int fd, const std::atomic<bool>& ending) {
    for (QByteArray request; !(request = ReadIppRequest(fd)).isEmpty();) {
        const quint16 operation = qFromBigEndian<quint16>(request.constData() + 2);
        if (operation == IPP_OP_GET_PRINTER_ATTRIBUTES || operation == IPP_OP_CREATE_JOB)
            return Trickle(fd, request, ending);
        const QByteArray answer = IsListing(request) ? IppAnswer(request, IPP_STATUS_OK, "Busy")
                                                     : IppAnswer(request, IPP_STATUS_ERROR_BUSY);
        if (send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL) != answer.size()) return;
    }
}

struct MisbehavingService {
    const char* name;
    FakePrintService::Serve serve;
    QString message;  // what the window says
};

class MisbehavingPrintServiceTest : public SilentPrintServiceTest,
                                    public ::testing::WithParamInterface<MisbehavingService> {};

// Whatever the service does, the print gives up within seconds of the
// answer, says so, and the window takes input again.
TEST_P(MisbehavingPrintServiceTest, NeverHoldsTheWindow) {
    const FakePrintService misbehaving(dir.File("misbehaving.sock"), GetParam().serve);
    cupsSetServer(dir.File("misbehaving.sock").toLocal8Bit().constData());
    ExpectToldWithinSeconds(GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Services, MisbehavingPrintServiceTest,
                         ::testing::Values(MisbehavingService{"Busy", AnswerBusy, kPrintFailed},
                                           MisbehavingService{"TrickleEverything", TrickleEverything, kNoPrinter},
                                           MisbehavingService{"TrickleAfterListing", TrickleAfterListing, kPrintFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
