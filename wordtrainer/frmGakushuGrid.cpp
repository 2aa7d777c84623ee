/*
 * Runs the word-study window: a grid lists the words that pass the level boxes, the display filter
 * and a word or meaning search, and the chosen row is shown large with its meaning and its
 * category mark. The constructor only wires handlers, BuildControls creates the controls,
 * Form_Load fills the lists and loads the user's two files, and Form_Unload saves them again.
 * Stepping, scrolling, searching and the two timers all move through the shared row pair
 * CurRow/LastRow and end in WordShowProc. The shared EventSkip flag is set just before a value is
 * changed in code, and the handlers that test it return at once and clear it.
 */
#include "wordtrainer/frmGakushuGrid.h"

#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/InputFields.h"
#include "platform/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/UserFiles.h"
#include "wordtrainer/modEnglishData.h"

#include <QDir>
#include <cmath>

namespace tolvik {

using namespace platform;
using namespace platform::forms;

namespace {

const QString kCaption = QStringLiteral(
    "ケルミナ　　　　　単語の高速切り替えをする場合、疲労を避けるために、短時間の学習をお奨めします。");
const QString kBlank = QStringLiteral(" ");

const QStringList kIntervals = {"0.05", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9",
                                "1.0",  "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0"};

// Large-word sizes: top and height in twips, font size in points.
struct WordSize {
    double top, height, points;
};
// Indexed by the cmbTango choice, 0 to 4, in the same order as its items: choice 0 gives top 0,
// height 1935 and 90 points, and choice 4 gives top 1200, height 735 and 28 points.
const WordSize kWordSizes[] = {{0, 1935, 90}, {360, 1455, 72}, {780, 1155, 48}, {1020, 915, 36}, {1200, 735, 28}};
// Meaning-box font sizes, indexed by the optSize button, 0 to 2.
const double kGlossPoints[] = {18, 26, 48};

// Level codes of the level boxes 1..6 (box 4 also sets code 32).
const int kLevelCodes[] = {0, 21, 22, 23, 31, 33, 0};

// Grid columns.
enum Col { ColNo = 0, ColMark = 1, ColWord = 2, ColGloss = 4, ColIndex = 6 };

// The version of the operating system, as the speech program choice reads
// it: this system counts as a current one.
constexpr int kOsMajorVersion = 10;

// Continuous display repeats the shown word at this interval.
constexpr int kVoiceRepeatMs = 2900;

QFont Font(const QString& family, double points, bool bold = false) { return MakeFont(family, points, bold); }

void Tell(const QString& text) { MsgBox(text, MsgBoxButtons::Ok, kAppTitle); }

// Tells that the user's file `kind` named `file` could not be saved; one
// saved before is left as it was.
void TellNotSaved(const QString& kind, const QString& file) {
    // The note that earlier content remains is added only when the file is still there after the
    // failed write.
    Tell(kind + QStringLiteral("（") + file + QStringLiteral("）を保存できませんでした。") +
         (Fso->FileExists(file) ? QStringLiteral("前に保存した内容はそのまま残っています。") : QString()));
}

}  // namespace

// Only event wiring happens here; the controls themselves are created in BuildControls.
frmGakushuGrid::frmGakushuGrid() : Form(QStringLiteral("frmGakushuGrid"), ScaleMode::Twips) {
    btnEnd.OnClick([this] { btnEnd_Click(); });
    grdData.OnScroll([this] { grdData_Scroll(); });
    for (int i = 0; i < optDisp.Count(); ++i) optDisp(i).OnClick([this, i] { optDisp_Click(i); });
    btnBefore.OnClick([this] { btnBefore_Click(); });
    btnNext.OnClick([this] { btnNext_Click(); });
    // The window's key preview has seen the key; the button does nothing
    // with keys of its own.
    btnNext.OnKeyDown([](int& keyCode, int) { keyCode = 0; });
    VScroll1.OnChange([this] { VScroll1_Change(); });
    VScroll1.OnScroll([this] { VScroll1_Change(); });
    txtFind.OnChange([this] { txtFind_Change(); });
    // Only letters and Backspace are typed into the two English boxes.
    const auto lettersOnly = [](int& ascii) {
        // Code 8 is Backspace. Setting the code to 0 drops any other key before it reaches the
        // box.
        const bool keep = ascii == 8 || (ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z');
        if (!keep) ascii = 0;
    };
    txtFind.OnKeyPress(lettersOnly);
    txtTango.OnKeyPress(lettersOnly);
    for (int i = 0; i < btnAlphabet.Count(); ++i) btnAlphabet(i).OnClick([this, i] { btnAlphabet_Click(i); });
    btnTango.OnClick([this] { btnTango_Click(); });
    btnImi.OnClick([this] { btnImi_Click(); });
    btnClear.OnClick([this] { btnClear_Click(); });
    btnPrint.OnClick([this] { btnPrint_Click(); });
    for (int i = 0; i < optKubun.Count(); ++i) optKubun(i).OnClick([this, i] { optKubun_Click(i); });
    // The level boxes are numbered from 1 to 6, which matches kLevelCodes, whose entry 0 is never
    // reached through a box.
    for (int i = 1; i <= 6; ++i) chkLevel(i).OnClick([this, i] { chkLevel_Click(i); });
    chkTango.OnClick([this] { chkTango_Click(); });
    chkImi.OnClick([this] { chkImi_Click(); });
    chkVoice.OnClick([this] { chkVoice_Click(); });
    cmbTango.OnClick([this] { cmbTango_Click(); });
    cmbInterval.OnClick([this] { cmbInterval_Click(); });
    for (int i = 0; i < btnAuto.Count(); ++i) btnAuto(i).OnClick([this, i] { btnAuto_Click(i); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    for (int i = 0; i < btnSpeech.Count(); ++i) btnSpeech(i).OnClick([this, i] { btnSpeech_Click(i); });
    Timer2.OnTimer([this] { Timer2_Timer(); });
    // Only position buttons 0 and 2 exist; 2 is the centred one, and OpTangoDataSave stores
    // exactly these two values.
    for (int i : {0, 2}) optPos(i).OnClick([this, i] { optPos_Click(i); });
    for (int i = 0; i < optSize.Count(); ++i) optSize(i).OnClick([this, i] { optSize_Click(i); });
}

// ---- Design ----

void frmGakushuGrid::BuildControls() {
    // All sizes and positions below are in twips, as the form's scale mode sets.
    SetCaption(kCaption);
    SetBackColor(Rgb(128, 64, 0));
    SetClientSize(15240, 10665);
    SetKeyPreview(true);

    // Back to front: each control created later lies in front.
    Timer1.Create(*this, 0, false);
    // Timer1 was created above with interval 0 and disabled; cmbInterval_Click gives it the chosen
    // step interval.
    BuildDisplayBand();
    BuildSelectionBand();
    BuildListBand();
    help.Build(*this, {.panel = {3060, 2400, 7515, 5475},
                       .loadLeft = 3060,
                       .loadTop = 2280,
                       .button = {13380, 120, 795, 375},
                       .buttonPoints = 0,
                       .buttonVisible = true});
    BuildContinuousBand();
    // Timer2 is created disabled; VoiceRepeatSet turns it on only when more than one pronunciation
    // fits into a step.
    Timer2.Create(*this, kVoiceRepeatMs, false);
    BuildCategoryBand();

    btnEnd.Create(*this, {14280, 60, 915, 495}, QStringLiteral("終了"));
    btnEnd.SetFont(Font(kPGothic, 12, true));

    txtFind.Create(*this, {8160, 1260, 1935, 300});
    txtFind.SetFont(Font(kGothic, 11.25));
    txtFind.SetImeMode(TextBox::ImeMode::Off);
}

void frmGakushuGrid::BuildDisplayBand() {
    // The lower band holds the large word, its meaning and the size and position controls;
    // Form_Load moves it to the same place again.
    Frame1.Create(*this, {0, 7140, 15255, 3615}, {});
    Frame1.SetBorder(false);
    Frame1.SetBackColor(Rgb(192, 192, 0));

    lblKanren.Create(Frame1, {1620, 4800, 9675, 315}, {});
    lblKanren.SetBackColor(Qt::white);
    lblKanren.SetFont(Font(kPGothic, 12, true));
    lblYomi.Create(Frame1, {1620, 4200, 9675, 495}, {});
    lblYomi.SetBackColor(Qt::white);
    lblYomi.SetBorder(true);
    lblYomi.SetFont(Font(kPGothic, 12));
    chkKanren.Create(Frame1, {120, 4800, 1515, 315}, QStringLiteral("関連表示"));
    chkKanren.SetFont(Font(kPGothic, 11.25));
    chkYomi.Create(Frame1, {120, 4200, 1515, 495}, QStringLiteral("派生語表示"));
    chkYomi.SetFont(Font(kPGothic, 11.25));

    Frame5.Create(Frame1, {180, 2220, 1335, 1095}, {});
    Frame5.SetBorder(false);
    Frame5.SetBackColor(Qt::white);
    const QString sizes[] = {QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大")};
    for (int i : {0, 1, 2}) {
        // The buttons stack 360 twips apart: button 2 sits at top 720.
        optSize(i).Create(Frame5, {0, 360.0 * i, 555, 375}, sizes[i]);
        optSize(i).SetFont(Font(kPGothic, 11.25));
    }
    // The middle size, 26 points, is selected by default, which matches the font given to txtImi
    // below.
    optSize(1).SetValue(true);
    chkImi.Create(Frame5, {600, 0, 615, 1095}, QStringLiteral("意味表示"));
    chkImi.SetFont(Font(kPGothic, 11.25));

    txtImi.CreateMultiLine(Frame1, {1500, 2220, 13515, 1095});
    txtImi.SetFont(Font(kPGothic, 26.25));

    Frame7.Create(Frame1, {180, 180, 14835, 1935}, {});
    Frame7.SetBorder(false);
    Frame7.SetBackColor(Qt::white);
    Label2.Create(Frame7, {60, 60, 1155, 195}, QStringLiteral("表示サイズ"));
    Label2.SetAlignment(Alignment::Center);
    lblTango.Create(Frame7, {1320, 360, 13455, 1455}, {});
    lblTango.SetBackColor(Qt::white);
    lblTango.SetAlignment(Alignment::Center);
    Label3.Create(Frame7, {0, 600, 555, 255}, QStringLiteral("区分"));
    Label3.SetAlignment(Alignment::Center);
    lblKubun.Create(Frame7, {0, 840, 555, 255}, {});
    lblKubun.SetBackColor(Qt::white);
    lblKubun.SetBorder(true);
    lblKubun.SetAlignment(Alignment::Center);
    cmbTango.Create(Frame7, {0, 240, 1215, 345});
    cmbTango.SetFont(Font(kPGothic, 11.25));
    chkTango.Create(Frame7, {600, 600, 615, 1275}, QStringLiteral("単語表示"));
    chkTango.SetFont(Font(kPGothic, 11.25));
    // The large word is shown by default; WordShowProc tests this value for 1.
    chkTango.SetValue(1);
    optPos(0).Create(Frame7, {0, 1140, 555, 375}, QStringLiteral("左"));
    optPos(2).Create(Frame7, {0, 1500, 555, 375}, QStringLiteral("中"));
    for (int i : {0, 2}) {
        optPos(i).SetFont(Font(kPGothic, 11.25));
    }
    optPos(2).SetValue(true);
}

void frmGakushuGrid::BuildSelectionBand() {
    Frame2.Create(*this, {0, 0, 15420, 1575}, {});
    Frame2.SetBorder(false);
    Frame2.SetBackColor(Rgb(128, 64, 0));

    Label4.Create(Frame2, {7575, 1305, 555, 255}, QStringLiteral("検索"));
    Label4.SetAlignment(Alignment::Right);
    Label4.SetFont(Font(kPGothic, 11.25));
    const auto hint = [this](Label& label, const Rect& rect, const QString& text) {
        label.Create(Frame2, rect, text);
        label.SetAlignment(Alignment::Center);
    };
    hint(Label5, {8100, 1080, 2055, 195}, QStringLiteral("カーソル移動　Shift+F9"));
    hint(Label6, {11160, 1080, 855, 195}, QStringLiteral("Shift+F11"));
    hint(Label7, {13080, 1080, 1035, 195}, QStringLiteral("Shift+F12"));
    for (Label* label : {&Label4, &Label5, &Label6, &Label7}) {
        label->SetTransparent(true);
        label->SetForeColor(SystemHighlightText());
    }

    // Entry 0 is left empty so that the array index equals the box number used by chkLevel and
    // kLevelCodes.
    const QString levels[] = {{}, QStringLiteral("英検５級レベル"), QStringLiteral("英検４級レベル"),
                              QStringLiteral("英検３級レベル"), QStringLiteral("英検準２級レベル"),
                              QStringLiteral("英検２級レベル"), QStringLiteral("英検準１級レベル")};
    const Rect levelRects[] = {{},
                               {180, 120, 1875, 375},
                               {2160, 120, 1875, 375},
                               {4140, 120, 1875, 375},
                               {6120, 120, 2115, 375},
                               {8340, 120, 1875, 375},
                               {13980, 120, 2115, 375}};
    // Box 6 is created first, so it lies behind the others; it stays hidden, and boxes 1 to 5
    // start checked.
    for (int i : {6, 1, 2, 3, 4, 5}) {
        chkLevel(i).Create(Frame2, levelRects[i], levels[i]);
        chkLevel(i).SetFont(Font(kPGothic, 11.25));
        if (i <= 5) chkLevel(i).SetValue(1);
    }
    chkLevel(6).SetVisible(false);

    btnAlphabet(0).Create(Frame2, {180, 1080, 285, 495}, QStringLiteral("A"));
    btnAlphabet(0).SetFont(Font(kGothic, 11.25));

    const QString displays[] = {QStringLiteral("全単語 F1"),      QStringLiteral("必要な単語●◎ F2"),
                                QStringLiteral("必要・未記憶● F3"), QStringLiteral("必要・記憶済◎ F4"),
                                QStringLiteral("既知☆ F5"),       QStringLiteral("区分なし F6"),
                                QStringLiteral("必要ない△ F7"),    QStringLiteral("△以外 F8")};
    const Rect displayRects[] = {{180, 660, 1395, 315},   {1680, 660, 2295, 315}, {4080, 660, 2175, 315},
                                 {6360, 660, 2175, 315},  {8640, 660, 1395, 315}, {10140, 660, 1515, 315},
                                 {11760, 660, 1815, 315}, {13680, 660, 1395, 315}};
    // The creation order sets the front-to-back order of these buttons; button 4 is created
    // further down, after the print and reset buttons.
    for (int i : {2, 3, 1, 5, 0, 7, 6}) {
        optDisp(i).Create(Frame2, displayRects[i], displays[i]);
        optDisp(i).SetFont(Font(kPGothic, 11.25));
    }
    btnPrint.Create(Frame2, {11700, 120, 1455, 375}, QStringLiteral("単語カード印刷"));
    btnPrint.SetToolTip(QStringLiteral("単語カードのプリント"));
    btnClear.Create(Frame2, {10140, 1080, 855, 495}, QStringLiteral("リセットCtrl+F9"));
    optDisp(4).Create(Frame2, displayRects[4], displays[4]);
    optDisp(4).SetFont(Font(kPGothic, 11.25));
    // Filter 0 is the default; OpTangoDataLoad may later select a stored one.
    optDisp(0).SetValue(true);

    txtTango.Create(Frame2, {11160, 1260, 915, 285});
    txtTango.SetFont(Font(kGothic, 9));
    txtTango.SetImeMode(TextBox::ImeMode::Off);
    btnTango.Create(Frame2, {12060, 1080, 915, 495}, QStringLiteral("char一致Ctrl+F11"));
    txtJpn.Create(Frame2, {13080, 1260, 1035, 285});
    txtJpn.SetImeMode(TextBox::ImeMode::Hiragana);
    btnImi.Create(Frame2, {14100, 1080, 975, 495}, QStringLiteral("文字一致Ctrl+F12"));
}

void frmGakushuGrid::BuildListBand() {
    Frame4.Create(*this, {0, 1620, 15195, 5535}, {});
    Frame4.SetBorder(false);
    Frame4.SetBackColor(Rgb(128, 64, 0));

    // The grid has seven columns, whose meanings are named by the Col enum; SetUpWordGrid sets
    // their widths and headers.
    grdData.Create(Frame4, {180, 60, 10815, 5295}, 7, 1);
    grdData.SetFont(Font(kGothic, 12, true));
    grdData.SetRows(2);
    VScroll1.Create(Frame4, {10680, 120, 255, 5175});
    // This range only holds until the list is built: GridDataMakeProc narrows the maximum to
    // LastRow, so the thumb position equals the grid row.
    VScroll1.SetRange(1, 4000);
    VScroll1.SetValue(1);
    btnNext.Create(Frame4, {13200, 60, 1875, 435}, QStringLiteral("次の単語 F12"));
    btnNext.SetFont(Font(kPGothic, 11.25, true));
    btnBefore.Create(Frame4, {11160, 60, 1875, 435}, QStringLiteral("前の単語 F11"));
    btnBefore.SetFont(Font(kPGothic, 11.25, true));
}

void frmGakushuGrid::BuildContinuousBand() {
    Frame6.Create(*this, {11160, 5520, 4095, 1695}, {});
    Frame6.SetBorder(false);
    Frame6.SetBackColor(Rgb(192, 192, 0));

    Label1.Create(Frame6, {180, 120, 1575, 255}, QStringLiteral("連続表示秒数"));
    Label1.SetAlignment(Alignment::Center);
    cmbInterval.Create(Frame6, {180, 360, 1575, 360});
    cmbInterval.SetFont(Font(kGothic, 12));
    btnAuto(0).Create(Frame6, {1980, 600, 1875, 1035}, QStringLiteral("（連続表示）　次の単語  F10"));
    btnAuto(0).SetFont(Font(kGothic, 12, true));
    btnAuto(0).SetBackColor(Rgb(0, 255, 255));
    btnAuto(1).Create(Frame6, {180, 900, 1635, 735}, QStringLiteral("連続前単語 F9"));
    btnAuto(1).SetFont(Font(kPGothic, 12, true));
    chkVoice.Create(Frame6, {2040, 120, 1815, 330}, QStringLiteral("３秒毎に単語発音"));
    // The voice box starts checked, which matches VoiceOn = 1 in Form_Load.
    chkVoice.SetValue(1);
}

void frmGakushuGrid::BuildCategoryBand() {
    Frame3.Create(*this, {11160, 2220, 4095, 3255}, {});
    Frame3.SetBorder(false);
    Frame3.SetBackColor(Rgb(128, 128, 0));

    lblImi.Create(Frame3, {180, 600, 3735, 375}, {});
    lblImi.SetBackColor(Qt::white);
    lblWord.Create(Frame3, {180, 120, 3735, 405}, {});
    lblWord.SetBackColor(Rgb(255, 192, 255));
    lblWord.SetFont(Font(kPGothic, 18));
    btnSpeech(0).Create(Frame3, {180, 1080, 2055, 495}, QStringLiteral("単語発音 Ctrl+F1"));
    btnSpeech(0).SetFont(Font(kPGothic, 11.25, true));
    btnSpeech(1).Create(Frame3, {2280, 1080, 1635, 495}, QStringLiteral("意味読み Ctrl+F2"));

    const QString captions[] = {QStringLiteral("● ：必要な単語・未記憶  Ctrl + F3"),
                                QStringLiteral("◎ ：必要な単語・記憶済  Ctrl + F4"),
                                QStringLiteral("☆ ：既知・熟知している   Ctrl + F5"),
                                QStringLiteral("  　：区分の設定なし       Ctrl + F6"),
                                QStringLiteral("△ ：覚える必要がない    Ctrl + F7")};
    for (int i : {3, 4, 0, 1, 2}) {
        // The buttons stack 300 twips apart from 1680, and the index is the category digit: button
        // 4 sits at top 2880.
        optKubun(i).Create(Frame3, {180, 1680 + 300.0 * i, 3735, 255}, captions[i]);
        optKubun(i).SetFont(Font(kPGothic, 11.25));
    }
    // Category 3, the button with no mark, is the default.
    optKubun(3).SetValue(true);
}

void frmGakushuGrid::SetUpWordGrid() {
    grdData.Clear();
    grdData.SetRows(1);
    // A width of 0 hides columns 3, 5 and 6. Column 6 (ColIndex) holds the WordTable index of the
    // row's word, which WordShowProc and optKubun_Click read back.
    const double widths[] = {800, 750, 2800, 0, 6100, 0, 0};
    for (int c = 0; c < 7; ++c) grdData.SetColWidth(c, widths[c]);
    const QString headers[] = {QStringLiteral("NO"), QStringLiteral("区分"), QStringLiteral("単語"), {},
                               QStringLiteral("意味"), {}};
    // Only the first six headers are set; the hidden index column keeps an empty header.
    for (int c = 0; c < 6; ++c) grdData.SetTextMatrix(0, c, headers[c]);
    grdData.SetColAlignment(ColMark, CellAlignment::Center);
    grdData.SetColAlignment(ColGloss, CellAlignment::Left);
    for (int c : {0, 2, 4, 5}) grdData.SetCellAlignment(0, c, CellAlignment::Center);
}

void frmGakushuGrid::CreateLetterButtons() {
    CommandButton& first = btnAlphabet(0);
    for (int i = 1; i < btnAlphabet.Count(); ++i) {
        // Each button is placed one width to the right of the one before it, in the same row.
        // Button 1 lands at 180 + 285 = 465 and is captioned B.
        btnAlphabet(i).Create(Frame2, {first.Left() + i * first.Width(), first.Top(), first.Width(), first.Height()},
                              QString(QChar(u'A' + i)));
        btnAlphabet(i).SetFont(first.Font());
        btnAlphabet(i).SetVisible(true);
    }
}

// ---- Load and unload ----

void frmGakushuGrid::Form_Load() {
    MoveToTopEdge();
    // These file names are taken over from the shared globals; both load and save below use only
    // the trainer copies.
    TrainerKbnFileName = WordKbnFileName;
    TrainerOpTangoFileName = OpTangoFileName;
    filesWritable_ = UserFilesWritable;
    TrainerOpenFor = TrainerKbnFileName;
    // Told before any work is done, so that no one studies on in the belief
    // that it is kept.
    if (!filesWritable_)
        Tell(QStringLiteral("この使用者は使用者の一覧（") + kRosterFileName +
             QStringLiteral("）に保存されていません。このまま学習しても、学習区分と設定は保存されません。"));
    // The list is empty until WordTableFill runs, and WordKbnDataSave refuses to write while
    // WordTotal is 0.
    WordTotal = 0;
    DispFilter = 0;
    ShowBusy = 0;
    SavedTopRow = 1;
    StepDirection = 1;
    VoiceOn = 1;

    for (const QString& item : kIntervals) cmbInterval.AddItem(item);
    // Selecting the item sets Timer1's interval if the selection raises cmbInterval_Click.
    cmbInterval.SetListIndex(5);
    for (const char16_t* item : {u"最大", u"大", u"中", u"小", u"最小"}) cmbTango.AddItem(QString::fromUtf16(item));
    cmbTango.SetListIndex(0);

    Frame1.Move(0, 7140);
    chkYomi.SetVisible(false);
    lblYomi.SetVisible(false);
    SetUpWordGrid();
    CreateLetterButtons();

    // Every level code is turned off while the word table is filled and the category file is
    // applied.
    for (int code = 1; code <= 40; ++code) LevelEnabled[code] = 0;
    if (!WordTableFill())
        Tell(QStringLiteral("単語と意味のデータが正しくありません！！\r\nケルミナのインストールをやり直してください。"));
    WordKbnDataLoad();
    // The level codes of boxes 1 to 6, with 32 belonging to box 4, are then turned on; the
    // settings file can change the boxes after this.
    for (int code : {21, 22, 23, 31, 32, 33}) LevelEnabled[code] = 1;
    // A broken settings file stops loading here, before the list is built; the user has already
    // been asked to end.
    if (!OpTangoDataLoad()) return;

    GridDataMakeProc();
    // A stored top row is applied only when it names an existing data row: with 120 rows including
    // the header, only 1 to 119 are used.
    if (SavedTopRow > 0 && SavedTopRow < grdData.Rows() && grdData.Rows() > 1) {
        grdData.SetTopRow(SavedTopRow);
        VScroll1.SetValue(SavedTopRow);
    }
    HelpFormName = QStringLiteral("frmGakushuGrid");
    help.LoadTopics(true);
    help.PlaceAtLoadPosition();
    lblTango.BringToFront();
    // The request string is handed to the speech program exactly as SpeechRun receives it.
    SpeechRun(QStringLiteral("eng hello"));
    Frame1.SetVisible(true);
    EventSkip = 0;
}

void frmGakushuGrid::Form_Unload() {
    // The timers are stopped first so that no tick shows or speaks a word while the files are
    // written.
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    AutoRunning = 0;
    // Nothing is written for a user outside the roster, which matches the warning given at load.
    if (filesWritable_) {
        WordKbnDataSave();
        OpTangoDataSave();
    }
    platform::Printer::CancelLeftJobs();  // a given-up print's held job goes with the window
    // Clearing the open-for name comes before the start window is shown again.
    TrainerOpenFor.clear();
    ShowStartWindow();
}

void frmGakushuGrid::btnEnd_Click() { Unload(); }

// ---- Per-user files ----

void frmGakushuGrid::WordKbnDataLoad() {
    kbnUnreadable_ = false;
    // A missing file leaves the categories as WordTableFill set them.
    if (!Fso->FileExists(TrainerKbnFileName)) return;
    QStringList lines;
    try {
        lines = Fso->ReadAllLines(TrainerKbnFileName);
    } catch (const RuntimeError&) {
        // This flag makes WordKbnDataSave skip writing, so a file that could not be read is never
        // overwritten with defaults.
        kbnUnreadable_ = true;
        Tell(QStringLiteral("学習区分のファイル（") + TrainerKbnFileName +
             QStringLiteral("）を読み込めませんでした。このファイルは変更しません。"));
        return;
    }
    // An empty file holds no field: it counts as no file.
    if (const std::optional<QString> field = FieldReader(lines).Next()) userfiles::ApplyCategoryField(*field);
}

// Returns false only after a failure that was told to the user; a missing file counts as success.
bool frmGakushuGrid::OpTangoDataLoad() {
    if (!Fso->FileExists(TrainerOpTangoFileName)) return true;
    // Each step is checked as it is applied: what was applied before a
    // failure stays applied.
    const auto fail = [this] {
        // The bad settings file is removed when it may be written, so the next start uses
        // defaults. A failed delete is ignored because the user is told to end either way.
        try {
            if (filesWritable_ && Fso->FileExists(TrainerOpTangoFileName))
                Fso->DeleteFile(TrainerOpTangoFileName, true);
        } catch (const RuntimeError&) {
        }
        Tell(QStringLiteral("エラーが発生しました。終了してください。"));
        return false;
    };
    QStringList lines;
    try {
        lines = Fso->ReadAllLines(TrainerOpTangoFileName);
    } catch (const RuntimeError&) {
        return fail();
    }
    FieldReader reader(lines);
    std::vector<QString> fields;
    // Exactly kSettingsFieldsRead fields are needed; a file with fewer fails as a whole.
    while (static_cast<int>(fields.size()) < userfiles::kSettingsFieldsRead) {
        const std::optional<QString> field = reader.Next();
        if (!field) return fail();
        fields.push_back(*field);
    }
    const auto number = [&](int k) { return userfiles::FieldNumber(fields[k]); };

    // Fields 0 to 5 are the six level boxes, each a box value from 0 to 2.
    for (int k = 0; k <= 5; ++k) {
        EventSkip = 1;
        const std::optional<int16_t> value = number(k);
        if (!value || *value < 0 || *value > 2) return fail();
        chkLevel(k + 1).SetValue(*value);
    }
    const std::optional<int16_t> filter = number(6);
    if (!filter || *filter < 0 || *filter > 7) return fail();
    DispFilter = *filter;
    EventSkip = 1;
    optDisp(DispFilter).SetValue(true);
    const std::optional<int16_t> topRow = number(7);
    if (!topRow) return fail();
    SavedTopRow = *topRow;
    const std::optional<int16_t> interval = number(8);
    // Field 8 is a list index, where -1 means no choice. Anything from -1 to ListCount - 1 passes;
    // for the twenty intervals that is -1 to 19.
    if (!interval || *interval < -1 || *interval >= cmbInterval.ListCount()) return fail();
    cmbInterval.SetListIndex(*interval);
    const std::optional<int16_t> size = number(9);
    if (!size || *size < -1 || *size >= cmbTango.ListCount()) return fail();
    cmbTango.SetListIndex(*size);
    const std::optional<int16_t> alignment = number(10);
    // Only the two existing position buttons, 0 and 2, are accepted; a stored 1 fails the load.
    if (!alignment || (*alignment != 0 && *alignment != 2)) return fail();
    optPos(*alignment).SetValue(true);
    // chkImi_Click tests this flag and clears it, so setting the stored meaning box value does not
    // rewrite txtImi.
    EventSkip = 1;
    const std::optional<int16_t> gloss = number(11);
    if (!gloss || *gloss < 0 || *gloss > 2) return fail();
    chkImi.SetValue(*gloss);
    return true;
}

void frmGakushuGrid::WordKbnDataSave() {
    // Broken word data or an unreadable file: writing would lose the
    // user's categories.
    if (WordTotal == 0 || kbnUnreadable_) return;
    try {
        WriteTextFile(TrainerKbnFileName, {userfiles::CategoryLine()});
    } catch (const RuntimeError&) {
        TellNotSaved(QStringLiteral("学習区分のファイル"), TrainerKbnFileName);
    }
}

void frmGakushuGrid::OpTangoDataSave() {
    std::vector<int> values;
    for (int i = 1; i <= 6; ++i) values.push_back(chkLevel(i).Value());
    values.push_back(DispFilter);
    values.push_back(grdData.TopRow());
    values.push_back(cmbInterval.ListIndex());
    values.push_back(cmbTango.ListIndex());
    // The position button pair is stored as the index of the selected button, so OpTangoDataLoad
    // can pass it straight to optPos.
    values.push_back(optPos(0).Value() ? 0 : 2);
    values.push_back(chkImi.Value());
    // The list is sized to the field count the file format writes; any fields added here are 0.
    values.resize(userfiles::kSettingsFieldsWritten, 0);
    try {
        WriteTextFile(TrainerOpTangoFileName, {userfiles::SettingsLine(values)});
    } catch (const RuntimeError&) {
        TellNotSaved(QStringLiteral("設定のファイル"), TrainerOpTangoFileName);
    }
}

// ---- The list ----

void frmGakushuGrid::GridDataMakeProc() {
    for (Label* label : {&lblWord, &lblImi, &lblTango, &lblYomi, &lblKanren}) label->SetCaption(kBlank);
    txtImi.SetText(kBlank);

    // The list band shows its last picture until the list is back.
    const PaintHold hold(Frame4);
    // The grid is hidden while it is rebuilt.
    grdData.SetVisible(false);
    grdData.BeginUpdate();
    // Only the header row is kept; WordGridDataMake appends one row for each word that passes the
    // current filters and search.
    grdData.SetRows(1);
    WordGridDataMake(grdData);
    const int rows = grdData.Rows();
    if (rows > 1) {
        // Rows are put in word order before numbering, so the NO column counts 1 to n in that
        // order and JumpRow's prefix search can stop at the first match.
        grdData.Sort(ColWord);
        for (int r = 1; r < rows; ++r) grdData.SetTextMatrix(r, ColNo, QString::number(r));
    }
    grdData.EndUpdate();
    if (rows > 1) {
        CurRow = 1;
        // LastRow is the last data row; with 51 rows including the header it is 50.
        LastRow = static_cast<int16_t>(rows - 1);
        StepDirection = 1;
        WordShowProc();
        // The bar's maximum follows the list length so that each thumb position is one row.
        VScroll1.SetRange(VScroll1.Min(), LastRow);
        VScroll1.SetVisible(true);
    } else {
        VScroll1.SetVisible(false);
    }
    grdData.SetVisible(true);
}

void frmGakushuGrid::GridDataShowProc() {
    // Nothing to sort or show on an empty list.
    if (grdData.Rows() < 2) return;
    // Unlike GridDataMakeProc, this orders the rows by their category mark before renumbering them
    // and showing row 1.
    grdData.Sort(ColMark);
    CurRow = 1;
    LastRow = static_cast<int16_t>(grdData.Rows() - 1);
    StepDirection = 1;
    for (int r = 1; r <= LastRow; ++r) grdData.SetTextMatrix(r, ColNo, QString::number(r));
    WordShowProc();
}

void frmGakushuGrid::WordShowProc() {
    if (grdData.Rows() < 2 || CurRow < 1 || CurRow > LastRow) return;
    // The selection band is disabled during the show, so its filter and search controls cannot
    // rebuild the list while DoEvents runs below.
    Frame2.SetEnabled(false);
    ShowBusy = 1;
    lblWord.SetCaption(kBlank + grdData.TextMatrix(CurRow, ColWord));
    lblImi.SetCaption(grdData.TextMatrix(CurRow, ColGloss));
    if (chkTango.Value() == 1) {
        lblTango.SetCaption(grdData.TextMatrix(CurRow, ColWord));
        lblKubun.SetCaption(grdData.TextMatrix(CurRow, ColMark));
    } else {
        lblTango.SetCaption(kBlank);
        lblKubun.SetCaption(kBlank);
    }
    txtImi.SetText(chkImi.Value() == 1 ? grdData.TextMatrix(CurRow, ColGloss) : kBlank);

    // Waiting clicks, ticks and scroll-bar moves run here; one of them may
    // show another word, or close the window.
    DoEvents();
    // If a handler run by DoEvents closed the window, the controls are left untouched.
    if (!IsLoaded()) {
        ShowBusy = 0;
        return;
    }
    // The bounds are checked again because a handler run by DoEvents may have rebuilt the list or
    // moved CurRow.
    if (grdData.Rows() >= 2 && CurRow >= 1 && CurRow <= LastRow) {
        grdData.SetTopRow(CurRow);
        // VScroll1_Change sees the value equal to CurRow and returns, so this does not start a
        // second show.
        VScroll1.SetValue(CurRow);
        // The category button is set in code: optKubun_Click returns on this flag instead of
        // writing the category back.
        EventSkip = 1;
        const int index = grdData.TextMatrix(CurRow, ColIndex).toInt();
        const QString kubun = index >= 1 && index <= kWordTableSize ? WordTable[index].Kubun : QString();
        // A category is one digit: "3" gives k = 3, which selects the unmarked button. A missing
        // table entry or a longer text gives -1.
        const int k = kubun.size() == 1 ? kubun[0].unicode() - u'0' : -1;
        if (k >= 0 && k <= 4) {
            optKubun(k).SetValue(true);
        } else {
            // A digit of no category (from a damaged file): no button.
            for (int i = 0; i < optKubun.Count(); ++i) optKubun(i).SetValue(false);
        }
        EventSkip = 0;
    }
    Frame2.SetEnabled(true);
    ShowBusy = 0;
}

// ---- Stepping and scrolling ----

void frmGakushuGrid::grdData_Scroll() {
    // While continuous display runs, scrolling the grid shows no word.
    if (AutoRunning == 0) WordShowProc();
}

void frmGakushuGrid::optDisp_Click(int index) {
    DispFilter = static_cast<int16_t>(index);
    GridDataMakeProc();
}

void frmGakushuGrid::btnBefore_Click() {
    if (AutoRunning == 1) AutoShowStop();
    // A grid with only the header row has nothing to step to.
    if (grdData.Rows() == 1) return;
    StepDirection = -1;
    // Stepping wraps around at both ends: from row 1 it goes to LastRow, and btnNext_Click goes
    // from LastRow back to 1.
    if (--CurRow < 1) CurRow = LastRow;
    WordShowProc();
}

void frmGakushuGrid::btnNext_Click() {
    if (AutoRunning == 1) AutoShowStop();
    if (grdData.Rows() == 1) return;
    StepDirection = 1;
    if (++CurRow > LastRow) CurRow = 1;
    WordShowProc();
}

void frmGakushuGrid::VScroll1_Change() {
    const int value = VScroll1.Value();
    // Returns when the value is already CurRow, which breaks the loop with WordShowProc's own
    // SetValue; it also ignores values beyond the data rows.
    if (value == CurRow || value < 1 || value >= grdData.Rows()) return;
    CurRow = static_cast<int16_t>(value);
    WordShowProc();
}

// ---- Search and jumps ----

int frmGakushuGrid::JumpRow(const QString& text) const {
    const int last = grdData.Rows() - 1;
    // For each row, the word's first text.size() characters are compared with the text, and the
    // first row not ordered before it wins. With rows "and" and "apple", "ap" stops at "apple"
    // because "an" < "ap".
    for (int r = 1; r <= last; ++r)
        if (QStringView(grdData.TextMatrix(r, ColWord)).left(text.size()) >= QStringView(text)) return r;
    // When every word is ordered before the text, the last row is returned.
    return last;
}

void frmGakushuGrid::txtFind_Change() {
    if (EventSkip == 1) {
        EventSkip = 0;
        return;
    }
    // Searching only scrolls the view; CurRow and the shown word stay as they are.
    if (AutoRunning == 1) return;
    const QString text = TrimBlanks(txtFind.Text());
    if (text.isEmpty() || grdData.Rows() < 2) return;
    // The view moves so that the row found is the top row of the grid.
    const int row = JumpRow(text);
    grdData.SetTopRow(row);
    VScroll1.SetValue(row);
}

void frmGakushuGrid::btnAlphabet_Click(int index) {
    if (grdData.Rows() < 2) return;
    // Button i searches for the lowercase letter i places after a, while its caption shows the
    // uppercase letter.
    const int row = JumpRow(QString(QChar(u'a' + index)));
    grdData.SetTopRow(row);
    VScroll1.SetValue(row);
    // The skip flag is set only when clearing will really change the text, so that a flag no
    // change event consumes is not left behind.
    if (!txtFind.Text().isEmpty()) {
        EventSkip = 1;
        txtFind.SetText(QString());
    }
    txtFind.SetFocus();
}

void frmGakushuGrid::btnTango_Click() {
    FindWord = TrimBlanks(txtTango.Text());
    FindMode = 1;
    GridDataMakeProc();
}

void frmGakushuGrid::btnImi_Click() {
    FindMeaning = TrimBlanks(txtJpn.Text());
    // ASCII digits become full-width digits before the search: "3" becomes "３".
    for (char16_t d = u'0'; d <= u'9'; ++d) FindMeaning.replace(QChar(d), QChar(u'０' + (d - u'0')));
    FindMode = 2;
    GridDataMakeProc();
}

void frmGakushuGrid::btnClear_Click() {
    // This flag consumes the change event caused by clearing the find box below.
    EventSkip = 1;
    txtFind.SetText(QString());
    GridDataMakeProc();
    if (grdData.Rows() > 1) grdData.SetTopRow(1);
    txtFind.SetFocus();
    // The flag is cleared again here in case clearing raised no change event.
    EventSkip = 0;
}

// ---- Categories and display options ----

void frmGakushuGrid::optKubun_Click(int index) {
    if (EventSkip == 1) {
        EventSkip = 0;
        return;
    }
    // With only the header row there is no current word to mark.
    if (grdData.Rows() == 1) {
        EventSkip = 0;
        return;
    }
    const QString digit = QString::number(index);
    // The index is the category digit; the row's mark and the large-word label both get that
    // digit's mark.
    grdData.SetTextMatrix(CurRow, ColMark, KubunMark(digit));
    lblKubun.SetCaption(KubunMark(digit));
    // The hidden index column leads back to the WordTable entry, so the new category is kept for
    // WordKbnDataSave.
    const int n = grdData.TextMatrix(CurRow, ColIndex).toInt();
    if (n >= 1 && n <= kWordTableSize) WordTable[n].Kubun = digit;
    EventSkip = 0;
}

void frmGakushuGrid::chkLevel_Click(int index) {
    const int16_t on = chkLevel(index).Value() == 1 ? 1 : 0;
    // Box 4 sets codes 31 and 32; box 5 sets code 33, and box 6 sets entry 0 of the table.
    LevelEnabled[kLevelCodes[index]] = on;
    if (index == 4) LevelEnabled[32] = on;
    GridDataMakeProc();
}

void frmGakushuGrid::chkTango_Click() {
    if (chkTango.Value() == 1) {
        if (grdData.Rows() > 1) lblTango.SetCaption(kBlank + grdData.TextMatrix(CurRow, ColWord));
    } else {
        lblTango.SetCaption(kBlank);
    }
}

void frmGakushuGrid::chkImi_Click() {
    if (EventSkip == 1) {
        EventSkip = 0;
        return;
    }
    if (chkImi.Value() == 1) {
        if (grdData.Rows() > 1) txtImi.SetText(kBlank + grdData.TextMatrix(CurRow, ColGloss));
    } else {
        txtImi.SetText(kBlank);
    }
    EventSkip = 0;
}

void frmGakushuGrid::chkVoice_Click() { VoiceOn = static_cast<int16_t>(chkVoice.Value()); }

void frmGakushuGrid::cmbTango_Click() {
    const int index = cmbTango.ListIndex();
    if (index < 0 || index > 4) return;
    // Choice 2 moves the label to top 780 with height 1155 and a 48-point font; the label's left
    // edge and width stay as they are.
    const WordSize& size = kWordSizes[index];
    lblTango.Move({lblTango.Left(), size.top, lblTango.Width(), size.height});
    lblTango.SetFont(Font(kPGothic, size.points));
}

void frmGakushuGrid::cmbInterval_Click() {
    // Seconds per word as the list shows them, in whole milliseconds; no
    // item chosen spells 0.
    Timer1.SetInterval(static_cast<int>(std::lround(cmbInterval.Text().toDouble() * 1000)));
    // Short intervals during a run leave only the large word in view.
    const bool wordOnly = AutoRunning == 1 && Timer1.Interval() < 2900;
    // An interval of "2.0" during a run gives 2000 ms, which is below 2900, so the category and
    // list bands are hidden.
    Frame3.SetVisible(!wordOnly);
    Frame4.SetVisible(!wordOnly);
}

// A drop-down list takes no typed text, so only a choice changes it: the
// same steps as a click.
void frmGakushuGrid::cmbInterval_Change() { cmbInterval_Click(); }

void frmGakushuGrid::optPos_Click(int index) {
    lblTango.SetAlignment(index == 0 ? Alignment::Left : Alignment::Center);
}

// Index 0 gives 18 points, index 1 gives 26 and index 2 gives 48.
void frmGakushuGrid::optSize_Click(int index) { txtImi.SetFont(Font(kPGothic, kGlossPoints[index])); }

// ---- Pronunciation ----

void frmGakushuGrid::SpeechRun(const QString& text) {
    if (SpeechAvailable != 1) return;
    // An empty text makes a request for the large word: "eng " followed by its trimmed caption.
    const QString request = text.isEmpty() ? QStringLiteral("eng ") + TrimBlanks(lblTango.Caption()) : text;
    // With kOsMajorVersion fixed at 10, kSpeechProgramNew is the program chosen.
    const QString program = kOsMajorVersion >= 6 ? kSpeechProgramNew : kSpeechProgramOld;
    // A program that cannot be started drops the request: nothing is told.
    StartProcess(QDir(ProgramDirectory()).absoluteFilePath(program), {request});
}

// Every error is ignored here: the one step that can fail is the start of
// the speech program, and SpeechRun drops a failed start without a word.
void frmGakushuGrid::btnSpeech_Click(int index) {
    // No pronunciation is started while continuous display runs.
    if (AutoRunning != 0) return;
    QString request;
    if (index == 0) {
        const QString word = TrimBlanks(lblTango.Caption());
        if (word.isEmpty()) return;
        request = QStringLiteral("eng ") + word;
    } else {
        QString gloss = TrimBlanks(txtImi.Text());
        if (gloss.isEmpty()) return;
        // Each ～ in the meaning is replaced by なになに before the meaning is spoken.
        gloss.replace(QChar(u'～'), QStringLiteral("なになに"));
        request = QStringLiteral("jpn ") + gloss;
    }
    SpeechRun(request);
}

// The shown word is spoken as often as the repeat interval fits into the
// step interval: once now, the rest by Timer2, the last before the next
// step.
void frmGakushuGrid::VoiceRepeatSet() {
    if (VoiceOn != 1) {
        Timer2.SetEnabled(false);
        return;
    }
    // This is the number of whole repeat intervals in one step: 10000 ms / 2900 gives 3, so the
    // word is spoken now and at two Timer2 ticks. An interval of 2000 ms gives 0, and nothing is
    // spoken.
    VoiceCount = static_cast<int16_t>(Timer1.Interval() / kVoiceRepeatMs);
    if (VoiceCount > 0) {
        SpeechRun({});
        --VoiceCount;
        // With exactly one repeat, 2900 to 5799 ms, the word is spoken only now and Timer2 stays
        // off.
        if (VoiceCount > 0) {
            Timer2.SetEnabled(true);
            return;
        }
    }
    Timer2.SetEnabled(false);
}

void frmGakushuGrid::Timer2_Timer() {
    SpeechRun({});
    --VoiceCount;
    // The timer stops itself once the count runs out; the next VoiceRepeatSet starts it again.
    if (VoiceCount < 1) Timer2.SetEnabled(false);
}

}  // namespace tolvik
