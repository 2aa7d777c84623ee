/*
 * Drives the kanji window through the window registry as a user would: function and digit keys go
 * to the focused widget, and the timer is fired by hand through Tick, so no test waits on real
 * time. Each test gets its own working folder and scripted message boxes, a freshly registered
 * window factory and a run-ended handler that does nothing. TearDown destroys the windows and sets
 * the handler back to none, as the test main leaves it. The shown kanji is read from lblMoji(0)
 * and the count from lblCnt(0).
 */
#include "common/TestSupport.h"
#include "exercises/frmSokudokuKanji.h"
#include "platform/Fonts.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;
using platform::forms::Form;
using tolvik::frmSokudokuKanji;

namespace {

class KanjiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::RegisterWindow(tolvik::WindowId::Kanji, [] { return std::make_unique<frmSokudokuKanji>(); });
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        Form::SetRunEndedHandler(nullptr);
    }

    // TrainingType is set before Show because the window reads it on loading, as
    // LoadedTrainingType shows in the first test.
    frmSokudokuKanji& Open() {
        tolvik::TrainingType = 10;
        Window().Show();
        return Window();
    }
    // The tests rely on every call giving the same window, including after it was closed and
    // opened again.
    frmSokudokuKanji& Window() { return *static_cast<frmSokudokuKanji*>(tolvik::Window(tolvik::WindowId::Kanji)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = Window().Window()->focusWidget();
        // Keys go to the focused control, or to the top-level widget when nothing has focus, so
        // they take the route a typed key would.
        QTest::keyClick(focus ? focus : Window().Window(), key, modifiers);
    }
    QString Shown() { return Window().lblMoji(0).Caption(); }
    QString Counter() { return Window().lblCnt(0).Caption(); }
    // FireNow fails when the timer is off, so ticking a stopped display is itself an error.
    void Tick() { ASSERT_TRUE(Window().Timer1.FireNow()); }

    // dir is built before messages and destroyed after it, and both outlive TearDown, so boxes
    // shown while the windows are destroyed still get a responder.
    TempWorkDir dir;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(KanjiWindowTest, OpensWithItsDefaults) {
    frmSokudokuKanji& w = Open();
    EXPECT_EQ(w.LoadedTrainingType, 10);
    EXPECT_EQ(w.cmbTraining.ListCount(), 13);
    EXPECT_EQ(w.cmbTraining.Text(), "小学１年漢字");
    EXPECT_EQ(w.KanjiSetNo, 1);
    EXPECT_EQ(w.lblCnt(1).Caption(), "80");
    EXPECT_EQ(Counter(), " ");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(w.lblMoji(0).Left(), 335.5);
    EXPECT_EQ(w.lblMoji(0).Top(), 135.5);
    EXPECT_EQ(w.lblMoji(0).Width(), 338);
    EXPECT_EQ(w.lblMoji(0).Widget()->geometry().size(), QSize(338, 338));
    EXPECT_EQ(w.lblMoji(0).Font().family(), platform::kPMincho);
    EXPECT_EQ(w.lblMoji(0).Font().pixelSize(), 320);  // 240 pt
    EXPECT_EQ(w.cmbInterval.Text(), "0.5秒");
    EXPECT_EQ(w.Timer1.Interval(), 500);
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_EQ(w.KanjiRunning, 0);
    EXPECT_EQ(w.btnStart.Caption(), "開始 F1");
    EXPECT_EQ(w.Window()->focusWidget(), w.btnStart.Widget());
    EXPECT_FALSE(w.help.btnHelp(0).Visible());
    EXPECT_EQ(w.help.fraHelp.Left(), 204);
    EXPECT_FALSE(w.cmbMojiSuu.Visible());
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(KanjiWindowTest, SteppingByHandStopsAtBothEnds) {
    frmSokudokuKanji& w = Open();
    Key(Qt::Key_F3);  // back from before the first kanji: nothing
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Counter(), "");
    Key(Qt::Key_F2);
    EXPECT_EQ(Shown(), "一");
    EXPECT_EQ(Counter(), "1");
    // The first F2 showed kanji 1, so 79 more reach kanji 80, the last of set 1.
    for (int i = 2; i <= 80; ++i) Key(Qt::Key_F2);
    EXPECT_EQ(Shown(), "六");
    EXPECT_EQ(Counter(), "80");
    // The first F2 moves from 80 to 81; the second shows that 81 is a stop, since KanjiPos stays
    // there.
    Key(Qt::Key_F2);  // past the last: empty, the label centred across the area
    Key(Qt::Key_F2);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Counter(), "");
    EXPECT_EQ(w.KanjiPos, 81);
    EXPECT_EQ(w.lblMoji(0).Left(), 337.5);
    Key(Qt::Key_F3);
    EXPECT_EQ(Shown(), "六");
    EXPECT_EQ(Counter(), "80");
    // Changing the size moves and widens the label but keeps the shown kanji.
    w.optSize(2).SetValue(true);
    EXPECT_EQ(w.lblMoji(0).Left(), 251);
    EXPECT_EQ(w.lblMoji(0).Width(), 507);
    EXPECT_EQ(Shown(), "六");
    w.optFont(1).SetValue(true);
    EXPECT_FALSE(w.optFont(0).Value());
    EXPECT_TRUE(w.optSize(2).Value());  // another frame, another group
    EXPECT_EQ(w.lblMoji(0).Font().family(), platform::kPGothic);
    EXPECT_EQ(w.lblMoji(0).Font().pixelSize(), 480);  // 360 pt
}

