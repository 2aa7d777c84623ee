#pragma once
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Grid.h"
#include "platform/print/PrinterQueue.h"
#include "shell/HelpPanel.h"

#include <array>
#include <cstdint>

namespace tolvik {

// The English word trainer's window: the word list with its filters and
// searches, the current word shown large, and the word's study category.
class frmGakushuGrid : public platform::forms::Form {
public:
    frmGakushuGrid();

    // Window-level state; it survives closing the window.
    QString HelpFormName;
    int16_t VoiceCount = 0;
    int16_t VoiceOn = 0;
    int16_t AutoRunning = 0;
    int16_t LastRow = 0;
    int16_t CurRow = 0;
    int16_t SavedTopRow = 0;
    int16_t EventSkip = 0;
    int16_t ShowBusy = 0;
    int16_t StepDirection = 1;
    QString TrainerKbnFileName;
    QString TrainerOpTangoFileName;

    // Controls, each container's front to back.
    platform::forms::TextBox txtFind;
    platform::forms::CommandButton btnEnd;
    platform::forms::Frame Frame3;
    platform::forms::ControlArray<platform::forms::OptionButton> optKubun{5};
    platform::forms::ControlArray<platform::forms::CommandButton> btnSpeech{2};
    platform::forms::Label lblWord;
    platform::forms::Label lblImi;
    platform::forms::Timer Timer2;
    platform::forms::Frame Frame6;
    platform::forms::CheckBox chkVoice;
    platform::forms::ControlArray<platform::forms::CommandButton> btnAuto{2};
    platform::forms::ComboBox cmbInterval;
    platform::forms::Label Label1;
    HelpPanel help{QStringLiteral("frmGakushuGrid")};
    platform::forms::Frame Frame4;
    platform::forms::CommandButton btnBefore;
    platform::forms::CommandButton btnNext;
    platform::forms::VScrollBar VScroll1;
    platform::forms::Grid grdData;
    platform::forms::Frame Frame2;
    platform::forms::CommandButton btnImi;
    platform::forms::TextBox txtJpn;
    platform::forms::CommandButton btnTango;
    platform::forms::TextBox txtTango;
    platform::forms::ControlArray<platform::forms::OptionButton> optDisp{8};
    platform::forms::CommandButton btnClear;
    platform::forms::CommandButton btnPrint;
    platform::forms::ControlArray<platform::forms::CommandButton> btnAlphabet{26};
    platform::forms::ControlArray<platform::forms::CheckBox> chkLevel{7};  // 1..6
    platform::forms::Label Label7;
    platform::forms::Label Label6;
    platform::forms::Label Label5;
    platform::forms::Label Label4;
    platform::forms::Frame Frame1;
    platform::forms::Frame Frame7;
    platform::forms::ControlArray<platform::forms::OptionButton> optPos{3};  // 0 and 2
    platform::forms::CheckBox chkTango;
    platform::forms::ComboBox cmbTango;
    platform::forms::Label lblKubun;
    platform::forms::Label Label3;
    platform::forms::Label lblTango;
    platform::forms::Label Label2;
    platform::forms::TextBox txtImi;
    platform::forms::Frame Frame5;
    platform::forms::CheckBox chkImi;
    platform::forms::ControlArray<platform::forms::OptionButton> optSize{3};
    platform::forms::CheckBox chkYomi;
    platform::forms::CheckBox chkKanren;
    platform::forms::Label lblYomi;
    platform::forms::Label lblKanren;
    platform::forms::Timer Timer1;

    // The list and the current word.
    void GridDataMakeProc();
    void GridDataShowProc();
    void WordShowProc();

    // Handlers.
    void btnEnd_Click();
    void grdData_Scroll();
    void optDisp_Click(int index);
    void btnBefore_Click();
    void btnNext_Click();
    void VScroll1_Change();
    void txtFind_Change();
    void btnAlphabet_Click(int index);
    void btnTango_Click();
    void btnImi_Click();
    void btnClear_Click();
    void optKubun_Click(int index);
    void chkLevel_Click(int index);
    void chkTango_Click();
    void chkImi_Click();
    void chkVoice_Click();
    void cmbTango_Click();
    void cmbInterval_Click();
    void optPos_Click(int index);
    void optSize_Click(int index);
    void btnPrint_Click();

    // Prints word cards for up to 16 words from the list's top visible row.
    void WordDataPrint(const platform::printer_queue::ServiceBudget& budget);

    // Continuous display, pronunciation and keyboard commands.
    void btnAuto_Click(int index);
    void Timer1_Timer();
    void cmbInterval_Change();
    void btnSpeech_Click(int index);
    void Timer2_Timer();
    void Form_KeyDown(int& keyCode, int shift) override;

protected:
    void BuildControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void BuildSelectionBand();
    void BuildListBand();
    void BuildDisplayBand();
    void BuildCategoryBand();
    void BuildContinuousBand();
    void SetUpWordGrid();
    void CreateLetterButtons();

    void WordKbnDataLoad();
    bool OpTangoDataLoad();
    void WordKbnDataSave();
    void OpTangoDataSave();
    void SpeechRun(const QString& text);
    void VoiceRepeatSet();
    void AutoShowStart();
    void AutoShowStop();
    void AutoShowStartFromKey(int direction);
    // The controls a run hides, in the order it hides them.
    std::array<platform::forms::Control*, 13> HiddenWhileRunning();
    // Key commands; each returns whether the key is consumed.
    bool DigitKey(int digit, int shift);
    bool FunctionKey(int number, int shift);

    // The row a jump lands on: the first whose word, cut to the length of
    // `text`, is not below it; the last row when there is none.
    int JumpRow(const QString& text) const;

    // Set when an existing category file could not be read at load: the
    // close then leaves it as it is instead of writing the defaults over it.
    bool kbnUnreadable_ = false;
    // Whether the user the window was opened for may have its files
    // written (UserFilesWritable as it was at load); without it the close
    // writes and the load deletes nothing of theirs.
    bool filesWritable_ = true;
};

}  // namespace tolvik
