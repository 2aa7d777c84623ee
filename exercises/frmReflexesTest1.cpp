/*
 * Runs timed reaction and arithmetic tests for one training group. An option button picks the
 * test, which sets CurrentTest; the start button then begins a run of ten questions. Each question
 * waits a random time on Timer1 before it shows its stimulus. The timer handler reads the start
 * count and marks the stimulus as shown. The square and number handlers read the end count, play
 * the click and pass a verdict to ResponseScore, which fills one result row and then asks for the
 * next question or ends the run. Until a test is chosen CurrentTest is 0, and start makes no
 * question.
 */
#include "exercises/frmReflexesTest1.h"

#include "exercises/modPerfTimer.h"
#include "platform/Fonts.h"
#include "platform/PerfCounter.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QDir>
#include <cmath>

namespace tolvik {

using namespace platform;
using namespace platform::forms;

namespace {

const QColor kGreen = Rgb(0, 128, 0);
const QColor kDarkGreen = Rgb(0, 96, 0);
const QColor kOlive = Rgb(128, 128, 0);
const QColor kWhite = Rgb(255, 255, 255);
const QColor kBlue = Rgb(0, 0, 255);

// Both group names serve as the window caption and as the Label1 heading; LoadSteps picks one from
// TrainingType.
const QString kNumbersGroup = QStringLiteral("数字と計算");
const QString kActionGroup = QStringLiteral("判断と動作");
const QString kTimeHeader = QStringLiteral("時間（秒）");
const QString kInstruction =
    QStringLiteral("項目を選択し、開始ボタンをクリックしてください。　時々マウスの持ち手を変えてください。");
const QString kRight = QStringLiteral("右");
const QString kLeft = QStringLiteral("左");

const QString kClickSoundFile = QStringLiteral("click05.wav");

// Entry k is the caption of optTest(k), which selects test k + 1; LoadSteps sets all eight in this
// order.
const char16_t* const kOptionCaptions[8] = {
    u"①四角が青くなったら、四角をマウスでクリックします。",
    u"②四角に右または左の文字が出たら、四角を指示されたボタンでクリックします。",
    u"③２つの四角が表示されます。青くなった四角をマウスでクリックします。",
    u"④２つの四角が表示されます。青くなった四角を指示された右または左のボタンでクリックします。",
    u"①数字が表示されます。一覧表の中の同じ数字をマウスでクリックします。",
    u"②足し算が表示されます。一覧表の中で答えの数字をマウスでクリックします。",
    u"③引き算が表示されます。一覧表の中で答えの数字をマウスでクリックします。",
    u"④割り算が表示されます。一覧表の中で答えの数字をマウスでクリックします。",
};

// ⌊n·r⌋ for a fresh r: 0 to n − 1.
int16_t Draw(int n) { return static_cast<int16_t>(std::floor(n * Rnd())); }

// Where the controls of one group frame differ from the other's.
struct GroupLayout {
    // Placed inside the group frame, in twips like every rectangle of this form.
    Rect instruction;
    Rect timeHeader;
    // Top of the first option row; each later row of the group sits 660 twips lower.
    double firstTop;
};

// The action layout serves Frame2 (tests 1 to 4) and the numbers layout serves Frame3 (tests 5 to
// 8).
const GroupLayout kActionLayout{{360, 120, 12195, 375}, {12720, 180, 1275, 315}, 600};
const GroupLayout kNumbersLayout{{420, 240, 12015, 375}, {12720, 300, 1335, 255}, 720};

}  // namespace

frmReflexesTest1::frmReflexesTest1() : Form(QStringLiteral("frmReflexesTest1"), ScaleMode::Twips) {
    btnEnd.OnClick([this] { btnEnd_Click(); });
    btnStart.OnClick([this] { btnStart_Click(); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    // Each lambda captures its own copy of i, so the handler receives the index of the control
    // that was clicked.
    for (int i = 0; i < optTest.Count(); ++i) optTest(i).OnClick([this, i] { optTest_Click(i); });
    // Only the left, right and middle buttons make responses.
    for (int i = 0; i < lblTest1.Count(); ++i)
        lblTest1(i).OnMouseDown([this, i](int button, int shift, double x, double y) {
            // SquareCorrect compares only button codes 1 and 2, so a press with code 4 passes this
            // filter but can score only in test 1, where any button is correct.
            if (button == 1 || button == 2 || button == 4) lblTest1_MouseDown(i, button, shift, x, y);
        });
    for (int i = 0; i < lblNumber.Count(); ++i) lblNumber(i).OnClick([this, i] { lblNumber_Click(i); });
}

// ---- Design ----

void frmReflexesTest1::BuildControls() {
    SetCaption(kActionGroup);
    SetBackColor(Rgb(64, 64, 64));
    SetClientSize(15240, 10560);

    Label1.Create(*this, {6300, 120, 2655, 495}, kActionGroup);
    Label1.SetFont(MakeFont(kPGothic, 21.75, true));
    Label1.SetAlignment(Alignment::Center);
    Label1.SetBackColor(SystemButtonFace());

    btnEnd.Create(*this, {14040, 60, 1155, 555}, QStringLiteral("終了"));
    btnEnd.SetFont(MakeFont(kPGothic, 14.25, true));

    // Frame2 and Frame3 share one rectangle; LoadSteps shows only the frame of the current group.
    Frame2.Create(*this, {300, 840, 14595, 3495}, {});
    BuildGroupFrame(Frame2, 0);
    Frame3.Create(*this, {300, 840, 14595, 3495}, {});
    BuildGroupFrame(Frame3, 4);

    // Frame1 holds the four stimulus panels, the start button and the result columns.
    Frame1.Create(*this, {300, 4440, 14595, 5835}, {});
    Frame1.SetBorder(false);
    Frame1.SetBackColor(kOlive);
    BuildStimulusPanels();
    BuildWorkArea();

    Timer1.Create(*this, 0, true);

    SetTabOrder({&btnEnd, &btnStart, &optTest(0), &optTest(1), &optTest(2), &optTest(3), &optTest(4), &optTest(5),
                 &optTest(6), &optTest(7)});
}

void frmReflexesTest1::BuildGroupFrame(Frame& frame, int firstTest) {
    // Any firstTest other than 0 gets the numbers layout and the Frame3 labels.
    const GroupLayout& layout = firstTest == 0 ? kActionLayout : kNumbersLayout;
    frame.SetBorder(false);
    frame.SetBackColor(kGreen);

    Label& instruction = firstTest == 0 ? Label6 : Label10;
    instruction.Create(frame, layout.instruction, kInstruction);
    instruction.SetFont(MakeFont(kPGothic, 14.25, true));
    instruction.SetTransparent(true);
    instruction.SetForeColor(SystemHighlightText());

    Label& header = firstTest == 0 ? Label8 : Label9;
    header.Create(frame, layout.timeHeader, kTimeHeader);
    header.SetFont(MakeFont(kPGothic, 12));
    header.SetAlignment(Alignment::Center);
    header.SetTransparent(true);
    header.SetForeColor(kWhite);

    for (int k = firstTest; k < firstTest + 4; ++k) {
        // For example, Frame3 with k = 6 gives 720 + 660 × 2 = 2040.
        const double top = layout.firstTop + 660 * (k - firstTest);
        optTest(k).Create(frame, {360, top, 12025, 555}, {});
        optTest(k).SetFont(MakeFont(kPGothic, 12));
        optTest(k).SetBackColor(kDarkGreen);
        optTest(k).SetForeColor(SystemHighlightText());
        lblTestTime(k).Create(frame, {12540, top, 1605, 555}, {});
        lblTestTime(k).SetFont(MakeFont(kPGothic, 18, true));
        lblTestTime(k).SetAlignment(Alignment::Center);
        lblTestTime(k).SetBorder(true);
        lblTestTime(k).SetBackColor(kWhite);
    }
}

void frmReflexesTest1::BuildStimulusPanels() {
    const auto panel = [this](int p, double height, bool bordered) {
        // All four panels share this rectangle and stay hidden until optTest_Click shows the one
        // for the chosen test.
        fraTestPlace(p).Create(Frame1, {420, 240, 8835, height}, {});
        fraTestPlace(p).SetBorder(bordered);
        fraTestPlace(p).SetBackColor(kGreen);
        fraTestPlace(p).SetForeColor(SystemHighlightText());
        fraTestPlace(p).SetFont(MakeFont(kPGothic, 12, true));
        fraTestPlace(p).SetVisible(false);
    };
    const auto instruction = [this](int n, int p, const Rect& rect, const QString& text) {
        Label2(n).Create(fraTestPlace(p), rect, text);
        Label2(n).SetFont(MakeFont(kPGothic, 24));
        Label2(n).SetAlignment(Alignment::Center);
        Label2(n).SetTransparent(true);
        Label2(n).SetForeColor(SystemHighlightText());
    };
    const auto square = [this](int n, int p, const Rect& rect, const QString& caption) {
        lblTest1(n).Create(fraTestPlace(p), rect, caption);
        lblTest1(n).SetFont(MakeFont(kPGothic, 72));
        lblTest1(n).SetAlignment(Alignment::Center);
    };

    panel(0, 5355, true);
    fraTestPlace(0).SetCaption(QStringLiteral("テスト１"));
    instruction(0, 0, {960, 420, 6855, 495}, QStringLiteral("下の文字を表示どおりに"));
    instruction(1, 0, {960, 1080, 6855, 555}, QStringLiteral("マウスのボタンでクリック"));
    square(0, 0, {960, 1980, 6855, 2835}, kRight);

    panel(1, 5355, true);
    fraTestPlace(1).SetCaption(QStringLiteral("テスト３"));
    instruction(2, 1, {720, 480, 7395, 675}, QStringLiteral("青くなった四角をクリック"));
    square(1, 1, {600, 1620, 3615, 3135}, {});
    square(2, 1, {4620, 1620, 3615, 3135}, {});

    panel(2, 5355, true);
    fraTestPlace(2).SetCaption(QStringLiteral("テスト４"));
    instruction(3, 2, {1020, 360, 7035, 555}, QStringLiteral("青くなった四角を"));
    instruction(4, 2, {1560, 960, 5955, 615}, QStringLiteral("指定のボタンでクリック"));
    square(3, 2, {600, 1740, 3615, 3135}, kLeft);
    square(4, 2, {4680, 1740, 3615, 3135}, kRight);

    panel(3, 5295, false);
    Label11.Create(fraTestPlace(3), {360, 780, 1035, 615}, QStringLiteral("問題"));
    Label11.SetFont(MakeFont(kPGothic, 24));
    Label11.SetTransparent(true);
    Label11.SetForeColor(SystemHighlightText());
    // lblNumber(0) only shows the question. Every answer is at least 2, so NumberCorrect never
    // accepts index 0.
    lblNumber(0).Create(fraTestPlace(3), {1500, 360, 6855, 1455}, {});
    lblNumber(0).SetFont(MakeFont(kPGothic, 48));
    lblNumber(0).SetAlignment(Alignment::Center);
    lblNumber(0).SetBackColor(kDarkGreen);
    lblNumber(0).SetForeColor(SystemHighlightText());
    instruction(5, 3, {2580, 2100, 4335, 435}, QStringLiteral("答えをクリックしてください"));
    Label2(5).SetFont(MakeFont(kPGothic, 14.25, true));
    const double lefts[] = {1860, 3360, 4860, 6360};
    for (int k = 1; k <= 8; ++k) {
        // Labels 1 to 4 form the upper row and labels 5 to 8 the lower row, with captions 2 to 9.
        // For example, k = 6 goes to left 3360, top 3900, caption "7".
        lblNumber(k).Create(fraTestPlace(3), {lefts[(k - 1) % 4], k <= 4 ? 2580.0 : 3900.0, 1275, 1155},
                            QString::number(k + 1));
        lblNumber(k).SetFont(MakeFont(kPGothic, 48));
        lblNumber(k).SetAlignment(Alignment::Center);
        lblNumber(k).SetBackColor(SystemButtonFace());
    }
}

void frmReflexesTest1::BuildWorkArea() {
    btnStart.Create(Frame1, {9720, 1620, 1755, 2415}, QStringLiteral("開始"));
    btnStart.SetFont(MakeFont(kPGothic, 24, true));

    const auto heading = [this](Label& label, const Rect& rect, const QString& text) {
        label.Create(Frame1, rect, text);
        label.SetFont(MakeFont(kPGothic, 11.25));
        label.SetAlignment(Alignment::Center);
        label.SetTransparent(true);
    };
    heading(Label4, {12000, 240, 1155, 255}, kTimeHeader);
    heading(Label5, {13560, 240, 615, 255}, QStringLiteral("正誤"));
    heading(Label3, {12240, 4800, 735, 255}, QStringLiteral("(平均)"));
    heading(Label7, {13560, 4800, 675, 315}, QStringLiteral("正解"));

    const auto result = [this](Label& label, const Rect& rect, double points, const QColor& back) {
        label.Create(Frame1, rect, {});
        label.SetFont(MakeFont(kPGothic, points, true));
        label.SetAlignment(Alignment::Center);
        label.SetBorder(true);
        label.SetBackColor(back);
    };
    // Rows 0 to 9 take one response each, indexed by ResponseCount.
    for (int i = 0; i < 10; ++i) {
        result(lblTime(i), {11880, 540.0 + 420 * i, 1515, 375}, 14.25, SystemButtonFace());
        result(lblAns(i), {13560, 540.0 + 420 * i, 675, 375}, 14.25, SystemHighlightText());
    }
    // Row 10 holds the average time of correct responses and the count of correct ones.
    result(lblTime(10), {11880, 5100, 1515, 435}, 15.75, SystemButtonFace());
    result(lblAns(10), {13560, 5100, 675, 435}, 15.75, SystemHighlightText());
}

// ---- Load, selection and closing ----

void frmReflexesTest1::Form_Load() {
    // Read now, so that a response never waits for the file. The sound
    // ships beside the program; a file in the working folder never counts.
    click_.Load(QDir(ProgramDirectory()).absoluteFilePath(kClickSoundFile));
    // Any failure ends the load quietly; the window opens with what was done.
    try {
        LoadSteps();
    } catch (const std::exception&) {
    }
}

void frmReflexesTest1::LoadSteps() {
    MoveToTopLeft();
    // Puts Frame3 exactly over Frame2, so switching groups only swaps visibility.
    Frame3.Move(Frame2.Left(), Frame2.Top());
    for (int p = 0; p < fraTestPlace.Count(); ++p) fraTestPlace(p).Move(420, 240);
    // Enlarges the fonts that BuildStimulusPanels set (72 and 48 points) before the window shows.
    for (int n = 0; n < lblTest1.Count(); ++n) lblTest1(n).SetFont(MakeFont(kPGothic, 140));
    lblNumber(0).SetFont(MakeFont(kPGothic, 66));
    for (int k = 0; k < optTest.Count(); ++k) optTest(k).SetCaption(QString::fromUtf16(kOptionCaptions[k]));
    // Any other TrainingType leaves both frames as built and selects no test.
    if (TrainingType == 1) {
        SetCaption(kNumbersGroup);
        Label1.SetCaption(kNumbersGroup);
        Frame2.SetVisible(false);
        Frame3.SetVisible(true);
        optTest(4).SetValue(true);
    } else if (TrainingType == 2) {
        SetCaption(kActionGroup);
        Label1.SetCaption(kActionGroup);
        Frame3.SetVisible(false);
        Frame2.SetVisible(true);
        optTest(0).SetValue(true);
    }
}

void frmReflexesTest1::optTest_Click(int index) {
    // Tests are numbered 1 to 8 while the option indices run 0 to 7.
    CurrentTest = static_cast<int16_t>(index + 1);
    // Runs on every choice of a test, so each run of that test is timed after this calibration.
    PerfTimerCalibrate();
    for (int p = 0; p < fraTestPlace.Count(); ++p) fraTestPlace(p).SetVisible(false);
    // Cancels any stimulus still waiting from the previous test.
    Timer1.SetEnabled(false);
    for (int i = 0; i < lblTime.Count(); ++i) lblTime(i).SetCaption({});
    for (int n = 0; n < lblTest1.Count(); ++n) SquareReset(n);
    lblNumber(0).SetCaption({});
    switch (CurrentTest) {
    case 1:
    case 2:
        // Tests 1 and 2 share panel 0 and differ only in these captions.
        fraTestPlace(0).SetCaption(CurrentTest == 1 ? QStringLiteral("テスト１") : QStringLiteral("テスト２"));
        Label2(0).SetCaption(CurrentTest == 1 ? QStringLiteral("下の四角が青になったら")
                                              : QStringLiteral("下の文字を表示どおりに"));
        fraTestPlace(0).SetVisible(true);
        break;
    case 3: fraTestPlace(1).SetVisible(true); break;
    case 4: fraTestPlace(2).SetVisible(true); break;
    case 5:
        fraTestPlace(3).SetCaption(QStringLiteral("テスト５"));
        Label2(5).SetCaption(QStringLiteral("数字をクリック"));
        fraTestPlace(3).SetVisible(true);
        break;
    // Tests 6, 7 and 8 share panel 3 with test 5 and differ only in the question text that
    // Timer1_Timer writes.
    default:
        fraTestPlace(3).SetCaption(QStringLiteral("テスト６"));
        Label2(5).SetCaption(QStringLiteral("答えをクリック"));
        fraTestPlace(3).SetVisible(true);
        break;
    }
}

void frmReflexesTest1::btnEnd_Click() { Unload(); }

void frmReflexesTest1::Form_Unload() {
    Timer1.SetEnabled(false);
    ShowStartWindow();
}

// ---- The run ----

void frmReflexesTest1::btnStart_Click() {
    Timer1.SetEnabled(false);
    for (int i = 0; i < lblTime.Count(); ++i) lblTime(i).SetCaption({});
    for (int i = 0; i < lblAns.Count(); ++i) lblAns(i).SetCaption({});
    for (int n = 0; n < lblTest1.Count(); ++n) SquareReset(n);
    lblNumber(0).SetCaption({});
    // Zeroing ResponseCount also re-enables the response handlers, which ignore clicks once it
    // reaches 10.
    ResponseCount = 0;
    CorrectCount = 0;
    ReactionTickTotal = 0;
    // Reseeds Rnd so that each run draws a new sequence of targets and waits.
    Randomize();
    QuestionMake();
}

void frmReflexesTest1::QuestionMake() {
    switch (CurrentTest) {
    case 1:
    case 2: Test1QuestionMake(); break;
    case 3: Test3QuestionMake(); break;
    case 4: Test4QuestionMake(); break;
    case 5:
    case 6: AddQuestionMake(); break;
    case 7: SubtractQuestionMake(); break;
    case 8: DivideQuestionMake(); break;
    default: break;
    }
}

void frmReflexesTest1::SquareReset(int index) {
    lblTest1(index).SetCaption({});
    lblTest1(index).SetBackColor(kWhite);
}

void frmReflexesTest1::Test1QuestionMake() {
    SquareReset(0);
    // 0 or 1; only tests 2 and 3 read it, to choose the letter or the square.
    QuestionTarget = Draw(2);
    StimulusTimerStart();
}

void frmReflexesTest1::Test3QuestionMake() {
    SquareReset(1);
    SquareReset(2);
    QuestionTarget = Draw(2);
    StimulusTimerStart();
}

void frmReflexesTest1::Test4QuestionMake() {
    SquareReset(3);
    SquareReset(4);
    QuestionTarget = Draw(2);
    // 1 or 2: the button code the test expects, which also picks the 右 or 左 caption.
    QuestionOperand1 = static_cast<int16_t>(Draw(2) + 1);
    StimulusTimerStart();
}

void frmReflexesTest1::AddQuestionMake() {
    lblNumber(0).SetCaption({});
    // The answer is 2 to 9, matching the captions of lblNumber(1) to lblNumber(8). Test 5 shows
    // only this number.
    QuestionTarget = static_cast<int16_t>(Draw(8) + 2);
    // For example, target 5 and Draw(4) = 2 give 3 + 2. Both operands stay at least 1.
    QuestionOperand1 = static_cast<int16_t>(Draw(QuestionTarget - 1) + 1);
    QuestionOperand2 = static_cast<int16_t>(QuestionTarget - QuestionOperand1);
    StimulusTimerStart();
}

void frmReflexesTest1::SubtractQuestionMake() {
    lblNumber(0).SetCaption({});
    QuestionTarget = static_cast<int16_t>(Draw(8) + 2);
    // For example, target 4 and operand 7 give 11 - 7; the first operand reaches at most 18.
    QuestionOperand2 = static_cast<int16_t>(Draw(9) + 1);
    QuestionOperand1 = static_cast<int16_t>(QuestionTarget + QuestionOperand2);
    StimulusTimerStart();
}

void frmReflexesTest1::DivideQuestionMake() {
    lblNumber(0).SetCaption({});
    QuestionTarget = static_cast<int16_t>(Draw(8) + 2);
    QuestionOperand2 = static_cast<int16_t>(Draw(9) + 1);
    // For example, target 6 and divisor 3 give 18 ÷ 3; the largest dividend is 9 × 9 = 81, within
    // int16_t.
    QuestionOperand1 = static_cast<int16_t>(QuestionTarget * QuestionOperand2);
    StimulusTimerStart();
}

void frmReflexesTest1::StimulusTimerStart() {
    // Until the timer fires, any response counts as a false start.
    StimulusShown = 0;
    // A wait of 800 to 1799 ms, so the stimulus cannot be anticipated.
    WaitInterval = static_cast<int16_t>(Draw(1000) + 800);
    Timer1.SetInterval(WaitInterval);
    Timer1.SetEnabled(true);
}

void frmReflexesTest1::SquareShow(int index) { lblTest1(index).SetBackColor(kBlue); }

void frmReflexesTest1::Timer1_Timer() {
    // The timer is one-shot per question; StimulusTimerStart arms it again.
    Timer1.SetEnabled(false);
    const QString operand1 = QString::number(QuestionOperand1);
    const QString operand2 = QString::number(QuestionOperand2);
    switch (CurrentTest) {
    case 1: SquareShow(0); break;
    case 2:
        SquareShow(0);
        // The caption 右 goes with button code 2 and 左 with code 1, as SquareCorrect checks.
        lblTest1(0).SetCaption(QuestionTarget == 1 ? kRight : kLeft);
        break;
    // Target 1 lights the right square, lblTest1(2); target 0 lights the left square, lblTest1(1).
    case 3: SquareShow(QuestionTarget == 1 ? 2 : 1); break;
    case 4: {
        const int square = QuestionTarget == 1 ? 4 : 3;
        lblTest1(square).SetCaption(QuestionOperand1 == 2 ? kRight : kLeft);
        SquareShow(square);
        break;
    }
    case 5: lblNumber(0).SetCaption(QString::number(QuestionTarget)); break;
    case 6: lblNumber(0).SetCaption(operand1 + QStringLiteral(" + ") + operand2); break;
    case 7: lblNumber(0).SetCaption(operand1 + QStringLiteral(" - ") + operand2); break;
    case 8: lblNumber(0).SetCaption(operand1 + QStringLiteral(" ÷ ") + operand2); break;
    default: break;
    }
    // Taken after the stimulus is drawn, so drawing time does not count toward the reaction.
    QueryPerformanceCounter(&PerfCountStart);
    StimulusShown = 1;
}

// ---- Responses ----

void frmReflexesTest1::lblTest1_MouseDown(int index, int button, int, double, double) {
    // After the tenth response the squares stay inert until start resets the count.
    if (ResponseCount >= 10) return;  // the run is over
    QueryPerformanceCounter(&PerfCountEnd);  // first: nothing below counts into the time
    click_.Play();
    // Any press on any square is scored, even on a square that is not lit; SquareCorrect decides.
    ResponseScore(SquareCorrect(index, button));
}

void frmReflexesTest1::lblNumber_Click(int index) {
    if (ResponseCount >= 10) return;
    QueryPerformanceCounter(&PerfCountEnd);
    click_.Play();
    ResponseScore(NumberCorrect(index));
}

bool frmReflexesTest1::SquareCorrect(int index, int button) const {
    switch (CurrentTest) {
    case 1: return true;
    // Test 2 accepts either square-0 press but only the button named by the letter.
    case 2: return button == (QuestionTarget == 1 ? 2 : 1);
    case 3: return index == (QuestionTarget == 1 ? 2 : 1);
    // Test 4 needs both the lit square and the button code drawn into QuestionOperand1.
    case 4: return index == (QuestionTarget == 1 ? 4 : 3) && button == QuestionOperand1;
    default: return false;
    }
}

bool frmReflexesTest1::NumberCorrect(int index) const {
    // For example, target 7 is correct only for lblNumber(6), whose caption is "7".
    return CurrentTest >= 5 && CurrentTest <= 8 && index == QuestionTarget - 1;
}

// Everything after the counter reading and the sound, for both kinds of
// response: the row of this response, the counts, and the next question or
// the end of the run.
void frmReflexesTest1::ResponseScore(bool correct) {
    // Read before the increment, so the ten responses fill rows 0 to 9.
    const int row = ResponseCount;
    // A false start fills the time cell but leaves the answer cell empty, and it still uses up one
    // of the ten responses.
    if (StimulusShown != 1) lblTime(row).SetCaption(QStringLiteral("フライング"));
    else if (correct) CorrectResponseShow(row);
    else lblAns(row).SetCaption(QStringLiteral("誤"));
    ++ResponseCount;
    if (ResponseCount < 10) {
        QuestionMake();
        return;
    }
    RunEnd();
}

// Tick differences stay in 64-bit integers until the division by the
// frequency; without a frequency the times stay blank.
void frmReflexesTest1::CorrectResponseShow(int row) {
    // For example, a frequency of 10,000,000, 4,000,200 ticks and an overhead of 200 show 0.40
    // seconds.
    const int64_t ticks = PerfCountEnd - PerfCountStart;
    if (PerfFrequency != 0) {
        const float seconds = static_cast<float>(double(ticks - PerfCallOverhead) / double(PerfFrequency));
        lblTime(row).SetCaption(Format00(seconds));
    }
    // The total holds raw differences, so the average is not reduced by PerfCallOverhead.
    ReactionTickTotal += ticks;
    ++CorrectCount;
    if (PerfFrequency != 0)
        lblTime(10).SetCaption(Format00(double(ReactionTickTotal) / CorrectCount / double(PerfFrequency)));
    lblAns(10).SetCaption(QString::number(CorrectCount));
    lblAns(row).SetCaption(QStringLiteral("正"));
}

void frmReflexesTest1::RunEnd() {
    StimulusShown = 0;
    Timer1.SetEnabled(false);
    // Guards the lblTestTime index; with CurrentTest 0 no run can reach this point.
    if (CurrentTest < 1 || CurrentTest > 8) return;
    // The average is copied to the test's row in the group frame; it stays blank if no response
    // was correct.
    lblTestTime(CurrentTest - 1).SetCaption(lblTime(10).Caption());
    const auto ended = [this](int square, const QString& caption) {
        lblTest1(square).SetBackColor(kWhite);
        lblTest1(square).SetCaption(caption);
    };
    switch (CurrentTest) {
    case 1:
    case 2: ended(0, QStringLiteral("終了")); break;
    case 3:
        ended(1, QStringLiteral("終"));
        ended(2, QStringLiteral("了"));
        break;
    case 4:
        ended(3, QStringLiteral("終"));
        ended(4, QStringLiteral("了"));
        break;
    default: lblNumber(0).SetCaption(QStringLiteral("終了")); break;
    }
}

}  // namespace tolvik