TEST_F(KanjiWindowTest, AutomaticDisplayCyclesThroughTheSet) {
    frmSokudokuKanji& w = Open();
    Key(Qt::Key_F1);
    EXPECT_EQ(w.btnStart.Caption(), "停止 F1");
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(Shown(), "");  // no step at the start
    // ASSERT inside the loop stops at the first wrong count instead of reporting up to 80
    // failures.
    for (int i = 1; i <= 80; ++i) {
        Tick();
        ASSERT_EQ(Counter(), QString::number(i));
    }
    EXPECT_EQ(Shown(), "六");
    EXPECT_EQ(w.KanjiPos, 0);  // the last kanji is on show: back before the first
    Tick();
    EXPECT_EQ(Shown(), "一");

    for (int i = 2; i <= 80; ++i) Tick();
    // Kanji 1 plus 79 ticks lands on kanji 80 again. Because the position has already wrapped to
    // 0, F3 then moves before the first kanji and shows nothing, not kanji 79.
    Key(Qt::Key_F1);  // stopped on the last kanji
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_FALSE(w.Timer1.FireNow());
    Key(Qt::Key_F3);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Counter(), "");
}

TEST_F(KanjiWindowTest, StartingPastTheLastKanjiShowsTheFirstOnTheSecondTick) {
    frmSokudokuKanji& w = Open();
    // Position 80 plus one manual step gives 81, past the end, so the first tick leaves the label
    // empty and only the second wraps round to kanji 1.
    w.KanjiPos = 80;
    w.btnMoji_Click(0);
    EXPECT_EQ(w.KanjiPos, 81);
    w.btnStart_Click();
    Tick();
    EXPECT_EQ(Shown(), "");
    Tick();
    EXPECT_EQ(Shown(), "一");
}

