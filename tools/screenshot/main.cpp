// screenshot WINDOW[:help] OUT.png [WORKDIR]
// Loads a window offscreen as the program would (in WORKDIR, or the current
// directory) and saves what it shows as a PNG, to check a layout by eye.
// With ":help" the window's help panel is opened first.

#include "exercises/frmReflexesTest1.h"
#include "exercises/frmSokudokuKanji.h"
#include "platform/MsgBox.h"
#include "platform/forms/Application.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: screenshot frmStart|frmGakushuGrid[:help]|frmSokudokuKanji[:SET,SIZE,FONT]|frmReflexesTest1[:GROUP,TEST] OUT.png [WORKDIR]\n");
        return 2;
    }
    if (args.size() > 3 && !QDir::setCurrent(args[3])) {
        std::fprintf(stderr, "screenshot: cannot enter %s\n", qPrintable(args[3]));
        return 1;
    }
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
        tolvik::RegisterWindow(tolvik::WindowId::Kanji, [] { return std::make_unique<tolvik::frmSokudokuKanji>(); });
        auto* kanji = static_cast<tolvik::frmSokudokuKanji*>(tolvik::Window(tolvik::WindowId::Kanji));
        kanji->Show();
        // Optional ":N,S,F": set N shown at its first kanji, size S, typeface F.
        const QStringList extra = args[1].section(u':', 1, 1).split(u',');
        if (extra.size() == 3) {
            kanji->cmbTraining.SetListIndex(extra[0].toInt() - 1);
            kanji->optSize(extra[1].toInt()).SetValue(true);
            kanji->optFont(extra[2].toInt()).SetValue(true);
            kanji->btnMoji_Click(0);
        }
        window = kanji;
    } else if (name == u"frmReflexesTest1") {
        // ":G,T": group G (1 数字と計算, 2 判断と動作), test T (1-8) selected.
        const QStringList extra = args[1].section(u':', 1, 1).split(u',');
        const int group = extra.value(0).toInt();
        tolvik::TrainingType = static_cast<int16_t>(group ? group : 2);
        tolvik::RegisterWindow(tolvik::WindowId::Test, [] { return std::make_unique<tolvik::frmReflexesTest1>(); });
        auto* test = static_cast<tolvik::frmReflexesTest1*>(tolvik::Window(tolvik::WindowId::Test));
        test->Show();
        if (extra.size() == 2) test->optTest(extra[1].toInt() - 1).SetValue(true);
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
    const bool saved = window->Window()->grab().save(args[2], "PNG");
    tolvik::DestroyWindows();
    if (!saved) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
