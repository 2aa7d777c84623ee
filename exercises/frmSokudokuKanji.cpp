/*
 * Flashes the kanji of a chosen set one at a time, either stepped automatically by Timer1 at a
 * chosen interval or stepped by hand forward and back. Choosing a set loads its text and count and
 * puts the position before the first kanji. MojiShowProc is the single stepper: it moves KanjiPos
 * by StepDirection, shows the kanji there or a blank, and updates the position counter. Start and
 * the manual buttons share KanjiRunning; any manual step stops the automatic run first. Keys 1 to
 * 6 and F1 to F3 mirror the controls.
 */
#include "exercises/frmSokudokuKanji.h"

#include "exercises/modGakushu.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/forms/KeyCodes.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

namespace tolvik {

using namespace platform;
using namespace platform::forms;

namespace {

// Inside a frame controls are placed in twips; the layout of this window
// is drawn up in pixels.
Rect Px(double left, double top, double width, double height) {
    // Scales all four values alike, so a rectangle keeps its shape when given in twips.
    return {left * kTwipsPerPixel, top * kTwipsPerPixel, width * kTwipsPerPixel, height * kTwipsPerPixel};
}

// Indexed by the list position of cmbInterval, in the order its six items are added in LoadSteps.
const int kIntervalsMs[] = {100, 200, 500, 1000, 2000, 5000};
const QString kStartCaption = QStringLiteral("開始 F1");
const QString kStopCaption = QStringLiteral("停止 F1");

}  // namespace

frmSokudokuKanji::frmSokudokuKanji() : Form(QStringLiteral("frmSokudokuKanji"), ScaleMode::Pixels) {
    cmbTraining.OnClick([this] { cmbTraining_Click(); });
    cmbInterval.OnClick([this] { cmbInterval_Click(); });
    btnStart.OnClick([this] { btnStart_Click(); });
    for (int i = 0; i < btnMoji.Count(); ++i) btnMoji(i).OnClick([this, i] { btnMoji_Click(i); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    for (int i = 0; i < optSize.Count(); ++i) optSize(i).OnClick([this, i] { optSize_Click(i); });
    for (int i = 0; i < optFont.Count(); ++i) optFont(i).OnClick([this, i] { optFont_Click(i); });
    Command1.OnClick([this] { Command1_Click(); });
}

// ---- Design ----

void frmSokudokuKanji::BuildControls() {
    SetCaption(QStringLiteral("漢字学習"));
    SetBackColor(Rgb(128, 128, 128));
    SetClientSize(1016, 698);
    SetKeyPreview(true);

    // This frame lies on the form, which is scaled in pixels, so its rectangle is not converted
    // with Px.
    Frame3.Create(*this, {4, 0, 941, 73}, {});
    Frame3.SetBorder(false);
    Frame3.SetBackColor(Rgb(0, 64, 64));

    Label3.Create(Frame3, Px(12, 8, 153, 25), QStringLiteral("漢字選択"));
    Label3.SetForeColor(Rgb(255, 255, 0));
    Label3.SetTransparent(true);
    Label3.SetAlignment(Alignment::Center);
    Label3.SetFont(MakeFont(kPGothic, 12, true));
    cmbTraining.Create(Frame3, Px(12, 32, 141, 27));
    cmbTraining.SetFont(MakeFont(kPGothic, 14.25));
    Label1.Create(Frame3, Px(168, 12, 73, 21), QStringLiteral("自動切替"));
    Label1.SetBackColor(SystemButtonFace());
    Label1.SetForeColor(Qt::black);
    Label1.SetAlignment(Alignment::Center);
    Label1.SetFont(MakeFont(kPGothic, 11.25));
    cmbInterval.Create(Frame3, Px(168, 32, 73, 27));
    cmbInterval.SetFont(MakeFont(kPGothic, 14.25));
    btnStart.Create(Frame3, Px(240, 12, 85, 49), kStartCaption);
    btnStart.SetBackColor(Rgb(0, 255, 255));
    btnStart.SetFont(MakeFont(kPGothic, 12, true));
    Label6(1).Create(Frame3, Px(336, 12, 161, 17), QStringLiteral("手動で表示"));
    Label6(1).SetAlignment(Alignment::Center);
    Label6(1).SetFont(MakeFont(kPGothic, 11.25));
    btnMoji(0).Create(Frame3, Px(336, 28, 81, 33), QStringLiteral("進む F2"));
    btnMoji(1).Create(Frame3, Px(416, 28, 81, 33), QStringLiteral("戻る F3"));
    for (int i : {0, 1}) btnMoji(i).SetFont(MakeFont(kPGothic, 12, true));

    // The unused size list and its labels stay hidden behind the size frame.
    Label4(0).Create(Frame3, Px(532, 12, 61, 21), QStringLiteral("文字数"));
    cmbMojiSuu.Create(Frame3, Px(520, 32, 81, 27));
    Label4(1).Create(Frame3, Px(616, 16, 61, 21), QStringLiteral("行数"));
    cmbGyoSu.Create(Frame3, Px(612, 32, 73, 27));
    for (Control* hidden : {static_cast<Control*>(&Label4(0)), static_cast<Control*>(&cmbMojiSuu),
                            static_cast<Control*>(&Label4(1)), static_cast<Control*>(&cmbGyoSu)})
        hidden->SetVisible(false);

    fraSize.Create(Frame3, Px(508, 12, 173, 49), QStringLiteral("文字の大きさ"));
    fraSize.SetBackColor(Rgb(192, 192, 255));
    const QString sizes[] = {QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大")};
    const double sizeLefts[] = {12, 64, 116};
    for (int i : {0, 1, 2}) {
        optSize(i).Create(fraSize, Px(sizeLefts[i], 16, 45, 25), sizes[i]);
        optSize(i).SetFont(MakeFont(kPGothic, 12, true));
    }
    optFont(0).Create(Frame3, Px(692, 12, 89, 21), QStringLiteral("明朝体"));
    optFont(1).Create(Frame3, Px(692, 40, 89, 21), QStringLiteral("ゴシック体"));
    for (int i : {0, 1}) optFont(i).SetFont(MakeFont(kPGothic, 11.25));

    Label4(2).Create(Frame3, Px(796, 12, 57, 21), QStringLiteral("文字数"));
    Label2.Create(Frame3, Px(864, 12, 61, 21), QStringLiteral("表示中"));
    for (Label* label : {&Label4(2), &Label2}) {
        label->SetForeColor(SystemHighlightText());
        label->SetTransparent(true);
        label->SetFont(MakeFont(kPGothic, 12));
    }
    Label2.SetAlignment(Alignment::Center);
    lblCnt(1).Create(Frame3, Px(792, 36, 65, 23), {});
    lblCnt(0).Create(Frame3, Px(864, 36, 65, 23), {});
    for (int i : {0, 1}) {
        lblCnt(i).SetBackColor(Qt::white);
        lblCnt(i).SetAlignment(Alignment::Right);
        lblCnt(i).SetFont(MakeFont(kGothic, 14.25));
    }

    picVision.Create(*this, {4, 76, 1013, 621}, ScaleMode::Pixels);
    // Also given in pixels, since picVision is created with pixel scaling.
    lblMoji(0).Create(picVision, {416, 108, 201, 201}, QStringLiteral("あ"));
    lblMoji(0).SetBackColor(Rgb(192, 255, 192));
    lblMoji(0).SetAlignment(Alignment::Center);
    lblMoji(0).SetFont(MakeFont(kGothic, 72));

    Command1.Create(*this, {956, 4, 57, 37}, QStringLiteral("終了"));
    Command1.SetFont(MakeFont(kPGothic, 12, true));

    help.Build(*this, {.panel = {152, 424, 501, 365},
                       .loadLeft = 204,
                       .loadTop = 180,
                       .button = {956, 44, 57, 25},
                       .buttonPoints = 11.25,
                       .buttonVisible = false});
    Timer1.Create(*this, 0, false);

    SetTabOrder({&btnStart, &btnMoji(0), &btnMoji(1), &cmbTraining, &cmbInterval, &Command1});
}

// ---- Load and unload ----

void frmSokudokuKanji::Form_Load() {
    // Any failure ends the load quietly; the window opens with what was done.
    try {
        LoadSteps();
    } catch (const std::exception&) {
    }
}

void frmSokudokuKanji::LoadSteps() {
    // Records the group that was active when the window opened.
    LoadedTrainingType = TrainingType;
    MoveToTopLeft();
    for (int n = 1; n <= kKanjiSetCount; ++n) cmbTraining.AddItem(KanjiSetName(n));
    for (const char16_t* item : {u"0.1秒", u"0.2秒", u"0.5秒", u"1.0秒", u"2.0秒", u"5.0秒"})
        cmbInterval.AddItem(QString::fromUtf16(item));
    // Position 2 is the 500 ms item.
    cmbInterval.SetListIndex(2);
    KanjiSetMake();
    help.LoadTopics(false);
    help.PlaceAtLoadPosition();
    // Base side of the kanji label; optSize_Click multiplies it by 1, 2 or 3.
    MojiBaseSize = 169;
    lblMoji(0).Move({lblMoji(0).Left(), lblMoji(0).Top(), double(MojiBaseSize), double(MojiBaseSize)});
    lblMoji(0).SetCaption(QString());
    optSize(1).SetValue(true);
    optFont(0).SetValue(true);
    // Selecting the first set last means the set list and the kanji label are ready before a set
    // is chosen.
    cmbTraining.SetListIndex(0);
}

void frmSokudokuKanji::Form_Unload() {
    // Clears the run flag as well, so a tick that is still pending does nothing.
    KanjiRunning = 0;
    Timer1.SetEnabled(false);
    ShowStartWindow();
}

void frmSokudokuKanji::Command1_Click() { Unload(); }

// ---- Choosing ----

void frmSokudokuKanji::cmbTraining_Click() {
    KanjiSetNo = static_cast<int16_t>(cmbTraining.ListIndex() + 1);
    // With no selection ListIndex gives 0 here, and the method leaves the current set unchanged.
    if (KanjiSetNo < 1 || KanjiSetNo > kKanjiSetCount) return;
    KanjiSetCurrent = KanjiSets[KanjiSetNo];
    KanjiCount = static_cast<int16_t>(KanjiSetCurrent.size());
    // Position 0 is before the first kanji, so the first step forward shows kanji 1.
    KanjiPos = 0;
    lblCnt(0).SetCaption(QStringLiteral(" "));
    lblCnt(1).SetCaption(QString::number(KanjiCount));
}

void frmSokudokuKanji::cmbInterval_Click() {
    const int index = cmbInterval.ListIndex();
    if (index >= 0 && index < 6) Timer1.SetInterval(kIntervalsMs[index]);
}

void frmSokudokuKanji::optSize_Click(int index) {
    // Keeps the label centred on one point: with base 169, size 0 is 169 wide at 420, size 1 is
    // 338 wide at 335.5 and size 2 is 507 wide at 251, all centred at 504.5.
    const double half = index * MojiBaseSize / 2.0;
    const double side = (index + 1) * MojiBaseSize;
    lblMoji(0).Move({420 - half, 220 - half, side, side});
    QFont font = lblMoji(0).Font();
    // The fonts are 120, 240 or 360 points, converted at 96 pixels per inch: 160, 320 or 480
    // pixels.
    font.setPixelSize(static_cast<int>(std::lround((index + 1) * 120 * 96.0 / 72.0)));
    lblMoji(0).SetFont(font);
}

void frmSokudokuKanji::optFont_Click(int index) {
    if (index != 0 && index != 1) return;
    QFont font = lblMoji(0).Font();
    font.setFamily(index == 0 ? kPMincho : kPGothic);
    lblMoji(0).SetFont(font);
}

// ---- Stepping ----

void frmSokudokuKanji::StopRunning() {
    KanjiRunning = 0;
    Timer1.SetEnabled(false);
    btnStart.SetCaption(kStartCaption);
}

void frmSokudokuKanji::btnStart_Click() {
    if (KanjiRunning == 1) {
        StopRunning();
        return;
    }
    // A blank set name means no set is chosen, so the run does not start.
    if (cmbTraining.Text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("トレーニングを選択してください。"), MsgBoxButtons::Ok, kAppTitle);
        return;
    }
    // The automatic run always steps forward, starting from wherever manual stepping left
    // KanjiPos.
    StepDirection = 1;
    KanjiRunning = 1;
    Timer1.SetEnabled(true);
    btnStart.SetCaption(kStopCaption);
}

void frmSokudokuKanji::btnMoji_Click(int index) {
    StopRunning();
    // Index 0 steps forward and index 1 steps back.
    StepDirection = index == 0 ? 1 : -1;
    MojiShowProc();
}

void frmSokudokuKanji::MojiShowProc() {
    KanjiPos = static_cast<int16_t>(KanjiPos + StepDirection);
    Label& moji = lblMoji(0);
    // Stepping back from kanji 1 lands here and blanks the display instead of going below zero.
    if (KanjiPos <= 0) {
        KanjiPos = 0;
        moji.SetCaption(QString());
    } else if (KanjiPos > KanjiCount) {
        Timer1.SetEnabled(false);
        // Recentres the label across picVision. At size 1 this gives (1013 − 338) / 2 = 337.5,
        // slightly off the 335.5 that optSize_Click uses.
        moji.SetLeft((picVision.Width() - moji.Width()) / 2);
        moji.SetCaption(QString());
    } else {
        // KanjiPos is 1-based and the string is 0-based; mid takes one UTF-16 unit.
        moji.SetCaption(KanjiSetCurrent.mid(KanjiPos - 1, 1));
    }
    if (KanjiPos > KanjiCount) {
        // Clamps the position to one past the end, so stepping back from there shows the last
        // kanji again.
        KanjiPos = static_cast<int16_t>(KanjiCount + 1);
        lblCnt(0).SetCaption(QString());
    } else if (KanjiPos >= 1) {
        lblCnt(0).SetCaption(QString::number(KanjiPos));
    } else {
        KanjiPos = 0;
        lblCnt(0).SetCaption(QString());
    }
}

void frmSokudokuKanji::Timer1_Timer() {
    // Disabled while stepping and re-enabled only if the run is still on, so a stop in the
    // meantime ends the cycle.
    Timer1.SetEnabled(false);
    if (KanjiRunning != 1) return;
    MojiShowProc();
    // Wraps after the last kanji; for example, with 3 kanji the display goes 1, 2, 3, 1. A start
    // from one past the end gives one blank tick first.
    if (KanjiPos >= KanjiCount) KanjiPos = 0;
    Timer1.SetEnabled(true);
}

// ---- Keys ----

void frmSokudokuKanji::Form_KeyDown(int& keyCode, int shift) {
    // Keys with any modifier pass through untouched.
    if (shift != 0) return;
    if (keyCode >= vk::D0 + 1 && keyCode <= vk::D0 + 6) {
        // For example, key 3 selects list position 2, the 500 ms interval.
        cmbInterval.SetListIndex(keyCode - vk::D0 - 1);
    } else if (keyCode == vk::D0 || (keyCode >= vk::D0 + 7 && keyCode <= vk::D0 + 9)) {
        // No interval for these digits: the key is only swallowed.
    } else if (keyCode == vk::Fn(1)) {
        btnStart_Click();
    } else if (keyCode == vk::Fn(2)) {
        btnMoji_Click(0);
    } else if (keyCode == vk::Fn(3)) {
        btnMoji_Click(1);
    } else {
        return;
    }
    // Clearing the code marks the key as handled.
    keyCode = 0;
}

}  // namespace tolvik
