// The main program: the start window and, through it, every other window.

#include "exercises/frmReflexesTest1.h"
#include "exercises/frmSokudokuKanji.h"
#include "platform/forms/Application.h"
#include "shell/Main.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QApplication>

// Starts the Qt application, registers a factory for each of the trainer, kanji and test windows,
// then stops with 0 if no data folder is claimed. After tolvik::Main, the event loop runs only
// while some form is loaded, otherwise the result is 0; the windows are destroyed before
// returning.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<tolvik::frmGakushuGrid>(); });
    tolvik::RegisterWindow(tolvik::WindowId::Kanji, [] { return std::make_unique<tolvik::frmSokudokuKanji>(); });
    tolvik::RegisterWindow(tolvik::WindowId::Test, [] { return std::make_unique<tolvik::frmReflexesTest1>(); });
    const auto dataFolder = tolvik::ClaimDataFolder();
    if (!dataFolder) return 0;
    tolvik::Main();
    const int result = platform::forms::Form::LoadedCount() > 0 ? app.exec() : 0;
    tolvik::DestroyWindows();
    return result;
}
