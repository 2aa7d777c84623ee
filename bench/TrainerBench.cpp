// Times the trainer window on the real word table, offscreen: opening it
// (show to shown, with a category file and a settings file), one list
// rebuild, one keystroke in the jump box and one step to the next word.
//   build/bench/trainer_bench

#include "platform/MsgBox.h"
#include "platform/TextFile.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

using tolvik::frmGakushuGrid;

namespace {

frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }

// A user who has marked every seventh word and left the list part-way down.
void WriteUserFiles() {
    QString categories;
    for (int i = 1; i <= 4010; ++i) categories += i % 7 == 0 ? u'1' : u'3';
    platform::WriteTextFile("WordKbnData001.txt", {categories});
    platform::WriteTextFile("OpTangoData001.txt",
                            {R"("1","1","1","1","1","0","0","1200","5","0","2","1","0","0","0","0","0","0","0","0","0")"});
}

void BM_OpenWindow(benchmark::State& state) {
    for (auto _ : state) {
        Trainer().Show();
        state.PauseTiming();
        Trainer().Unload();
        WriteUserFiles();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_RebuildList(benchmark::State& state) {
    Trainer().Show();
    int filter = 0;
    for (auto _ : state) {
        filter = filter == 0 ? 7 : 0;  // all words / all but △: both nearly full lists
        Trainer().optDisp(filter).SetValue(true);
    }
    Trainer().Unload();
}

// Typing a word into the jump box letter by letter: each keystroke jumps
// to the first word at or after the text so far.
void BM_JumpBoxKeystroke(benchmark::State& state) {
    Trainer().Show();
    Trainer().txtFind.SetFocus();
    QWidget* box = Trainer().txtFind.Widget();
    const QString word = QStringLiteral("ballo");
    int typed = 0;
    for (auto _ : state) {
        if (typed == word.size()) {
            state.PauseTiming();
            Trainer().txtFind.SetText("");  // an empty box does not jump
            QCoreApplication::processEvents();
            typed = 0;
            state.ResumeTiming();
        }
        QTest::keyClick(box, word[typed++].toLatin1());
    }
    Trainer().Unload();
}

// The first letter typed into an empty box: a jump across the list.
void BM_JumpBoxFarJump(benchmark::State& state) {
    Trainer().Show();
    Trainer().txtFind.SetFocus();
    QWidget* box = Trainer().txtFind.Widget();
    bool deep = false;
    for (auto _ : state) {
        state.PauseTiming();
        Trainer().txtFind.SetText("");
        QCoreApplication::processEvents();
        deep = !deep;
        state.ResumeTiming();
        QTest::keyClick(box, deep ? 'm' : 'b');
    }
    Trainer().Unload();
}

void BM_StepToNextWord(benchmark::State& state) {
    Trainer().Show();
    for (auto _ : state) Trainer().btnNext_Click();
    Trainer().Unload();
}

BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpBoxKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpBoxFarJump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepToNextWord)->Unit(benchmark::kMillisecond);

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
    WriteUserFiles();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tolvik::DestroyWindows();
    return 0;
}
