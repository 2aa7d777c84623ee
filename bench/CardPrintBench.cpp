// Times word card printing as the user waits for it, from the Yes answer
// until the print button's handler returns, 16 cards of the real word list,
// offscreen:
// - BM_PrintSixteenCardsToPdf: to the file printer (a PDF written in a
//   temporary folder); the print service is not asked. The first print of
//   a run also loads and embeds the Japanese font: it is reported as
//   first_print_ms.
// - BM_PrintSixteenCardsToQueue: through the real print service, a private
//   CUPS scheduler started by the benchmark (root) with a cups-pdf queue as
//   the default printer: the printer lookup, the document, and its
//   submission until the queue has accepted the whole job, and the look
//   that follows each print for held jobs that given-up prints left. The
//   queue is stopped, so it keeps its jobs (the list that look reads grows
//   with the runs) and prints none: the printing itself, which runs after
//   the window has its answer, is left out.
//   build/bench/card_print_bench

#include "common/PrivateCups.h"
#include "platform/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using tolvik::frmGakushuGrid;

namespace {

frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

const QString kPdf = QStringLiteral("cards.pdf");

// The question is answered Yes at once, so the click handler's time is
// the time from the answer to the end of the print.
double PrintOnceMs() {
    QElapsedTimer clock;
    clock.start();
    Trainer().btnPrint_Click();
    return clock.nsecsElapsed() / 1e6;
}

void BM_PrintSixteenCardsToPdf(benchmark::State& state) {
    Trainer().Show();
    state.counters["first_print_ms"] = PrintOnceMs();
    for (auto _ : state) {
        Trainer().btnPrint_Click();
        state.PauseTiming();
        if (QFile(kPdf).size() == 0) state.SkipWithError("no PDF was written");
        QFile::remove(kPdf);
        state.ResumeTiming();
    }
    Trainer().Unload();
}

BENCHMARK(BM_PrintSixteenCardsToPdf)->Unit(benchmark::kMillisecond);

int QueuedJobs(const testing_support::PrivateCups& cups) {
    return QDir(cups.SpoolDir()).entryList({"d*-001"}, QDir::Files).size();
}

void BM_PrintSixteenCardsToQueue(benchmark::State& state) {
    const QString queue = QStringLiteral("BenchPDF");
    testing_support::PrivateCups cups;
    QString why = cups.Start();
    if (why.isEmpty()) why = cups.AddDefaultPdfQueue(queue);
    if (why.isEmpty()) why = cups.Run("cupsdisable", {queue});  // still accepts jobs, prints none
    if (!why.isEmpty()) {
        state.SkipWithError(("no private print service: " + why).toStdString().c_str());
        return;
    }
    platform::Printer::PrintToPdfForTest({});
    Trainer().Show();
    for (auto _ : state) {
        const int before = QueuedJobs(cups);
        Trainer().btnPrint_Click();
        state.PauseTiming();
        if (QueuedJobs(cups) != before + 1) state.SkipWithError("the queue did not take the job");
        state.ResumeTiming();
    }
    Trainer().Unload();
}

BENCHMARK(BM_PrintSixteenCardsToQueue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    platform::SetMsgBoxResponder([](const platform::MsgBoxCall&) { return platform::MsgBoxResult::Yes; });
    platform::Printer::PrintToPdfForTest(dir.filePath(kPdf));
    tolvik::Fso = std::make_unique<platform::FileSystemObject>();
    tolvik::WordKbnFileName = "WordKbnData001.txt";
    tolvik::OpTangoFileName = "OpTangoData001.txt";
    tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<frmGakushuGrid>(); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tolvik::DestroyWindows();
    return 0;
}
