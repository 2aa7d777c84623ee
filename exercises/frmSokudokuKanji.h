/*
 * Declares the kanji display window as a form whose int16_t fields hold its stepping state beside
 * its controls. The public methods named control_Event handle those controls' events, and those of
 * control arrays take the element's index. The protected members override the form's build, load,
 * unload and key hooks.
 */
#pragma once
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "shell/HelpPanel.h"

#include <cstdint>

namespace tolvik {

// The kanji display window: one kanji set shown a kanji at a time, stepped
// by hand or automatically.
class frmSokudokuKanji : public platform::forms::Form {
public:
    frmSokudokuKanji();

    // Window-level state; it survives closing the window.
    int16_t KanjiSetNo = 0;
    QString KanjiSetCurrent;
    int16_t KanjiCount = 0;
    int16_t KanjiPos = 0;
    // Starts at 1, while the other counters start at 0.
    int16_t StepDirection = 1;
    int16_t KanjiRunning = 0;
    int16_t MojiBaseSize = 0;
    // The exercise the start window handed over when the window loaded.
    int16_t LoadedTrainingType = 0;

    platform::forms::Frame Frame3;
    platform::forms::Label Label3;
    platform::forms::ComboBox cmbTraining;
    platform::forms::Label Label1;
    platform::forms::ComboBox cmbInterval;
    platform::forms::CommandButton btnStart;
    platform::forms::ControlArray<platform::forms::Label> Label6{2};  // 1 only
    platform::forms::ControlArray<platform::forms::CommandButton> btnMoji{2};
    platform::forms::Frame fraSize;
    platform::forms::ControlArray<platform::forms::OptionButton> optSize{3};
    platform::forms::ControlArray<platform::forms::OptionButton> optFont{2};
    platform::forms::ControlArray<platform::forms::Label> Label4{3};
    platform::forms::ControlArray<platform::forms::Label> lblCnt{2};
    platform::forms::Label Label2;
    platform::forms::ComboBox cmbMojiSuu;
    platform::forms::ComboBox cmbGyoSu;
    platform::forms::PictureBox picVision;
    platform::forms::ControlArray<platform::forms::Label> lblMoji{1};
    platform::forms::CommandButton Command1;
    // Built with the same string the help fuzz target passes to HelpTopicsRead as a section name.
    HelpPanel help{QStringLiteral("frmSokudokuKanji")};
    platform::forms::Timer Timer1;

    void cmbTraining_Click();
    void cmbInterval_Click();
    void btnStart_Click();
    void btnMoji_Click(int index);
    void Timer1_Timer();
    void MojiShowProc();
    void optSize_Click(int index);
    void optFont_Click(int index);
    void Command1_Click();

protected:
    void BuildControls() override;
    void Form_Load() override;
    void Form_Unload() override;
    // keyCode is a non-const reference, so the override can change the key code its caller sees
    // afterwards.
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void LoadSteps();
    void StopRunning();
};

}  // namespace tolvik
