/*
 * Drives the word trainer window headless against the shipped word table. The tests check what it
 * shows, how it steps, filters and searches, and what it writes to the per-user category and
 * settings files on unload. Each test works in a temporary directory. The fixture replaces process
 * starts with a recorder that keeps "program args" strings in starts, scripts message boxes
 * through messages, registers a factory for the trainer window and selects user 001. TearDown
 * destroys all windows and clears the global hooks, so each test starts from the same state.
 */
#include "common/TestSupport.h"
#include "platform/Process.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"
#include "wordtrainer/frmGakushuGrid.h"
#include "wordtrainer/modEnglishData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QAbstractSlider>
#include <QScrollBar>
#include <QHeaderView>
#include <QPaintEvent>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QWheelEvent>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;
using platform::forms::Form;
using tolvik::frmGakushuGrid;

namespace {

// The tests read the fields as: 0–5 the six level boxes, 6 the list filter, 7 the saved list row,
// 8 the interval item, 9 the word-size item, 10 the word position and 11 the gloss box. Here
// levels 1–5 are ticked, with row 1, interval item 5 (0.5 s) and position 2.
const QString kInitialSettings =
    R"("1","1","1","1","1","0","0","1","5","0","2","0","0","0","0","0","0","0","0","0","0")";

class TrainerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::SpeechAvailable = 1;
        platform::SetProgramDirectoryForTest("/opt/tolvik");
        platform::SetProcessRecorder([this](const QString& program, const QStringList& args) {
            // Each start is kept as one string and reported as successful, so the greeting and the
            // speech buttons never launch a program.
            starts << program + " " + args.join(" ");
            return true;
        });
        tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<frmGakushuGrid>(); });
        SelectUser("001");
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        Form::SetRunEndedHandler(nullptr);
        platform::SetProcessRecorder(nullptr);
        platform::SetProgramDirectoryForTest({});
        tolvik::SpeechAvailable = 0;
    }

    // Only the global file names change. A window that is already open keeps the user it was
    // opened for, as FilesGoToTheUserTheWindowWasOpenedFor checks.
    static void SelectUser(const QString& id) {
        tolvik::WordKbnFileName = "WordKbnData" + id + ".txt";
        tolvik::OpTangoFileName = "OpTangoData" + id + ".txt";
        tolvik::UserFilesWritable = true;
    }
    frmGakushuGrid& Trainer() { return *static_cast<frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer)); }
    frmGakushuGrid& Open() {
        Trainer().Show();
        return Trainer();
    }
    void WriteFile(const QString& name, const QString& text) { WriteBytes(name, Cp932(text)); }
    QString Word(int row) { return Trainer().grdData.TextMatrix(row, 2); }
    QString CurrentWord() { return Word(Trainer().CurRow); }
    // Returns the first ticked category button of the five, or -1 when none is ticked, as happens
    // for a digit with no category.
    int ShownOption() {
        for (int i = 0; i < 5; ++i)
            if (Trainer().optKubun(i).Value()) return i;
        return -1;
    }
    // The grid, scroll bar and category buttons all agree on the current row.
    void ExpectConsistent() {
        frmGakushuGrid& t = Trainer();
        EXPECT_EQ(t.VScroll1.Value(), t.CurRow);
        // lblWord holds a leading space before the word.
        EXPECT_EQ(t.lblWord.Caption(), " " + CurrentWord());
        EXPECT_EQ(t.ShowBusy, 0);
        EXPECT_TRUE(t.Frame2.Enabled());
        // Column 6 of a row holds the row's index into WordTable. That entry's Kubun digit must
        // match the ticked button.
        const int index = t.grdData.TextMatrix(t.CurRow, 6).toInt();
        EXPECT_EQ(ShownOption(), tolvik::WordTable[index].Kubun.toInt());
    }
    void TypeInto(platform::forms::TextBox& box, const QString& text) {
        // Each character goes to the box as one key click, through its Latin-1 code.
        for (QChar c : text) QTest::keyClick(box.Widget(), c.toLatin1());
    }

    TempWorkDir dir;
    ScriptedMessages messages;
    QStringList starts;
};

}  // namespace

