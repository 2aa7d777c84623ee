// screenshot WINDOW[:help] OUT.png [WORKDIR]
// Loads a window offscreen as the program would and saves what it shows as
// a PNG, to check a layout by eye. The program runs in WORKDIR, a data
// folder whose files it may change; without one, in a temporary folder of
// its own holding the help text file. OUT.png is taken from the folder the
// tool was started in. With ":help" the window's help panel is opened first.

#include "exercises/frmReflexesTest1.h"
#include "exercises/frmSokudokuKanji.h"
#include "exercises/modGakushu.h"
#include "platform/MsgBox.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char* const kUsage =
    "usage: screenshot WINDOW OUT.png [WORKDIR]\n"
    "WINDOW is one of:\n"
    "  frmStart\n"
    "  frmGakushuGrid          (add :help to open its help panel)\n"
    "  frmSokudokuKanji[:SET,SIZE,FONT]  with a kanji on show:\n"
    "      SET  1-13, the kanji set in list order (1 小学１年漢字 ... 13 常用漢字（５）)\n"
    "      SIZE 0 小, 1 中, 2 大\n"
    "      FONT 0 明朝体, 1 ゴシック体\n"
    "  frmReflexesTest1[:GROUP,TEST]  GROUP 1 数字と計算 or 2 判断と動作 (default 2), TEST 1-8\n"
    "OUT.png is relative to the current folder. WORKDIR is the data folder the\n"
    "program runs in (its files may change); without it, a fresh temporary one\n"
    "with the help text file.\n";

bool InRange(const QString& text, int low, int high) {
    bool number = false;
    const int value = text.toInt(&number);
    return number && value >= low && value <= high;
}

// Runs the program in `folder`, or, without one, in the fresh folder
// `scratch` seeded with the help text file as an installation ships it.
bool EnterDataFolder(const QString& folder, const QTemporaryDir& scratch) {
    const QString path = folder.isEmpty() ? scratch.path() : folder;
    if (folder.isEmpty() &&
        (!scratch.isValid() || !QFile::copy(TOLVIK_SHIPPED_HELP_FILE, scratch.filePath(tolvik::kHelpFileName)))) {
        std::fprintf(stderr, "screenshot: cannot set up a data folder with %s\n", TOLVIK_SHIPPED_HELP_FILE);
        return false;
    }
    if (!QDir::setCurrent(path)) {
        std::fprintf(stderr, "screenshot: cannot enter %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString out = QFileInfo(args[2]).absoluteFilePath();
    QTemporaryDir scratch;
    if (!EnterDataFolder(args.size() > 3 ? args[3] : QString(), scratch)) return 1;
    // Messages go to the terminal instead of waiting for an answer.
    platform::SetMsgBoxResponder([](const platform::MsgBoxCall& call) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(call.title), qPrintable(call.text));
        return call.buttons == platform::MsgBoxButtons::Ok ? platform::MsgBoxResult::Ok : platform::MsgBoxResult::No;
    });
    tolvik::Fso = std::make_unique<platform::FileSystemObject>();

    const QString name = args[1].section(u':', 0, 0);
    const bool openHelp = args[1].endsWith(u":help");  // a window's help panel opened
    platform::forms::Form* window = nullptr;
    tolvik::HelpPanel* help = nullptr;
    tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<tolvik::frmGakushuGrid>(); });
    if (name == u"frmStart") {
        window = &tolvik::StartWindow();
        help = &tolvik::StartWindow().help;
    } else if (name == u"frmSokudokuKanji") {
        // Optional ":N,S,F": set N shown at its first kanji, size S, typeface F.
        const QString values = args[1].section(u':', 1, 1);
        const QStringList extra = values.split(u',');
        if (!values.isEmpty() && (extra.size() != 3 || !InRange(extra[0], 1, tolvik::kKanjiSetCount) ||
                                  !InRange(extra[1], 0, 2) || !InRange(extra[2], 0, 1))) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        tolvik::RegisterWindow(tolvik::WindowId::Kanji, [] { return std::make_unique<tolvik::frmSokudokuKanji>(); });
        auto* kanji = static_cast<tolvik::frmSokudokuKanji*>(tolvik::Window(tolvik::WindowId::Kanji));
        kanji->Show();
        if (!values.isEmpty()) {
            kanji->cmbTraining.SetListIndex(extra[0].toInt() - 1);
            kanji->optSize(extra[1].toInt()).SetValue(true);
            kanji->optFont(extra[2].toInt()).SetValue(true);
            kanji->btnMoji_Click(0);
        }
        window = kanji;
    } else if (name == u"frmReflexesTest1") {
        // ":G,T": group G (1 数字と計算, 2 判断と動作), test T (1-8) selected.
        const QString values = args[1].section(u':', 1, 1);
        const QStringList extra = values.split(u',');
        if (!values.isEmpty() && (extra.size() != 2 || !InRange(extra[0], 1, 2) || !InRange(extra[1], 1, 8))) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        tolvik::TrainingType = static_cast<int16_t>(values.isEmpty() ? 2 : extra[0].toInt());
        tolvik::RegisterWindow(tolvik::WindowId::Test, [] { return std::make_unique<tolvik::frmReflexesTest1>(); });
        auto* test = static_cast<tolvik::frmReflexesTest1*>(tolvik::Window(tolvik::WindowId::Test));
        test->Show();
        if (!values.isEmpty()) test->optTest(extra[1].toInt() - 1).SetValue(true);
        window = test;
    } else if (name == u"frmGakushuGrid") {
        // Opened for the first user of the roster, as the start window would.
        tolvik::StartWindow().Show();
        tolvik::StartWindow().Command4_Click();
        auto* trainer = static_cast<tolvik::frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer));
        window = trainer;
        help = &trainer->help;
    }
    if (!window) {
        std::fprintf(stderr, "screenshot: no window named %s\n", qPrintable(args[1]));
        return 2;
    }
    window->Show();
    if (openHelp && help) help->btnHelp_Click(0);
    QApplication::processEvents();
    const bool saved = window->Window()->grab().save(out, "PNG");
    tolvik::DestroyWindows();
    if (!saved) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
