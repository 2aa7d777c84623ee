// Times continuous display and pronunciation requests in the trainer window
// on the full word table, offscreen, painting included:
//   build/bench/auto_display_bench
// - ContinuousDisplay: a run of 320 steps at "0.05". Per step, the display
//   time of Timer1_Timer and the lateness of the tick against the moment
//   the countdown armed by the step before ran out (as the timer holds it);
//   negative would be early.
// - SpeechRequest: what one pronunciation button press costs the window,
//   the start of a real program included (a stand-in for the speech
//   program; the start returns once the child runs it).
// - SpeechRequestStartDetached: the same start through QProcess, for
//   comparison.
// Figures are counters in milliseconds: p50, p99, max (and min lateness).

#include "platform/MsgBox.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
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
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using tolvik::frmGakushuGrid;

namespace {

constexpr int kSteps = 320;
constexpr int kRequests = 300;
constexpr int kRequestGapMs = 10;

frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

double Ms(qint64 ns) { return ns / 1e6; }

// The window's event loop runs for `ms`.
void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Percentile(std::vector<qint64> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * values.size()));
    return Ms(values[std::clamp<size_t>(rank, 1, values.size()) - 1]);
}

void Report(benchmark::State& state, const char* name, const std::vector<qint64>& values) {
    state.counters[std::string(name) + "_p50_ms"] = Percentile(values, 0.50);
    state.counters[std::string(name) + "_p99_ms"] = Percentile(values, 0.99);
    state.counters[std::string(name) + "_max_ms"] = Percentile(values, 1.0);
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
    Report(state, "display", display);
    Report(state, "late", lateness);
    state.counters["late_min_ms"] = lateness.empty() ? NAN : Ms(*std::min_element(lateness.begin(), lateness.end()));
    state.counters["steps"] = static_cast<double>(display.size());
    state.counters["words_per_s"] = display.size() > 1 ? (display.size() - 1) / (Ms(last - first) / 1000) : 0;
    t.Unload();
}

// A folder with the speech program's name standing for a small real one.
QString SpeechProgramFolder(const QTemporaryDir& dir) {
    const QString folder = dir.filePath("programs");
    QDir().mkpath(folder);
    QFile::link("/bin/true", folder + "/" + tolvik::kSpeechProgramNew);
    return folder;
}

// Times `request` on the window's thread, kRequests times per iteration;
// requests come apart, as presses and repeats do.
template <class Request>
void TimeRequests(benchmark::State& state, Request request) {
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> cost;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            const qint64 start = clock.nsecsElapsed();
            request();
            cost.push_back(clock.nsecsElapsed() - start);
            Idle(kRequestGapMs);
        }
    }
    Report(state, "request", cost);
}

void BM_SpeechRequest(benchmark::State& state) {
    QTemporaryDir programs;
    platform::SetProgramDirectoryForTest(SpeechProgramFolder(programs));
    tolvik::SpeechAvailable = 1;
    frmGakushuGrid& t = Trainer();
    t.Show();
    TimeRequests(state, [&t] { t.btnSpeech_Click(0); });
    t.Unload();
    tolvik::SpeechAvailable = 0;
    platform::SetProgramDirectoryForTest({});
}

void BM_SpeechRequestStartDetached(benchmark::State& state) {
    QTemporaryDir programs;
    const QString program = SpeechProgramFolder(programs) + "/" + tolvik::kSpeechProgramNew;
    TimeRequests(state, [&program] { QProcess::startDetached(program, {QStringLiteral("eng hello")}); });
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