TEST_F(TrainerWindowTest, FirstOpeningForANewUser) {
    // Copies the shipped help file so the help panel has text to load.
    QFile::copy(TOLVIK_SHIPPED_HELP_FILE, tolvik::kHelpFileName);
    frmGakushuGrid& t = Open();
    // WordTotal counts table entries. Rows also counts the header row 0, so 4008 listed words make
    // 4009.
    EXPECT_EQ(tolvik::WordTotal, 4010);
    EXPECT_EQ(t.grdData.Rows(), 4009);  // 4008 words: codes 41 and 43 are never listed
    EXPECT_EQ(t.CurRow, 1);
    EXPECT_EQ(t.LastRow, 4008);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.chkLevel(i).Value(), 1);
    EXPECT_EQ(t.chkLevel(6).Value(), 0);
    EXPECT_FALSE(t.chkLevel(6).Visible());
    EXPECT_TRUE(t.optDisp(0).Value());
    EXPECT_EQ(t.cmbInterval.Text(), "0.5");
    // Interval item 0.5 s sets Timer1 to 500 ms. The timer stays off until a run starts.
    EXPECT_EQ(t.Timer1.Interval(), 500);
    EXPECT_FALSE(t.Timer1.Enabled());
    EXPECT_EQ(t.cmbTango.Text(), "最大");
    EXPECT_EQ(t.lblTango.Top(), 0);
    EXPECT_EQ(t.lblTango.Height(), 1935);
    EXPECT_TRUE(t.optPos(2).Value());
    EXPECT_EQ(t.chkImi.Value(), 0);
    EXPECT_EQ(t.txtImi.Text(), " ");
    EXPECT_EQ(t.lblTango.Caption(), CurrentWord());
    EXPECT_EQ(t.lblImi.Caption(), t.grdData.TextMatrix(1, 4));
    EXPECT_EQ(ShownOption(), 3);
    EXPECT_EQ(t.EventSkip, 0);
    // Opening speaks a greeting, "hello", through the recorded program.
    EXPECT_EQ(starts, QStringList{"/opt/tolvik/Vasktor.exe eng hello"});
    // Letter buttons are 285 units apart, starting at 180: Z, index 25, sits at 180 + 285 × 25 =
    // 7305.
    EXPECT_EQ(t.btnAlphabet(25).Left(), 180 + 285 * 25);
    EXPECT_TRUE(t.help.btnHelp(0).Visible());
    EXPECT_FALSE(t.help.fraHelp.Visible());
    EXPECT_EQ(t.help.cmbHelp.ListIndex(), 0);
    EXPECT_FALSE(t.help.rtfSetumei.Text().isEmpty());
    QTest::mouseClick(t.help.btnHelp(0).Widget(), Qt::LeftButton);
    EXPECT_TRUE(t.help.fraHelp.Visible());
    // TrainerOpenFor holds the open window's category file name and is emptied on unload. The
    // start window's delete check uses it.
    EXPECT_EQ(tolvik::TrainerOpenFor, "WordKbnData001.txt");
    EXPECT_EQ(messages.Count(), 0);

    // The rows: sorted by word in UTF-16 order, numbered, each naming its entry.
    for (int r = 1; r < t.grdData.Rows(); ++r) {
        EXPECT_EQ(t.grdData.TextMatrix(r, 0), QString::number(r));
        if (r > 1) {
            // QString's operator<= compares UTF-16 code units, so capitals sort before lower case.
            EXPECT_LE(Word(r - 1), Word(r));
        }
        EXPECT_EQ(tolvik::WordTable[t.grdData.TextMatrix(r, 6).toInt()].Tango, Word(r));
    }

    t.Unload();
    // There was no file before, so each of the 4010 entries is written as one digit 3, followed by
    // CR LF.
    EXPECT_EQ(ReadBytes("WordKbnData001.txt"), QByteArray(4010, '3') + "\r\n");
    EXPECT_EQ(ReadBytes("OpTangoData001.txt"), Cp932(kInitialSettings + "\r\n"));
    EXPECT_TRUE(tolvik::TrainerOpenFor.isEmpty());
    EXPECT_TRUE(tolvik::StartWindow().IsVisible());
}

TEST_F(TrainerWindowTest, ReopeningRestoresTheListPositionAndBuildsTheWindowAfresh) {
    frmGakushuGrid& t = Open();
    // Setting the scroll bar moves the current row and puts it at the top of the grid.
    t.VScroll1.SetValue(700);
    EXPECT_EQ(t.CurRow, 700);
    EXPECT_EQ(t.grdData.TopRow(), 700);
    t.optKubun(1).SetValue(true);  // ◎ for the word on show
    const QString marked = CurrentWord();
    t.Unload();

    Open();
    EXPECT_EQ(t.CurRow, 700);
    EXPECT_EQ(CurrentWord(), marked);
    EXPECT_EQ(t.lblKubun.Caption(), "◎");
    EXPECT_EQ(ShownOption(), 1);
    // 26 letter buttons, not 51: the run-time ones went with the window.
    QWidget* band = t.Frame2.Widget();
    int letters = 0;
    for (auto* button : band->findChildren<QPushButton*>())
        letters += button->text().size() == 1 && button->text()[0].isUpper();
    EXPECT_EQ(letters, 26);
    // One greeting is sent per opening.
    EXPECT_EQ(starts.size(), 2);
}

TEST_F(TrainerWindowTest, SavedListPositionIsRestoredOnlyWithinTheList) {
    struct Case {
        int saved, expectedRow;
    };
    // 4008 is LastRow and is kept. 4009, 0 and negative rows fall outside 1..LastRow and go back
    // to row 1.
    for (const Case c : {Case{4008, 4008}, Case{4009, 1}, Case{0, 1}, Case{-3, 1}}) {
        // These 16 fields load without error. BadSettingsFilesTakeTheFailurePath shows that 15 do
        // not.
        WriteFile("OpTangoData001.txt",
                  QString(R"("1","1","1","1","1","0","0","%1","5","0","2","0","0","0","0","0")").arg(c.saved));
        Open();
        EXPECT_EQ(Trainer().CurRow, c.expectedRow) << c.saved;
        Trainer().Unload();
    }
}

TEST_F(TrainerWindowTest, CategoryFileRules) {
    struct Case {
        QString line;
        QString first7;  // categories of entries 1..7 after the load
    };
    // First case worked: entries 1–4 take 0, 1, 2 and 3, the letter a becomes 0 and the 9 is kept.
    // Entry 7 lies past the line, so it keeps the default 3.
    const Case cases[] = {
        {"0123a9", "0123093"},
        {"01,234", "0133333"},       // the comma ends the field
        {"\"4321\"", "4321333"},     // quotes are not part of it
        {QString(4100, '2'), "2222222"},  // longer: the rest is ignored
        {"", "3333333"},             // empty: as no file
    };
    for (const Case& c : cases) {
        WriteFile("WordKbnData001.txt", c.line + "\r\n");
        Open();
        QString got;
        for (int i = 1; i <= 7; ++i) got += tolvik::WordTable[i].Kubun;
        EXPECT_EQ(got, c.first7) << c.line.left(10).toStdString();
        // Entry 4010 keeps the default 3 unless the line reaches it, which only the 4100-character
        // line does.
        EXPECT_EQ(tolvik::WordTable[4010].Kubun, c.line.size() > 4010 ? "2" : "3");
        Trainer().Unload();
    }
}