TEST_F(KanjiWindowTest, ChoosingWhileRunningKeepsItRunning) {
    frmSokudokuKanji& w = Open();
    w.btnStart_Click();
    Tick();
    Tick();
    EXPECT_EQ(Shown(), "右");
    // List index 6 is the seventh set, 471 kanji starting with 乙 in the set table. The counter
    // blanks at once, but the old kanji stays until the next tick.
    w.cmbTraining.SetListIndex(6);
    EXPECT_EQ(w.lblCnt(1).Caption(), "471");
    EXPECT_EQ(Counter(), " ");
    EXPECT_EQ(Shown(), "右");  // until the next tick
    EXPECT_TRUE(w.Timer1.Enabled());
    Tick();
    EXPECT_EQ(Shown(), "乙");
    // Digit keys pick intervals without stopping the display: 4 picks list index 3, one second,
    // and 1 picks 100 ms in a later test.
    Key(Qt::Key_4);
    EXPECT_EQ(w.cmbInterval.ListIndex(), 3);
    EXPECT_EQ(w.Timer1.Interval(), 1000);
    EXPECT_TRUE(w.Timer1.Enabled());
    Key(Qt::Key_F2);  // stops and steps once
    EXPECT_EQ(w.KanjiRunning, 0);
    EXPECT_EQ(w.btnStart.Caption(), "開始 F1");
    EXPECT_EQ(Shown(), "又");
}

TEST_F(KanjiWindowTest, KeysWithoutAnIntervalOrWithModifiersChangeNothing) {
    frmSokudokuKanji& w = Open();
    // Digits 7 to 0 map to no interval, so the list stays on index 2, the 0.5 s shown on opening.
    for (Qt::Key key : {Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0}) Key(key);
    EXPECT_EQ(w.cmbInterval.ListIndex(), 2);
    Key(Qt::Key_F1, Qt::ShiftModifier);
    Key(Qt::Key_2, Qt::ControlModifier);
    Key(Qt::Key_1, Qt::KeypadModifier);  // keypad digits are not commands
    EXPECT_EQ(w.KanjiRunning, 0);
    EXPECT_EQ(w.cmbInterval.ListIndex(), 2);
    Key(Qt::Key_1);
    EXPECT_EQ(w.Timer1.Interval(), 100);
}

TEST_F(KanjiWindowTest, StartingWithoutASetAsksForOne) {
    frmSokudokuKanji& w = Open();
    // Index −1 leaves no set chosen. Starting then shows one OK box, which needs no scripted
    // answer.
    w.cmbTraining.SetListIndex(-1);
    w.btnStart_Click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "トレーニングを選択してください。");
    EXPECT_EQ(messages.Shown()[0].title, "トルヴィク");
    EXPECT_EQ(w.KanjiRunning, 0);
}

TEST_F(KanjiWindowTest, ClosingStopsTheDisplayAndTheNextOpeningStartsAfresh) {
    frmSokudokuKanji& w = Open();
    w.cmbTraining.SetListIndex(4);
    w.optSize(0).SetValue(true);
    w.btnStart_Click();
    Tick();
    // Clicking Command1 closes the window and brings back the start window. The later Open must
    // reset the set, size, label, button and timer to their opening values.
    QTest::mouseClick(w.Command1.Widget(), Qt::LeftButton);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(w.KanjiRunning, 0);
    EXPECT_TRUE(tolvik::StartWindow().IsVisible());
    Open();
    EXPECT_EQ(w.cmbTraining.ListIndex(), 0);
    EXPECT_EQ(w.lblMoji(0).Width(), 338);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(w.btnStart.Caption(), "開始 F1");
    EXPECT_FALSE(w.Timer1.Enabled());
}

TEST_F(KanjiWindowTest, TheStartWindowOpensItOnceAndOnlyRaisesItAfterwards) {
    tolvik::frmStart& start = tolvik::StartWindow();
    start.Show();
    // Button 0 opens this window. Choosing list index 3 and stepping once shows 愛, the first kanji
    // of set 4, and the second click must leave that set and position as they were.
    start.btnTraining_Click(0);
    frmSokudokuKanji& w = Window();
    EXPECT_TRUE(w.IsVisible());
    w.cmbTraining.SetListIndex(3);
    w.btnMoji_Click(0);
    start.btnTraining_Click(0);  // already open: only brought to the front
    EXPECT_EQ(w.KanjiSetNo, 4);
    EXPECT_EQ(w.KanjiPos, 1);
    EXPECT_EQ(w.lblMoji(0).Caption(), "愛");
}
