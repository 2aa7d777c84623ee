// Times the trainer window on the real word table, offscreen, as the user
// waits for it: each figure runs from the user's action until the window
// has painted the result. Opening it (show to painted, with a category file,
// a settings file and the speech programs present, so the greeting starts
// one), with the saved settings left as they come and with levels and a
// display filter changed; one list rebuild, one keystroke in the jump box
// and one step to the next word. Besides the mean time per action that the
// benchmark reports, the counters give each action's painted_p50_ms,
// painted_p99_ms (nearest rank) and painted_max_ms over the same
// iterations.
//   build/bench/trainer_bench

#include "Percentiles.h"
#include "platform/MsgBox.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/files/TextFile.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"
#include "wordtrainer/modEnglishData.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

using tolvik::frmGakushuGrid;

namespace {

frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

// Saved settings as a new user's first close leaves them: the load builds
// the list once.
const QString kPlainSettings =
    R"("1","1","1","1","1","0","0","1200","5","0","2","1","0","0","0","0","0","0","0","0","0")";
// Levels 1, 2 and 5 cleared, 6 ticked, "△以外" chosen: each change rebuilds
// the list as the load applies it, six builds in all.
const QString kChangedSettings =
    R"("0","0","1","1","0","1","7","300","5","2","0","1","0","0","0","0","0","0","0","0","0")";

// A user who has marked every seventh word and left the list part-way down.
void WriteUserFiles(const QString& settings) {
    QString categories;
    for (int i = 1; i <= 4010; ++i) categories += i % 7 == 0 ? u'1' : u'3';
    platform::WriteTextFile("WordKbnData001.txt", {categories});
    platform::WriteTextFile("OpTangoData001.txt", {settings});
}

// Notes each paint of a widget of the trainer window.
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool Painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == Trainer().Window())
            painted_ = true;
        return false;
    }

private:
    bool painted_ = false;
};

// Runs the event loop until the window has painted what the action changed,
// and keeps how long that took. Each action here changes the window after
// its last round of pending events, and one paint pass paints every changed
// widget.
class Timings {
public:
    template <class Action>
    void ActAndPaint(benchmark::State& state, Action action) {
        const qint64 start = platform::MonotonicNanoseconds();
        action();
        PaintWatch watch;
        const QDeadlineTimer deadline(2000);
        while (!watch.Painted()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (deadline.hasExpired()) {
                state.SkipWithError("the window did not paint");
                return;
            }
        }
        ns_.push_back(platform::MonotonicNanoseconds() - start);
    }
    // Beside the mean that the benchmark reports: p50, p99 and max.
    void Report(benchmark::State& state) const { bench_support::ReportPercentiles(state, "painted", ns_); }

private:
    std::vector<qint64> ns_;
};

void OpenWindow(benchmark::State& state, const QString& settings) {
    WriteUserFiles(settings);
    Timings timings;
    for (auto _ : state) {
        timings.ActAndPaint(state, [] { Trainer().Show(); });
        state.PauseTiming();
        Trainer().Unload();
        WriteUserFiles(settings);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    timings.Report(state);
    WriteUserFiles(kPlainSettings);
}

void BM_OpenWindow(benchmark::State& state) { OpenWindow(state, kPlainSettings); }
void BM_OpenWindowWithChangedSettings(benchmark::State& state) { OpenWindow(state, kChangedSettings); }

// Opens the window and lets it settle, so that each benchmark times its own
// action only.
void OpenAndSettle() {
    Trainer().Show();
    QTest::qWait(50);
}

void BM_RebuildList(benchmark::State& state) {
    OpenAndSettle();
    Timings timings;
    for (auto _ : state) {
        // All words / all but △: both nearly full lists.
        const int filter = tolvik::DispFilter == 0 ? 7 : 0;
        timings.ActAndPaint(state, [filter] { Trainer().optDisp(filter).SetValue(true); });
    }
    timings.Report(state);
    Trainer().Unload();
}

// Typing a word into the jump box letter by letter: each keystroke jumps
// to the first word at or after the text so far.
void BM_JumpBoxKeystroke(benchmark::State& state) {
    OpenAndSettle();
    Trainer().txtFind.SetFocus();
    QWidget* box = Trainer().txtFind.Widget();
    const QString word = QStringLiteral("ballo");
    int typed = 0;
    Timings timings;
    for (auto _ : state) {
        if (typed == word.size()) {
            state.PauseTiming();
            Trainer().txtFind.SetText("");  // an empty box does not jump
            QTest::qWait(5);
            typed = 0;
            state.ResumeTiming();
        }
        timings.ActAndPaint(state, [&] { QTest::keyClick(box, word[typed++].toLatin1()); });
    }
    timings.Report(state);
    Trainer().Unload();
}

// The first letter typed into an empty box: a jump across the list.
void BM_JumpBoxFarJump(benchmark::State& state) {
    OpenAndSettle();
    Trainer().txtFind.SetFocus();
    QWidget* box = Trainer().txtFind.Widget();
    bool deep = false;
    Timings timings;
    for (auto _ : state) {
        state.PauseTiming();
        Trainer().txtFind.SetText("");
        QTest::qWait(5);
        deep = !deep;
        state.ResumeTiming();
        timings.ActAndPaint(state, [&] { QTest::keyClick(box, deep ? 'm' : 'b'); });
    }
    timings.Report(state);
    Trainer().Unload();
}

void BM_StepToNextWord(benchmark::State& state) {
    OpenAndSettle();
    Timings timings;
    for (auto _ : state) timings.ActAndPaint(state, [] { Trainer().btnNext_Click(); });
    timings.Report(state);
    Trainer().Unload();
}

// Enough openings for a p99 that is not simply the slowest of a few dozen.
BENCHMARK(BM_OpenWindow)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowWithChangedSettings)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpBoxKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpBoxFarJump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepToNextWord)->Unit(benchmark::kMillisecond);

// The speech programs as installed: the built one under both names, in a
// program folder of their own.
bool InstallSpeechPrograms(const QString& folder) {
    for (const QString& name : {tolvik::kSpeechProgramNew, tolvik::kSpeechProgramOld})
        if (!QFile::link(TOLVIK_SPEECH_PROGRAM, QDir(folder).filePath(name))) return false;
    platform::SetProgramDirectoryForTest(folder);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    QTemporaryDir dir, programs;
    QDir::setCurrent(dir.path());
    if (!InstallSpeechPrograms(programs.path())) {
        std::fprintf(stderr, "trainer_bench: cannot place the speech programs in %s\n", qPrintable(programs.path()));
        return 1;
    }
    platform::SetMsgBoxResponder([](const platform::MsgBoxCall&) { return platform::MsgBoxResult::Ok; });
    tolvik::Fso = std::make_unique<platform::FileSystemObject>();
    tolvik::SpeechAvailable = 1;
    tolvik::WordKbnFileName = "WordKbnData001.txt";
    tolvik::OpTangoFileName = "OpTangoData001.txt";
    tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<frmGakushuGrid>(); });
    WriteUserFiles(kPlainSettings);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tolvik::DestroyWindows();
    return 0;
}