TEST_F(TrainerWindowTest, ADigitOfNoCategoryShowsNoMarkAndIsKept) {
    WriteFile("WordKbnData001.txt", "7\r\n");
    frmGakushuGrid& t = Open();
    const QString word = tolvik::WordTable[1].Tango;
    t.txtFind.SetFocus();
    // Finds entry 1's word in the sorted list so it can be made the current row.
    int row = 1;
    while (Word(row) != word) ++row;
    t.VScroll1.SetValue(row);
    // Column 1 holds the mark. Digit 7 has none, so the cell is empty, not the single space of
    // category 3.
    EXPECT_EQ(t.grdData.TextMatrix(row, 1), "");
    EXPECT_EQ(ShownOption(), -1);
    EXPECT_EQ(t.lblKubun.Caption(), "");
    t.Unload();
    // The unknown digit is written back as it was. Entry 2 gets the default 3.
    EXPECT_EQ(ReadBytes("WordKbnData001.txt").left(2), "73");
}

TEST_F(TrainerWindowTest, SettingsAreApplied) {
    // Fields over several lines; numbers round half to even.
    WriteFile("OpTangoData001.txt", "\"1\",\"0\",\"1\"\r\n\"0\",\"1\",\"1\",\"3\",\"1\",\"2.5\",\"3.5\"\r\n"
                                    "\"0\",\"1\",\"0\",\"0\",\"0\",\"0\"\r\n");
    // The three lines hold 17 fields in all. 2.5 rounds to interval item 2 (200 ms) and 3.5 to
    // word-size item 4.
    frmGakushuGrid& t = Open();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(t.chkLevel(2).Value(), 0);
    EXPECT_EQ(t.chkLevel(4).Value(), 0);
    EXPECT_EQ(t.chkLevel(6).Value(), 1);
    EXPECT_TRUE(t.optDisp(3).Value());
    EXPECT_EQ(tolvik::DispFilter, 3);
    EXPECT_EQ(t.cmbInterval.ListIndex(), 2);
    EXPECT_EQ(t.Timer1.Interval(), 200);
    EXPECT_EQ(t.cmbTango.ListIndex(), 4);
    EXPECT_EQ(t.lblTango.Top(), 1200);
    EXPECT_TRUE(t.optPos(0).Value());
    EXPECT_EQ(t.chkImi.Value(), 1);
    EXPECT_EQ(t.grdData.Rows(), 1);  // nothing is ◎ yet
    EXPECT_FALSE(t.VScroll1.Visible());
    EXPECT_EQ(t.txtImi.Text(), " ");
    // LevelEnabled is indexed by level code, not by box number. These codes are off after boxes 2
    // and 4 are unticked.
    EXPECT_EQ(tolvik::LevelEnabled[22], 0);
    EXPECT_EQ(tolvik::LevelEnabled[31], 0);
    EXPECT_EQ(tolvik::LevelEnabled[32], 0);

    // With the gloss box restored ticked, a shown word shows its gloss
    // without a leading blank.
    t.optDisp(0).SetValue(true);
    EXPECT_EQ(t.txtImi.Text(), t.grdData.TextMatrix(1, 4));
    t.Unload();
    // Field 6 is written as 0 because optDisp(0) was chosen last. Fields 8 and 9 hold the rounded
    // items 2 and 4.
    EXPECT_EQ(ReadBytes("OpTangoData001.txt"),
              Cp932(R"("1","0","1","0","1","1","0","1","2","4","0","1","0","0","0","0","0","0","0","0","0")"
                    "\r\n"));
}

TEST_F(TrainerWindowTest, BadSettingsFilesTakeTheFailurePath) {
    // A valid file of 16 fields. Each case spoils one field, or drops the last one.
    const QString good[] = {"1", "1", "1", "1", "1", "0", "0", "1", "5", "0", "2", "0", "0", "0", "0", "0"};
    struct Case {
        int field;
        QString value;
    };
    // Each case puts one value into one field. Field -1 removes the last field instead, leaving
    // 15.
    const Case cases[] = {{10, "1"}, {6, "8"}, {0, "3"}, {8, "20"}, {9, "-2"}, {7, "40000"}, {11, "5"}, {-1, ""}};
    for (const Case& c : cases) {
        QStringList fields;
        for (int k = 0; k < 16; ++k) fields << "\"" + (k == c.field ? c.value : good[k]) + "\"";
        if (c.field < 0) fields.removeLast();  // 15 fields
        WriteFile("OpTangoData001.txt", fields.join(",") + "\r\n");
        starts.clear();
        frmGakushuGrid& t = Open();
        ASSERT_EQ(messages.Count(), 1) << c.field;
        EXPECT_EQ(messages.Shown()[0].text, "エラーが発生しました。終了してください。");
        EXPECT_EQ(messages.Shown()[0].title, "トルヴィク");
        messages.Forget();
        // The failure path deletes the settings file, so the unload below writes a fresh one.
        EXPECT_FALSE(QFile::exists("OpTangoData001.txt"));
        EXPECT_TRUE(starts.isEmpty()) << "no greeting after a failed load";
        EXPECT_EQ(t.help.cmbHelp.ListCount(), 0);
        EXPECT_TRUE(t.IsVisible());
        if (c.field == 0 || c.field == 11) {
            EXPECT_EQ(t.EventSkip, 1);  // set for the step that failed
        }
        t.Unload();
        EXPECT_TRUE(QFile::exists("OpTangoData001.txt"));  // a fresh one
    }
}

