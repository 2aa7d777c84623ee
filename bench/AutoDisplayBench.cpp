// Times continuous display and pronunciation requests in the trainer window
// on the full word table, offscreen, painting included:
//   build/bench/auto_display_bench
// - ContinuousDisplay: a run of 320 steps at "0.05". Per step, the display
//   time of Timer1_Timer and the lateness of the tick against the moment
//   the countdown armed by the step before ran out (as the timer holds it);
//   negative would be early.
// - SpeechRequest: 100 pronunciation button presses, 100 ms apart, with the
//   real speech program. "handoff": what the window waits for, from the
//   call of btnSpeech_Click to its return: the request built, the program
//   file checked and its start handed to a helper thread. "exec": from the
//   same call until the helper thread's start has returned, that is until
//   the speech program runs (its exec done); the program's own start-up and
//   speech are not in it. The programs write their sound to a WAV file, so
//   nothing is played.
// - SpeechRequestStartDetached: for comparison, the same program started
//   with QProcess::startDetached on the calling thread: a fork and exec the
//   window would wait for, from the call to its return.
// Figures are counters in milliseconds: p50, p99, max (and min lateness).

#include "platform/MsgBox.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/files/TextFile.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "Percentiles.h"

using tolvik::frmGakushuGrid;

namespace {

constexpr int kSteps = 320;
constexpr int kRequests = 100;
constexpr int kRequestGapMs = 100;

frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

double Ms(qint64 ns) { return ns / 1e6; }

// The window's event loop runs for `ms`.
void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ContinuousDisplay(benchmark::State& state) {
    frmGakushuGrid& t = Trainer();
    t.Show();
    t.cmbInterval.SetListIndex(0);  // "0.05"
    std::vector<qint64> display, lateness;
    qint64 first = 0, last = 0, due = 0;
    QEventLoop loop;
    t.Timer1.OnTimer([&] {
        const qint64 start = platform::MonotonicNanoseconds();
        lateness.push_back(start - due);
        t.Timer1_Timer();
        const qint64 end = platform::MonotonicNanoseconds();
        display.push_back(end - start);
        due = t.Timer1.DueNanoseconds();  // re-armed by the step
        if (display.size() == 1) first = start;
        last = start;
        if (static_cast<int>(display.size()) == kSteps) loop.quit();
    });
    for (auto _ : state) {
        t.btnAuto_Click(0);
        due = t.Timer1.DueNanoseconds();
        QTimer::singleShot(kSteps * 200, &loop, &QEventLoop::quit);  // never hang
        loop.exec();
        t.btnAuto_Click(0);
    }
    t.Timer1.OnTimer([&t] { t.Timer1_Timer(); });
    bench_support::ReportPercentiles(state, "display", display);
    bench_support::ReportPercentiles(state, "late", lateness);
    state.counters["late_min_ms"] = lateness.empty() ? NAN : Ms(*std::min_element(lateness.begin(), lateness.end()));
    state.counters["steps"] = static_cast<double>(display.size());
    state.counters["words_per_s"] = display.size() > 1 ? (display.size() - 1) / (Ms(last - first) / 1000) : 0;
    t.Unload();
}

// The speech program as installed, under both names, in a folder of its
// own.
QString SpeechProgramFolder(const QTemporaryDir& dir) {
    for (const QString& name : {tolvik::kSpeechProgramNew, tolvik::kSpeechProgramOld})
        QFile::link(TOLVIK_SPEECH_PROGRAM, dir.filePath(name));
    return dir.path();
}

// Runs the event loop until `done` or 5 s have passed.
template <class Done>
void IdleUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) Idle(1);
}

void BM_SpeechRequest(benchmark::State& state) {
    QTemporaryDir programs;
    platform::SetProgramDirectoryForTest(SpeechProgramFolder(programs));
    std::atomic<qint64> running{0};
    platform::SetProcessRunningListener([&running] { running = platform::MonotonicNanoseconds(); });
    tolvik::SpeechAvailable = 1;
    frmGakushuGrid& t = Trainer();
    t.Show();
    std::vector<qint64> handoff, exec;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            const qint64 pressed = platform::MonotonicNanoseconds();
            t.btnSpeech_Click(0);
            handoff.push_back(platform::MonotonicNanoseconds() - pressed);
            IdleUntil([&] { return running >= pressed; });
            if (running >= pressed) exec.push_back(running - pressed);
            Idle(kRequestGapMs);
        }
    }
    bench_support::ReportPercentiles(state, "handoff", handoff);
    bench_support::ReportPercentiles(state, "exec", exec);
    state.counters["execs_missed"] = double(handoff.size() - exec.size());
    t.Unload();
    tolvik::SpeechAvailable = 0;
    platform::SetProcessRunningListener(nullptr);
    platform::SetProgramDirectoryForTest({});
}

void BM_SpeechRequestStartDetached(benchmark::State& state) {
    QTemporaryDir programs;
    const QString program = SpeechProgramFolder(programs) + "/" + tolvik::kSpeechProgramNew;
    std::vector<qint64> start;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            const qint64 called = platform::MonotonicNanoseconds();
            QProcess::startDetached(program, {QStringLiteral("eng hello")});
            start.push_back(platform::MonotonicNanoseconds() - called);
            Idle(kRequestGapMs);
        }
    }
    bench_support::ReportPercentiles(state, "start", start);
}

BENCHMARK(BM_ContinuousDisplay)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechRequest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeechRequestStartDetached)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // The speech programs started here write their sound there, unheard.
    qputenv("TOLVIK_SPEECH_WAV", QFile::encodeName(dir.filePath("speech.wav")));
    platform::SetMsgBoxResponder([](const platform::MsgBoxCall&) { return platform::MsgBoxResult::Ok; });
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
