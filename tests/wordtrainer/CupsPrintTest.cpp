// Word card printing through a real print service: a private CUPS
// scheduler with a cups-pdf queue as the default printer. The print button
// of the real trainer window is pressed and the PDF the queue writes is
// found. Where the scheduler cannot start, the tests fail with the reason.

#include "CardSheetCheck.h"
#include "PdfPage.h"
#include "common/PrivateCups.h"
#include "common/TestSupport.h"
#include "platform/Printer.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace testing_support;
using namespace card_sheet;
using platform::MsgBoxResult;
using platform::Printer;
using platform::forms::Form;
using tolvik::frmGakushuGrid;

namespace {

const QString kQueue = QStringLiteral("CardPDF");
const QString kPrintFailed = QStringLiteral("印刷できませんでした。プリンターの状態を確かめてください。");

// cups-pdf writes to the PDF folder in the home of the job's owner, naming
// the file after the title and "job_<id>".
QString CupsPdfOutputDir() { return QString::fromLocal8Bit(getpwuid(getuid())->pw_dir) + "/PDF"; }

// cups-pdf writes its file as it goes: it is done when the PDF is closed.
bool Complete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(file.size() - 16);
    return file.readAll().contains("%%EOF");
}

// The scheduler's job files ("d<job>-001"), oldest first.
QStringList JobFiles(const QString& spool) {
    return QDir(spool).entryList({"d*-001"}, QDir::Files, QDir::Name);
}

class CupsPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cups = new PrivateCups;
        startError = cups->Start();
        if (startError.isEmpty()) startError = cups->AddDefaultPdfQueue(kQueue);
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
    // The PDF cups-pdf wrote for job `id`, once the job is done.
    QString WaitForQueueOutput(int id) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const QStringList done =
                QDir(CupsPdfOutputDir()).entryList({QStringLiteral("*job_%1.pdf").arg(id)}, QDir::Files);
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
    // The printable area's corner on the default printer's A4 landscape page.
    static QPointF PrintableOrigin() {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        return printer.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    }

    static inline PrivateCups* cups = nullptr;
    static inline QString startError;
    static inline QStringList producedPdfs;
    TempWorkDir dir;
    ScriptedMessages messages;
};

TEST_F(CupsPrintTest, TheCardsComeOutOfTheDefaultQueue) {
    EXPECT_EQ(Printer::Count(), 1);
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), kQueue);
    const QStringList jobsBefore = JobFiles(cups->SpoolDir());

    PressPrint();
    ASSERT_EQ(messages.Count(), 1) << "only the question: " << messages.Shown().back().text.toStdString();

    const QStringList jobs = JobFiles(cups->SpoolDir());
    ASSERT_EQ(jobs.size(), jobsBefore.size() + 1) << "one job was sent";
    const QString jobFile = cups->SpoolDir() + "/" + jobs.last();
    const int id = jobs.last().mid(1, 5).toInt();

    // What the program sent: one A4 landscape page with the first 16 words
    // of the list on their cards.
    EXPECT_EQ(pdf::Pages(jobFile), 1);
    const QSizeF page = pdf::PageSizeMm(jobFile);
    EXPECT_NEAR(page.width(), 297, 0.5);
    EXPECT_NEAR(page.height(), 210, 0.5);
    std::vector<Placed> expected;
    const platform::forms::Grid& grid = Trainer().grdData;
    for (int n = 0; n < 16; ++n)
        for (const Placed& p : CardTexts(n, grid.TextMatrix(1 + n, 2).trimmed(), grid.TextMatrix(1 + n, 4).trimmed()))
            expected.push_back(p);
    ExpectExactly(expected, jobFile, PrintableOrigin());

    // What the queue made of it: one page.
    const QString output = WaitForQueueOutput(id);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(pdf::Pages(output), 1);
}

TEST_F(CupsPrintTest, AQueueThatRefusesTheJobIsToldAndTheWindowGoesOn) {
    ASSERT_EQ(cups->Run("cupsreject", {kQueue}), "");
    const int jobsBefore = JobFiles(cups->SpoolDir()).size();
    PressPrint();
    ASSERT_EQ(cups->Run("cupsaccept", {kQueue}), "");
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Shown()[1].text, kPrintFailed);
    EXPECT_EQ(messages.Shown()[1].title, tolvik::kAppTitle);
    EXPECT_EQ(JobFiles(cups->SpoolDir()).size(), jobsBefore) << "nothing is retried";

    // The window goes on: the next print reaches the queue.
    messages.Forget();
    PressPrint();
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(JobFiles(cups->SpoolDir()).size(), jobsBefore + 1);
    WaitForQueueOutput(JobFiles(cups->SpoolDir()).last().mid(1, 5).toInt());
}

TEST_F(CupsPrintTest, WithoutADefaultQueueTheFirstOnePrints) {
    const QString other = QStringLiteral("OtherPDF");
    ASSERT_EQ(cups->Run("lpadmin", {"-p", other, "-v", "cups-pdf:/", "-E", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}),
              "");
    ASSERT_EQ(cups->Run("lpadmin", {"-x", kQueue}), "");  // the default queue goes, and the default with it
    EXPECT_EQ(Printer::Count(), 1);
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), "");
    const int jobsBefore = JobFiles(cups->SpoolDir()).size();

    PressPrint();
    EXPECT_EQ(messages.Count(), 1) << "only the question";
    const QStringList jobs = JobFiles(cups->SpoolDir());
    EXPECT_EQ(jobs.size(), jobsBefore + 1);
    if (jobs.size() > jobsBefore) WaitForQueueOutput(jobs.last().mid(1, 5).toInt());

    EXPECT_EQ(cups->Run("lpadmin", {"-x", other}), "");
    EXPECT_EQ(cups->AddDefaultPdfQueue(kQueue), "");
}

}  // namespace