TEST_F(TrainerWindowTest, FilesGoToTheUserTheWindowWasOpenedFor) {
    Open();
    SelectUser("002");  // chosen in the start window meanwhile
    Trainer().Unload();
    EXPECT_TRUE(QFile::exists("WordKbnData001.txt"));
    EXPECT_TRUE(QFile::exists("OpTangoData001.txt"));
    EXPECT_FALSE(QFile::exists("WordKbnData002.txt"));
    EXPECT_FALSE(QFile::exists("OpTangoData002.txt"));
}

// A user the roster file does not list: the window says at once that
// nothing will be saved, then neither deletes the bad settings file nor
// writes either file, also when the start window's choice changes
// meanwhile.
TEST_F(TrainerWindowTest, AUserNotListedIsToldAndNothingOfTheirsIsWritten) {
    // Only seven fields, so the load also fails. The failure must still leave this file untouched.
    const QByteArray badSettings = Cp932(R"("1","1","1","1","1","0","9")" "\r\n");
    WriteBytes("OpTangoData001.txt", badSettings);
    tolvik::UserFilesWritable = false;
    frmGakushuGrid& t = Open();
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Shown()[0].text, "この使用者は使用者の一覧（UserNameData.txt）に保存されていません。"
                                        "このまま学習しても、学習区分と設定は保存されません。");
    EXPECT_EQ(messages.Shown()[0].title, "トルヴィク");
    EXPECT_EQ(messages.Shown()[1].text, "エラーが発生しました。終了してください。");
    messages.Forget();
    // Restored before Unload, so the window must act on what it was told when it opened, not on
    // the current flag.
    tolvik::UserFilesWritable = true;
    t.Unload();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(ReadBytes("OpTangoData001.txt"), badSettings);
    EXPECT_FALSE(QFile::exists("WordKbnData001.txt"));
}

TEST_F(TrainerWindowTest, AFailedWriteIsToldAndTheCloseGoesOn) {
    QDir().mkdir("WordKbnData001.txt");  // nothing can be written there, and nothing was saved before
    Open();
    Trainer().Unload();
    // Only the category file fails. The settings file is still written and the start window comes
    // back.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "学習区分のファイル（WordKbnData001.txt）を保存できませんでした。");
    EXPECT_TRUE(QFileInfo("WordKbnData001.txt").isDir());
    EXPECT_TRUE(QFile::exists("OpTangoData001.txt"));
    EXPECT_TRUE(tolvik::StartWindow().IsVisible());
}

TEST_F(TrainerWindowTest, MarkingAWordChangesItsMarkLabelAndRecord) {
    frmGakushuGrid& t = Open();
    t.optDisp(5).SetValue(true);  // only words without a category
    // Row 2 is current after one step, and the mark goes to its entry.
    t.btnNext_Click();
    const int index = t.grdData.TextMatrix(2, 6).toInt();
    QTest::mouseClick(t.optKubun(1).Widget(), Qt::LeftButton);
    EXPECT_EQ(t.grdData.TextMatrix(2, 1), "◎");
    EXPECT_EQ(t.lblKubun.Caption(), "◎");
    EXPECT_EQ(tolvik::WordTable[index].Kubun, "1");
    EXPECT_EQ(t.grdData.TextMatrix(2, 6).toInt(), index);  // stays listed until the next rebuild
    t.optKubun(3).SetValue(true);
    // Category 3 shows as a single space in the grid.
    EXPECT_EQ(t.grdData.TextMatrix(2, 1), " ");
    EXPECT_EQ(tolvik::WordTable[index].Kubun, "3");
    t.optKubun(2).SetValue(true);
    t.optDisp(4).SetValue(true);  // ☆ only: that one word
    EXPECT_EQ(t.grdData.Rows(), 2);
    EXPECT_EQ(t.grdData.TextMatrix(1, 6).toInt(), index);
    t.optDisp(6).SetValue(true);  // △ only: none
    EXPECT_EQ(t.grdData.Rows(), 1);
    EXPECT_FALSE(t.VScroll1.Visible());
    EXPECT_EQ(t.lblWord.Caption(), " ");
    EXPECT_EQ(t.txtImi.Text(), " ");
    t.optKubun(0).SetValue(true);  // nothing to mark on an empty list
    EXPECT_EQ(tolvik::WordTable[index].Kubun, "2");
}

TEST_F(TrainerWindowTest, SteppingWrapsAtBothEnds) {
    frmGakushuGrid& t = Open();
    // From row 1, stepping back wraps to LastRow and records direction -1. The next step wraps
    // from LastRow to row 1.
    t.btnBefore_Click();
    EXPECT_EQ(t.CurRow, 4008);
    EXPECT_EQ(t.StepDirection, -1);
    ExpectConsistent();
    t.btnNext_Click();
    EXPECT_EQ(t.CurRow, 1);
    EXPECT_EQ(t.StepDirection, 1);
    ExpectConsistent();
    QTest::mouseClick(t.btnNext.Widget(), Qt::LeftButton);
    EXPECT_EQ(t.CurRow, 2);
    EXPECT_EQ(t.grdData.TopRow(), 2);
    ExpectConsistent();

    // A list of one word: both buttons show row 1 again.
    t.txtTango.SetText("zookeeper");
    // The word search leaves a single word, so both steps land on row 1 again.
    t.btnTango_Click();
    EXPECT_EQ(t.grdData.Rows(), 2);
    t.btnNext_Click();
    t.btnBefore_Click();
    EXPECT_EQ(t.CurRow, 1);
    EXPECT_EQ(t.lblTango.Caption(), "zookeeper");
}

TEST_F(TrainerWindowTest, KeysOnTheNextButtonAreDiscarded) {
    frmGakushuGrid& t = Open();
    t.btnNext.SetFocus();
    QTest::keyClick(t.btnNext.Widget(), Qt::Key_Space);  // would press a plain button
    EXPECT_EQ(t.CurRow, 1);
    QTest::mouseClick(t.btnNext.Widget(), Qt::LeftButton);
    EXPECT_EQ(t.CurRow, 2);
}

