// The trainer window's keyboard commands. The window sees every key before
// the focused control and turns it into the same action as its buttons,
// options and boxes; a consumed key never reaches the control.

#include "platform/forms/KeyCodes.h"
#include "wordtrainer/frmGakushuGrid.h"

namespace tolvik {

using namespace platform::forms;

namespace {

// The shift states of the key table: none, Shift, Ctrl.
constexpr int kPlain = 0, kShift = 1, kCtrl = 2;

}  // namespace

void frmGakushuGrid::Form_KeyDown(int& keyCode, int shift) {
    // Shift with Ctrl, Alt, or a word being put on show: the key passes on.
    if (shift > kCtrl || ShowBusy == 1) return;
    bool consumed = false;
    if (keyCode == vk::Escape) {
        AutoShowStop();
    } else if (keyCode == vk::Delete) {
        txtFind.SetText({});
        txtTango.SetText({});
        txtJpn.SetText({});
    } else if (keyCode >= vk::D0 && keyCode <= vk::D0 + 9) {
        consumed = DigitKey(keyCode - vk::D0, shift);
    } else if (keyCode >= vk::Fn(1) && keyCode <= vk::Fn(12)) {
        consumed = FunctionKey(keyCode - vk::Fn(1) + 1, shift);
    }
    if (consumed) keyCode = 0;
}

// Shift+digit: "0.05" to "0.9"; Ctrl+1 to Ctrl+9: "1.0" to "9.0"; Ctrl+0:
// "10.0".
bool frmGakushuGrid::DigitKey(int digit, int shift) {
    if (shift == kShift) cmbInterval.SetListIndex(digit);
    if (shift == kCtrl) cmbInterval.SetListIndex(digit == 0 ? 19 : digit + 9);
    return shift != kPlain;
}

// F1 to F8 choose display filter 0 to 7 and Ctrl+F3 to Ctrl+F7 category 0
// to 4. While a run goes on, nothing may rebuild the list or move the focus
// into the hidden selection band.
bool frmGakushuGrid::FunctionKey(int number, int shift) {
    const bool running = AutoRunning == 1;
    const bool listed = grdData.Rows() > 1;
    switch (number) {
    case 1:
    case 2:
        if (shift == kPlain && !running) optDisp(number - 1).SetValue(true);
        if (shift == kCtrl) btnSpeech_Click(number - 1);
        return shift != kShift;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        if (shift == kPlain && !running) optDisp(number - 1).SetValue(true);
        if (shift == kCtrl && listed) optKubun(number - 3).SetValue(true);
        return shift != kShift;
    case 8:
        if (shift == kPlain && !running) optDisp(7).SetValue(true);
        return shift == kPlain;
    case 9:
        if (!listed) return true;
        if (shift == kPlain) running ? AutoShowStop() : AutoShowStartFromKey(-1);
        if (shift == kShift && txtFind.Visible()) txtFind.SetFocus();
        if (shift == kCtrl && !running) btnClear_Click();
        return true;
    case 10:
        if (shift == kPlain && listed) running ? AutoShowStop() : AutoShowStartFromKey(1);
        return shift == kPlain;
    case 11:
        if (shift == kPlain) btnBefore_Click();
        if (shift == kShift && Frame2.Visible()) txtTango.SetFocus();
        if (shift == kCtrl && !running) btnTango_Click();
        return true;
    case 12:
        if (shift == kPlain) btnNext_Click();
        if (shift == kShift && Frame2.Visible()) txtJpn.SetFocus();
        if (shift == kCtrl && !running) btnImi_Click();
        return true;
    default:
        return false;
    }
}

}  // namespace tolvik
