// The trainer window's continuous display: the window steps through its
// list by itself, one word per interval of Timer1, with only the large word
// and gloss in view for short intervals.

#include "wordtrainer/frmGakushuGrid.h"

namespace tolvik {

using namespace platform::forms;

namespace {

const QString kForwardCaption = QStringLiteral("（連続表示）　次の単語  F10");
const QString kBackwardCaption = QStringLiteral("連続前単語 F9");

// Below these intervals a run starts without the category band and without
// the list band.
constexpr int kCategoryBandMinMs = 990;
constexpr int kListBandMinMs = 2900;

}  // namespace

void frmGakushuGrid::btnAuto_Click(int index) {
    if (grdData.Rows() == 1) return;
    if (AutoRunning == 1) {
        AutoShowStop();
        return;
    }
    LastRow = static_cast<int16_t>(grdData.Rows() - 1);
    if (index == 0) {
        StepDirection = 1;
        if (CurRow == LastRow) CurRow = 1;
    } else {
        StepDirection = -1;
        if (CurRow == 1) CurRow = LastRow;
    }
    WordShowProc();
    if (!IsLoaded()) return;  // closed while the word was put on show
    AutoShowStart();
    VoiceRepeatSet();
}

// F9 and F10 show a word only when the run wraps from the end it starts at;
// elsewhere the word on show is the run's first.
void frmGakushuGrid::AutoShowStartFromKey(int direction) {
    LastRow = static_cast<int16_t>(grdData.Rows() - 1);
    const int16_t from = direction < 0 ? 1 : LastRow;
    if (CurRow == from) {
        CurRow = direction < 0 ? LastRow : 1;
        WordShowProc();
        if (!IsLoaded()) return;
    }
    StepDirection = static_cast<int16_t>(direction);
    AutoShowStart();
    VoiceRepeatSet();
}

void frmGakushuGrid::AutoShowStart() {
    AutoRunning = 1;
    Timer1.SetEnabled(true);
    for (Control* control : HiddenWhileRunning()) control->SetVisible(false);
    if (Timer1.Interval() < kCategoryBandMinMs) Frame3.SetVisible(false);
    if (Timer1.Interval() < kListBandMinMs) Frame4.SetVisible(false);
    btnAuto(1).SetCaption(QStringLiteral("停止 F9"));
    btnAuto(0).SetCaption(QStringLiteral("停止 F10"));
}

void frmGakushuGrid::AutoShowStop() {
    VoiceCount = 0;
    AutoRunning = 0;
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    for (Control* control : HiddenWhileRunning()) control->SetVisible(true);
    Frame3.SetVisible(true);
    Frame4.SetVisible(true);
    btnAuto(1).SetCaption(kBackwardCaption);
    btnAuto(0).SetCaption(kForwardCaption);
}

// The timer is off while a word is put on show and runs again from the end
// of the display, so each word stays one full interval. A stop handled
// during the display leaves the timer to switch itself off at its next tick.
void frmGakushuGrid::Timer1_Timer() {
    Timer1.SetEnabled(false);
    if (AutoRunning != 1) return;
    if (StepDirection > 0) {
        CurRow = CurRow < LastRow ? static_cast<int16_t>(CurRow + StepDirection) : int16_t{1};
    } else {
        CurRow = CurRow > 1 ? static_cast<int16_t>(CurRow + StepDirection) : LastRow;
    }
    WordShowProc();
    if (!IsLoaded()) return;  // closed during the display: nothing more to step or say
    Timer1.SetEnabled(true);
    VoiceRepeatSet();
}

std::array<Control*, 13> frmGakushuGrid::HiddenWhileRunning() {
    return {&chkTango,   &cmbTango,   &Label2,     &Label3,     &lblKubun, &optPos(0), &optPos(2),
            &chkImi,     &optSize(0), &optSize(1), &optSize(2), &txtFind,  &Frame2};
}

}  // namespace tolvik