TEST_F(TrainerWindowTest, ViewOptionsFollowTheirBoxes) {
    frmGakushuGrid& t = Open();
    const QString word = CurrentWord(), gloss = t.grdData.TextMatrix(1, 4);
    t.chkTango.SetValue(0);
    EXPECT_EQ(t.lblTango.Caption(), " ");
    EXPECT_EQ(t.lblKubun.Caption(), " ");  // the mark stays until the next word
    t.btnNext_Click();
    EXPECT_EQ(t.lblKubun.Caption(), " ");
    EXPECT_EQ(t.lblWord.Caption(), " " + CurrentWord());
    t.chkTango.SetValue(1);
    // Turned back on in the middle of a word, the label gains a leading space. A word shown by a
    // step has none.
    EXPECT_EQ(t.lblTango.Caption(), " " + CurrentWord());
    t.btnBefore_Click();
    EXPECT_EQ(t.lblTango.Caption(), word);

    QTest::mouseClick(t.chkImi.Widget(), Qt::LeftButton);
    // A click on the gloss box shows the current gloss with a leading space. The next word's gloss
    // has none.
    EXPECT_EQ(t.txtImi.Text(), " " + gloss);
    t.btnNext_Click();
    EXPECT_EQ(t.txtImi.Text(), t.grdData.TextMatrix(2, 4));

    t.cmbTango.SetListIndex(4);
    EXPECT_EQ(t.lblTango.Top(), 1200);
    // 28 pt at 96 dpi is 28 × 96 / 72 ≈ 37 px. The 48 pt below is 64 px.
    EXPECT_EQ(t.lblTango.Font().pixelSize(), 37);  // 28 pt
    t.optSize(2).SetValue(true);
    EXPECT_EQ(t.txtImi.Font().pixelSize(), 64);  // 48 pt
    QTest::mouseClick(t.chkVoice.Widget(), Qt::LeftButton);
    EXPECT_EQ(t.VoiceOn, 0);
}

TEST_F(TrainerWindowTest, LevelBoxesChooseTheListedLevels) {
    frmGakushuGrid& t = Open();
    QTest::mouseClick(t.chkLevel(4).Widget(), Qt::LeftButton);
    // Unticking level 4 removes 585 + 480 words.
    EXPECT_EQ(t.grdData.Rows(), 4009 - 585 - 480);
    for (int i : {1, 2, 3, 5}) t.chkLevel(i).SetValue(0);
    EXPECT_EQ(t.grdData.Rows(), 1);
    EXPECT_FALSE(t.VScroll1.Visible());
    EXPECT_EQ(t.CurRow, 1);  // kept from before
    t.chkTango.SetValue(0);
    t.chkTango.SetValue(1);
    EXPECT_EQ(t.lblTango.Caption(), " ");
    t.btnNext_Click();  // nothing to step through
    t.chkLevel(1).SetValue(1);
    // Level 1 on its own lists 545 words, plus the header row.
    EXPECT_EQ(t.grdData.Rows(), 546);
}

TEST_F(TrainerWindowTest, SearchBoxJumpsAsTheUserTypes) {
    frmGakushuGrid& t = Open();
    t.txtFind.SetFocus();
    struct Step {
        QString typed;
        QString word;
    };
    QTest::keyClick(t.txtFind.Widget(), 'b');
    // The first letter jumps to the first word from "b" on. Each further letter narrows the jump.
    EXPECT_EQ(CurrentWord(), "baby");
    TypeInto(t.txtFind, "al");
    EXPECT_EQ(CurrentWord(), "balance");
    EXPECT_EQ(t.grdData.TopRow(), t.CurRow);
    ExpectConsistent();
    t.txtFind.SetText("bax");
    // There is no "bax", so the jump lands on the next word in order. Past "bz" it reaches the
    // first c word, and past every word it stays on LastRow.
    EXPECT_EQ(CurrentWord(), "bay");
    t.txtFind.SetText("bz");
    EXPECT_TRUE(CurrentWord().startsWith(u'c'));
    t.txtFind.SetText("zz");
    EXPECT_EQ(t.CurRow, t.LastRow);
    // Upper case is below every lower-case letter: B stops at the first
    // word from B on in code order, a capitalised one here.
    t.txtFind.SetText("B");
    EXPECT_EQ(CurrentWord(), "Chinese");
    const int before = t.CurRow;
    t.txtFind.SetText("");
    // Emptying the box leaves the current row where it was.
    EXPECT_EQ(t.CurRow, before);

    // Only letters and Backspace reach the box.
    t.txtFind.SetText("a");
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Space, Qt::Key_Minus}) QTest::keyClick(t.txtFind.Widget(), key);
    EXPECT_EQ(t.txtFind.Text(), "a");
    QTest::keyClick(t.txtFind.Widget(), Qt::Key_Backspace);
    EXPECT_EQ(t.txtFind.Text(), "");
    t.txtTango.SetFocus();
    TypeInto(t.txtTango, "a1 b");
    // The word box also drops the digit and the space.
    EXPECT_EQ(t.txtTango.Text(), "ab");
}

TEST_F(TrainerWindowTest, LetterButtonsJumpAndEmptyTheSearchBox) {
    frmGakushuGrid& t = Open();
    t.txtFind.SetText("qu");
    QTest::mouseClick(t.btnAlphabet(25).Widget(), Qt::LeftButton);  // Z
    // A letter button jumps to the first word from that letter, empties the search box and gives
    // it the focus.
    EXPECT_EQ(CurrentWord(), "zebra");
    EXPECT_EQ(t.txtFind.Text(), "");
    EXPECT_EQ(t.CurRow, t.VScroll1.Value());
    EXPECT_EQ(t.EventSkip, 0);
    EXPECT_EQ(t.Window()->focusWidget(), t.txtFind.Widget());
    t.btnAlphabet_Click(23);  // X: no word begins with x
    // No word starts with x, so the jump lands on the first y word.
    EXPECT_TRUE(CurrentWord().startsWith(u'y'));
}

TEST_F(TrainerWindowTest, FiltersHoldForOneRebuild) {
    frmGakushuGrid& t = Open();
    t.txtTango.SetText("ball");
    t.btnTango_Click();
    QStringList words;
    for (int r = 1; r < t.grdData.Rows(); ++r) words << Word(r);
    // The word search lists every word that contains the text, not only words that start with it.
    EXPECT_EQ(words, QStringList({"ball", "ballet", "balloon", "baseball", "basketball", "football", "volleyball"}));
    EXPECT_EQ(tolvik::FindMode, 0);

    t.txtJpn.SetText("1２");  // typed digits become full-width
    t.btnImi_Click();
    words.clear();
    for (int r = 1; r < t.grdData.Rows(); ++r) words << Word(r);
    EXPECT_EQ(words, QStringList({"December", "dozen", "noon", "twelfth", "twelve"}));
    // The box itself keeps what was typed.
    EXPECT_EQ(t.txtJpn.Text(), "1２");

    t.txtTango.SetText("Ball");  // case counts
    t.btnTango_Click();
    EXPECT_EQ(t.grdData.Rows(), 1);

    t.optDisp(0).SetValue(true);  // already chosen: nothing happens
    t.optDisp(1).SetValue(true);
    t.optDisp(0).SetValue(true);  // rebuilds without the search
    EXPECT_EQ(t.grdData.Rows(), 4009);

    t.txtTango.SetText("ball");
    t.btnTango_Click();
    t.txtFind.SetText("x");
    t.btnClear_Click();
    // Clear rebuilds the full list and empties only the search box. The word filter's text stays
    // in its box, and the grid goes back to its top.
    EXPECT_EQ(t.grdData.Rows(), 4009);
    EXPECT_EQ(t.txtFind.Text(), "");
    EXPECT_EQ(t.txtTango.Text(), "ball");
    EXPECT_EQ(t.grdData.TopRow(), 1);
    EXPECT_EQ(t.EventSkip, 0);
}

TEST_F(TrainerWindowTest, ScrollingTheGridSnapsBackToTheCurrentWord) {
    frmGakushuGrid& t = Open();
    t.btnNext_Click();
    auto* view = static_cast<QTableView*>(t.grdData.Widget());
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The wait lets the queued snap-back run, which returns the grid to the current word.
    QTest::qWait(20);
    EXPECT_EQ(t.grdData.TopRow(), 2);
    EXPECT_EQ(t.CurRow, 2);
}

TEST_F(TrainerWindowTest, TheGridsScrollEventIsTheUsersOnly) {
    frmGakushuGrid& t = Open();
    int scrolls = 0;
    // Counts the grid's scroll event. Moves made by the program must not raise it, but the bar
    // action triggered below must.
    t.grdData.OnScroll([&] { ++scrolls; });
    t.btnNext_Click();
    t.txtFind.SetText("m");
    t.btnAlphabet_Click(2);
    QTest::qWait(10);
    EXPECT_EQ(scrolls, 0);
    static_cast<QTableView*>(t.grdData.Widget())->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QTest::qWait(10);
    EXPECT_EQ(scrolls, 1);
}

TEST_F(TrainerWindowTest, GridHeadersKeepTheirAlignmentThroughRebuilds) {
    frmGakushuGrid& t = Open();
    t.optDisp(7).SetValue(true);
    auto* model = t.grdData.Model();
    for (int c : {0, 2, 4})
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter)) << c;
    EXPECT_EQ(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model->data(model->index(0, 4), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(TrainerWindowTest, ShortIntervalsDuringARunLeaveOnlyTheWordInView) {
    frmGakushuGrid& t = Open();
    // Sets the running flag directly, without starting a run, so only the interval's effect on the
    // frames is tested. From 2.0 s down, both frames hide.
    t.AutoRunning = 1;
    t.cmbInterval.SetListIndex(13);  // 4.0 s
    EXPECT_TRUE(t.Frame3.Visible());
    t.cmbInterval.SetListIndex(12);  // 3.0 s
    EXPECT_TRUE(t.Frame4.Visible());
    t.cmbInterval.SetListIndex(11);  // 2.0 s
    EXPECT_FALSE(t.Frame3.Visible());
    EXPECT_FALSE(t.Frame4.Visible());
    t.AutoRunning = 0;
    t.cmbInterval.SetListIndex(0);
    EXPECT_TRUE(t.Frame3.Visible());
    EXPECT_TRUE(t.Frame4.Visible());
}

TEST_F(TrainerWindowTest, AClickQueuedDuringTheDisplayIsHandledInsideIt) {
    frmGakushuGrid& t = Open();
    // A click on a level box in the selection band is refused meanwhile.
    QWidget* level = t.chkLevel(1).Widget();
    const QPointF centre(level->rect().center());
    // Posted rather than sent, so these wait in the queue until btnNext_Click processes events
    // during its display.
    QCoreApplication::postEvent(level, new QMouseEvent(QEvent::MouseButtonPress, centre, level->mapToGlobal(centre),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(level, new QMouseEvent(QEvent::MouseButtonRelease, centre, level->mapToGlobal(centre),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // A click on "next" waits in the queue when the display starts.
    QWidget* next = t.btnNext.Widget();
    const QPointF at(next->rect().center());
    QCoreApplication::postEvent(next, new QMouseEvent(QEvent::MouseButtonPress, at, next->mapToGlobal(at),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(next, new QMouseEvent(QEvent::MouseButtonRelease, at, next->mapToGlobal(at),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    t.btnNext_Click();
    EXPECT_EQ(t.chkLevel(1).Value(), 1);
    EXPECT_TRUE(level->isEnabled());  // blocked, not greyed
    // The call steps from row 1 to 2. The queued click is handled inside that display and steps
    // once more, to 3. The queued level click changes nothing.
    EXPECT_EQ(t.CurRow, 3);
    EXPECT_EQ(t.grdData.TopRow(), 3);
    EXPECT_EQ(t.lblTango.Caption(), Word(3));
    ExpectConsistent();
}

TEST_F(TrainerWindowTest, ClosingWhileAWordIsShownWritesOnceAndStopsTheStep) {
    frmGakushuGrid& t = Open();
    // Posted, so the close arrives while btnNext_Click shows a word. The file must hold all
    // defaults, and ShowBusy must be back to 0.
    QCoreApplication::postEvent(t.Window(), new QCloseEvent);
    t.btnNext_Click();
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_EQ(ReadBytes("WordKbnData001.txt"), QByteArray(4010, '3') + "\r\n");
    EXPECT_EQ(t.ShowBusy, 0);
}

TEST_F(TrainerWindowTest, TheStartWindowWillNotRemoveTheTrainersUser) {
    // The roster lists users 001 and 002 and ends with a DataEnd line. grdName counts a header row
    // as well.
    WriteFile("UserNameData.txt", "\"001\",\"a\"\r\n\"002\",\"b\"\r\n\"DataEnd\",\"DataEnd\"\r\n");
    tolvik::frmStart& start = tolvik::StartWindow();
    start.Show();
    start.Command4_Click();  // the trainer opens for user 001
    EXPECT_FALSE(start.IsVisible());
    start.Show();
    start.btnDelete_Click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "この名前のケルミナが開いています。ケルミナを閉じてから削除してください。");
    EXPECT_EQ(start.grdName.Rows(), 3);
    Trainer().Unload();
    // The Yes answers the confirmation that the second delete asks for. The user's category file
    // goes too.
    messages.Answer(platform::MsgBoxResult::Yes);
    start.btnDelete_Click();
    EXPECT_EQ(start.grdName.Rows(), 2);
    EXPECT_FALSE(QFile::exists("WordKbnData001.txt"));
}

TEST_F(TrainerWindowTest, BrokenWordDataIsToldAndNothingIsCategorised) {
    WriteFile("WordKbnData001.txt", "0123\r\n");
    tolvik::SetWordDataLoaderForTest([] {
        // Loads two English words and a single Japanese gloss. The window must report this data as
        // broken.
        for (const char* word : {"one", "two"}) {
            int16_t level = 21;
            QString text = word;
            tolvik::EnglishWordAdd(level, text);
        }
        QString gloss = "１";
        tolvik::JapaneseMeaningAdd(gloss);
    });
    frmGakushuGrid& t = Open();
    // Reset right after Open so that later loads use the shipped table.
    tolvik::SetWordDataLoaderForTest(nullptr);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "単語と意味のデータが正しくありません！！\r\nケルミナのインストールをやり直してください。");
    messages.Forget();
    EXPECT_EQ(tolvik::WordTotal, 0);
    EXPECT_EQ(t.grdData.Rows(), 1);
    EXPECT_FALSE(t.VScroll1.Visible());
    t.Unload();
    EXPECT_EQ(ReadBytes("WordKbnData001.txt"), "0123\r\n");  // the user's categories survive
    EXPECT_TRUE(QFile::exists("OpTangoData001.txt"));
}

namespace {

QTableView* GridView(frmGakushuGrid& t) { return static_cast<QTableView*>(t.grdData.Widget()); }

void Wheel(QWidget* widget, int notches) {
    const QPointF at(widget->rect().center());
    // 120 units make one notch and a negative y delta scrolls down, so 3 notches is -360.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The middle of a part of the grid's vertical scroll bar.
QPoint ScrollBarPoint(QScrollBar* bar, QStyle::SubControl part) {
    // Fills in the style option the bar paints with, so subControlRect gives the same geometry as
    // on screen.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

}  // namespace

// However the user scrolls the grid itself, the current word comes back to
// its top row, so the close saves the word that was on show.
TEST_F(TrainerWindowTest, EveryUserScrollOfTheGridSnapsBack) {
    frmGakushuGrid& t = Open();
    t.btnNext_Click();
    QTableView* view = GridView(t);
    QScrollBar* bar = view->verticalScrollBar();
    struct Case {
        const char* how;
        std::function<void()> scroll;
    };
    // Each way a user can move the grid; every case must end back on row 2.
    const Case cases[] = {
        {"PageDown", [&] { QTest::keyClick(view, Qt::Key_PageDown); }},
        {"Ctrl+End", [&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }},
        {"arrow keys", [&] { for (int i = 0; i < 40; ++i) QTest::keyClick(view, Qt::Key_Down); }},
        {"wheel", [&] { Wheel(view->viewport(), 3); }},
        {"scroll bar trough",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPoint(bar, QStyle::SC_ScrollBarAddPage)); }},
        {"scroll bar arrow",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPoint(bar, QStyle::SC_ScrollBarAddLine)); }},
        {"thumb drag", [&] {
             const QPoint thumb = ScrollBarPoint(bar, QStyle::SC_ScrollBarSlider);
             QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
             QTest::mouseMove(bar, thumb + QPoint(0, 60));
             QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 60));
         }},
        {"drag past the bottom edge", [&] {
             QWidget* cells = view->viewport();
             const QPoint from = view->visualRect(t.grdData.Model()->index(1, 2)).center();
             const QPoint below(from.x(), cells->height() + 5);
             QTest::mousePress(cells, Qt::LeftButton, {}, from);
             QTest::mouseMove(cells, QPoint(from.x(), cells->height() - 2));
             QTest::mouseMove(cells, below);
             // Holding the mouse below the viewport lets the view's auto-scroll run during the
             // wait.
             QTest::qWait(300);
             QTest::mouseRelease(cells, Qt::LeftButton, {}, below);
         }},
    };
    int moves = 0;
    // Counts the bar's value changes: at least two means it moved away and the snap-back returned
    // it.
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [&] { ++moves; });
    for (const Case& c : cases) {
        // The user clicks the word on show, then scrolls.
        const QPoint shown = view->visualRect(t.grdData.Model()->index(1, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, shown);
        moves = 0;
        c.scroll();
        QTest::qWait(20);
        EXPECT_GE(moves, 2) << c.how << ": scrolled away and back";
        EXPECT_EQ(t.grdData.TopRow(), 2) << c.how;
        EXPECT_EQ(t.CurRow, 2) << c.how;
        ExpectConsistent();
    }
    QTest::keyClick(view, Qt::Key_PageDown);  // and the window is closed at once
    t.Unload();
    const QByteArray saved = ReadBytes("OpTangoData001.txt");
    // Field 7 holds the saved list row. It must be 2 even though PageDown came just before Unload.
    EXPECT_EQ(saved.split(',').value(7), "\"2\"") << saved.toStdString();
}

// The word grid's rows and header fit its own font, ＭＳ ゴシック 12 pt bold.
TEST_F(TrainerWindowTest, GridRowsAndHeaderFitTheGridsFont) {
    frmGakushuGrid& t = Open();
    const QFont font = t.grdData.View()->font();
    // 16 px is 12 pt at 96 dpi: 12 × 96 / 72.
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
    ExpectGridFitsItsFont(t.grdData);
}

// The window opens with the focus on a control the user can see and use.
TEST_F(TrainerWindowTest, OpensWithTheFocusOnAControlInView) {
    frmGakushuGrid& t = Open();
    QWidget* focus = t.Window()->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus, t.chkKanren.Widget());
    EXPECT_TRUE(focus->isEnabled());
    // Intersects the focus widget's rectangle with each ancestor's, in window coordinates. An
    // empty result means the widget is clipped out of view.
    QRect seen(focus->mapTo(t.Window(), QPoint(0, 0)), focus->size());
    for (QWidget* w = focus->parentWidget(); w != t.Window(); w = w->parentWidget())
        seen &= QRect(w->mapTo(t.Window(), QPoint(0, 0)), w->size());
    EXPECT_FALSE(seen.isEmpty()) << focus->metaObject()->className();
    // Space on the focused control must not tick chkKanren.
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_EQ(t.chkKanren.Value(), 0);
}

// Coloured buttons show their colour as a flat face.
TEST_F(TrainerWindowTest, ColouredButtonsShowTheirOwnColour) {
    frmGakushuGrid& t = Open();
    t.help.btnHelp_Click(0);
    struct Case {
        platform::forms::CommandButton* button;
        QColor colour;
    };
    for (const Case& c : {Case{&t.btnAuto(0), QColor(0, 255, 255)}, Case{&t.help.btnHelp(1), QColor(255, 255, 192)}}) {
        const QImage face = c.button->Widget()->grab().toImage();
        const int w = face.width(), h = face.height();
        // Points are taken 4–5 pixels in from the edges, so the edge pixels are not sampled.
        for (QPoint at : {QPoint(4, h / 2), QPoint(w - 5, 4), QPoint(w - 5, h - 5)})
            EXPECT_EQ(face.pixelColor(at).name(), c.colour.name())
                << c.button->Caption().toStdString() << " at " << at.x() << "," << at.y();
    }
}

// A rebuild hides the grid while it fills it; no paint of the window shows
// the list band without it.
TEST_F(TrainerWindowTest, ARebuildPaintsNoFrameWithoutTheList) {
    frmGakushuGrid& t = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.Window()));
    QTest::qWait(20);
    QWidget* grid = t.grdData.Widget();
    const QRect gridArea(grid->mapTo(t.Window(), QPoint(0, 0)), grid->size());
    class PaintWatch : public QObject {
    public:
        PaintWatch(QWidget* window, QWidget* grid, QRect area) : window_(window), grid_(grid), area_(area) {}
        int bare = 0, elsewhere = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Counts only while the grid is hidden, and only paints of widgets in the trainer
            // window.
            if (event->type() != QEvent::Paint || !watched->isWidgetType() || !grid_->isHidden()) return false;
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() != window_) return false;
            const QRect painted =
                static_cast<QPaintEvent*>(event)->rect().translated(widget->mapTo(window_, QPoint(0, 0)));
            (painted.intersects(area_) ? bare : elsewhere) += 1;
            return false;
        }

    private:
        QWidget* window_;
        QWidget* grid_;
        QRect area_;
    } watch(t.Window(), grid, gridArea);
    // Installed on the application, so every widget's paint event passes through the filter.
    qApp->installEventFilter(&watch);
    // Both the filter change and the level change rebuild the list.
    QTest::mouseClick(t.optDisp(7).Widget(), Qt::LeftButton);
    t.chkLevel(5).SetValue(0);
    QTest::qWait(50);
    qApp->removeEventFilter(&watch);
    // At least one paint elsewhere shows the watch saw the hidden phase, which gives bare == 0 its
    // meaning.
    EXPECT_GT(watch.elsewhere, 0) << "the word display paints while the list is hidden";
    EXPECT_EQ(watch.bare, 0);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(t.grdData.TopRow(), 1);
}
