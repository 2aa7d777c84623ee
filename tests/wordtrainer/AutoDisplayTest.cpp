// Continuous display in the trainer window, with the step timer fired by
// hand.

#include "TrainerFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using tolvik::frmGakushuGrid;

namespace {

// Helpers that drive a run by hand: Tick stands in for the step timer, ShowRow scrolls the list to
// a row, and ExpectIdle checks the state that every way of stopping must leave behind.
class AutoDisplayTest : public trainer_testing::TrainerFixture {
protected:
    // FireNow reports false when the timer is not armed, as the tests of a stopped run expect, so
    // asserting true means a step really ran.
    void Tick() { ASSERT_TRUE(Trainer().Timer1.FireNow()); }
    void ShowRow(int row) {
        // The scroll bar drives the current row; the assert catches a scroll that did not move it.
        Trainer().VScroll1.SetValue(row);
        ASSERT_EQ(Trainer().CurRow, row);
    }
    // Every control a run hides is in view again and both buttons are idle.
    void ExpectIdle() {
        frmGakushuGrid& t = Trainer();
        EXPECT_EQ(t.AutoRunning, 0);
        EXPECT_FALSE(t.Timer1.Enabled());
        EXPECT_FALSE(t.Timer2.Enabled());
        for (platform::forms::Control* c : AllHideable()) EXPECT_TRUE(c->Visible());
        // These are the idle captions; while a run goes on, both buttons read 停止 with their keys.
        EXPECT_EQ(t.btnAuto(0).Caption(), "（連続表示）　次の単語  F10");
        EXPECT_EQ(t.btnAuto(1).Caption(), "連続前単語 F9");
    }
    std::vector<platform::forms::Control*> AllHideable() {
        frmGakushuGrid& t = Trainer();
        // Frame3 and Frame4 stay last, because a test below skips the final two entries: whether
        // those bands hide depends on the interval.
        return {&t.chkTango,   &t.cmbTango,   &t.Label2,  &t.Label3, &t.lblKubun, &t.optPos(0),
                &t.optPos(2),  &t.chkImi,     &t.optSize(0), &t.optSize(1), &t.optSize(2),
                &t.txtFind,    &t.Frame2,     &t.Frame3,  &t.Frame4};
    }
};

TEST_F(AutoDisplayTest, ButtonsStartWithTheCurrentWordOrWrapFromTheEnd) {
    struct Case {
        int button, from, firstShown, afterOneStep;
    };
    // Each case is {button, from, firstShown, afterOneStep}. A run starts on the current word
    // unless that word is the last one in the direction of travel. Then it wraps. Forward from row
    // 5 starts on 1 and steps to 2; backward from row 1 starts on 5 and steps to 4.
    const Case cases[] = {{0, 5, 1, 2}, {0, 3, 3, 4}, {0, 1, 1, 2}, {1, 1, 5, 4}, {1, 3, 3, 2}, {1, 5, 5, 4}};
    frmGakushuGrid& t = OpenWithList(5);
    // Row 0 is the header, so five words take rows 1 to 5.
    ASSERT_EQ(t.grdData.Rows(), 6);
    for (const Case& c : cases) {
        ShowRow(c.from);
        // Starting a run displays the word, and the expectation below shows that a display sets
        // the gloss box to a single space.
        t.txtImi.SetText("typed");  // a display of the word blanks the gloss box again
        QTest::mouseClick(t.btnAuto(c.button).Widget(), Qt::LeftButton);
        EXPECT_EQ(t.AutoRunning, 1);
        EXPECT_EQ(t.CurRow, c.firstShown) << c.button << " from " << c.from;
        EXPECT_EQ(ShownWord(), Word(c.firstShown));
        EXPECT_EQ(t.txtImi.Text(), " ");
        // The step direction is +1 for button 0 and -1 for button 1.
        EXPECT_EQ(t.StepDirection, c.button == 0 ? 1 : -1);
        Tick();
        EXPECT_EQ(t.CurRow, c.afterOneStep);
        EXPECT_EQ(ShownWord(), Word(c.afterOneStep));
        EXPECT_EQ(t.VScroll1.Value(), c.afterOneStep);
        EXPECT_TRUE(t.Timer1.Enabled());  // armed again after the display
        // A second click on the same button stops the run.
        QTest::mouseClick(t.btnAuto(c.button).Widget(), Qt::LeftButton);
        ExpectIdle();
    }
}

TEST_F(AutoDisplayTest, StepsWrapAtBothEnds) {
    frmGakushuGrid& t = OpenWithList(5);
    ShowRow(4);
    // Calling the click handler directly goes the same way as a mouse click.
    t.btnAuto_Click(0);
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        Tick();
        rows.push_back(t.CurRow);
    }
    // The run starts on row 4, which is not the last row, so the first tick shows 5 and the second
    // wraps to 1.
    EXPECT_EQ(rows, (std::vector<int>{5, 1, 2, 3}));
    t.btnAuto_Click(0);

    ShowRow(2);
    t.btnAuto_Click(1);
    rows.clear();
    for (int i = 0; i < 4; ++i) {
        Tick();
        rows.push_back(t.CurRow);
    }
    // Backward from row 2, the second tick wraps from row 1 to row 5.
    EXPECT_EQ(rows, (std::vector<int>{1, 5, 4, 3}));
}

TEST_F(AutoDisplayTest, AOneWordListShowsItsWordAtEveryStep) {
    frmGakushuGrid& t = OpenWithList(1);
    // Only one word row exists, so every wrap lands on row 1 in either direction.
    ASSERT_EQ(t.grdData.Rows(), 2);
    for (int button : {0, 1}) {
        t.btnAuto_Click(button);
        for (int i = 0; i < 3; ++i) {
            Tick();
            EXPECT_EQ(t.CurRow, 1);
            EXPECT_EQ(ShownWord(), Word(1));
        }
        t.btnAuto_Click(button);
        ExpectIdle();
    }
}

TEST_F(AutoDisplayTest, AnEmptyListStartsNothing) {
    frmGakushuGrid& t = OpenWithList(0);
    // Only the header row is present, so neither button arms the timer.
    ASSERT_EQ(t.grdData.Rows(), 1);
    for (int button : {0, 1}) {
        t.btnAuto_Click(button);
        ExpectIdle();
    }
    EXPECT_FALSE(t.Timer1.FireNow());
}

TEST_F(AutoDisplayTest, ARunHidesTheSelectionAndDisplayOptions) {
    frmGakushuGrid& t = Open();
    ChooseInterval("5.0");
    t.btnAuto_Click(0);
    EXPECT_EQ(t.btnAuto(0).Caption(), "停止 F10");
    EXPECT_EQ(t.btnAuto(1).Caption(), "停止 F9");
    EXPECT_TRUE(t.Timer1.Enabled());
    const auto hideable = AllHideable();
    // `i + 2` leaves out Frame3 and Frame4, which stay in view at 5 s and are checked in the next
    // loop.
    for (size_t i = 0; i + 2 < hideable.size(); ++i) EXPECT_FALSE(hideable[i]->Visible()) << i;
    for (platform::forms::Control* c : std::initializer_list<platform::forms::Control*>{&t.lblTango, &t.txtImi, &t.Frame1, &t.Frame7, &t.Frame6, &t.cmbInterval,
                                        &t.chkVoice, &t.btnAuto(0), &t.btnAuto(1), &t.Frame3, &t.Frame4})
        EXPECT_TRUE(c->Visible());
    t.btnAuto_Click(1);  // either button stops the run
    ExpectIdle();
}

TEST_F(AutoDisplayTest, TheBandsAtTheStartFollowTheInterval) {
    struct Case {
        const char* seconds;
        bool categoryBand, listBand;
    };
    // At the start of a run, the category band shows from 1.0 s and the list band from 3.0 s. The
    // pairs 0.9/1.0 and 2.0/3.0 sit on those limits.
    const Case cases[] = {{"0.05", false, false}, {"0.9", false, false}, {"1.0", true, false},
                          {"2.0", true, false},   {"3.0", true, true},   {"10.0", true, true}};
    frmGakushuGrid& t = Open();
    for (const Case& c : cases) {
        ChooseInterval(c.seconds);
        t.btnAuto_Click(0);
        EXPECT_EQ(t.Frame3.Visible(), c.categoryBand) << c.seconds;
        EXPECT_EQ(t.Frame4.Visible(), c.listBand) << c.seconds;
        t.btnAuto_Click(0);
        ExpectIdle();
    }
}

// A change during a run uses one limit for both bands, unlike the start.
TEST_F(AutoDisplayTest, ChangingTheIntervalDuringARunShowsOrHidesBothBands) {
    frmGakushuGrid& t = Open();
    ChooseInterval("1.0");
    t.btnAuto_Click(0);
    EXPECT_TRUE(t.Frame3.Visible());
    EXPECT_FALSE(t.Frame4.Visible());
    // At the start, 2.0 s would keep Frame3 in view. During a run it hides both bands, so the
    // single limit lies above 2.0 and at or below 3.0.
    ChooseInterval("2.0");
    EXPECT_FALSE(t.Frame3.Visible());
    EXPECT_FALSE(t.Frame4.Visible());
    // The interval is kept in milliseconds, so "2.0" gives 2000.
    EXPECT_EQ(t.Timer1.Interval(), 2000);
    EXPECT_TRUE(t.Timer1.Enabled());  // counting afresh from the choice
    ChooseInterval("3.0");
    EXPECT_TRUE(t.Frame3.Visible());
    EXPECT_TRUE(t.Frame4.Visible());
    EXPECT_EQ(t.Timer1.Interval(), 3000);
    t.cmbInterval_Change();  // the same steps as a choice
    EXPECT_TRUE(t.Frame4.Visible());
    EXPECT_EQ(t.Timer1.Interval(), 3000);
    Tick();
    // The interval changes did not restart the run: one tick still steps a single row forward.
    EXPECT_EQ(t.CurRow, 2);
}

TEST_F(AutoDisplayTest, EveryWayOfStoppingRestoresTheWindow) {
    enum class Way { Button0, Button1, Esc, F9, F10, Before, Next };
    struct Case {
        Way way;
        int rowAfter;  // the run stands on row 3
    };
    const Case cases[] = {{Way::Button0, 3}, {Way::Button1, 3}, {Way::Esc, 3}, {Way::F9, 3},
                          {Way::F10, 3},     {Way::Before, 2},  {Way::Next, 4}};
    frmGakushuGrid& t = Open();
    ChooseInterval("6.0");  // the list band stays in view; the word is repeated
    for (const Case& c : cases) {
        // The run starts on row 2 and the tick moves it to row 3, so the Before and Next cases can
        // show a move of one row either way.
        ShowRow(2);
        t.btnAuto_Click(0);
        Tick();
        ASSERT_EQ(t.CurRow, 3);
        // At 6 s a step arms the repeat timer, so each way of stopping must switch it off as well.
        ASSERT_TRUE(t.Timer2.Enabled());
        switch (c.way) {
        case Way::Button0: QTest::mouseClick(t.btnAuto(0).Widget(), Qt::LeftButton); break;
        case Way::Button1: QTest::mouseClick(t.btnAuto(1).Widget(), Qt::LeftButton); break;
        case Way::Esc: PressKey(Qt::Key_Escape); break;
        case Way::F9: PressKey(Qt::Key_F9); break;
        case Way::F10: PressKey(Qt::Key_F10); break;
        case Way::Before: QTest::mouseClick(t.btnBefore.Widget(), Qt::LeftButton); break;
        case Way::Next: QTest::mouseClick(t.btnNext.Widget(), Qt::LeftButton); break;
        }
        SCOPED_TRACE(static_cast<int>(c.way));
        ExpectIdle();
        // A stop also resets the repeat count.
        EXPECT_EQ(t.VoiceCount, 0);
        EXPECT_EQ(t.CurRow, c.rowAfter);
        EXPECT_EQ(ShownWord(), Word(c.rowAfter));
        // No step may follow the stop.
        EXPECT_FALSE(t.Timer1.FireNow());
    }
}

// The stop is handled inside the step's round of pending events: the run
// ends at once, the step still re-arms the timer and schedules the word it
// showed, and the next tick only switches the timer off.
TEST_F(AutoDisplayTest, AStopDuringAStepEndsTheRunAndTheNextTickOnlyStopsTheTimer) {
    frmGakushuGrid& t = Open();
    ChooseInterval("6.0");
    t.btnAuto_Click(0);
    // Starting the run speaks the first word once.
    ASSERT_EQ(requests.size(), 1);
    // The repeat timer is switched off here, so finding it enabled later proves the step armed it
    // again.
    t.Timer2.SetEnabled(false);
    // The click waits in the event queue until the step lets pending events run.
    QueueClick(t.btnAuto(1));
    Tick();
    EXPECT_EQ(t.AutoRunning, 0);
    EXPECT_EQ(t.CurRow, 2);
    EXPECT_EQ(ShownWord(), Word(2));
    EXPECT_EQ(t.btnAuto(0).Caption(), "（連続表示）　次の単語  F10");
    EXPECT_TRUE(t.Frame2.Visible());
    EXPECT_TRUE(t.txtFind.Visible());
    EXPECT_TRUE(t.Timer1.Enabled());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.back(), QStringList{"eng " + Word(2)});
    EXPECT_TRUE(t.Timer2.Enabled());
    EXPECT_EQ(t.VoiceCount, 1);

    // The tick still fires because the step re-armed the timer, but it moves no row and speaks
    // nothing.
    EXPECT_TRUE(t.Timer1.FireNow());
    EXPECT_EQ(t.CurRow, 2);
    EXPECT_FALSE(t.Timer1.Enabled());
    EXPECT_EQ(requests.size(), 2);
}

TEST_F(AutoDisplayTest, ClosingDuringARunStopsBothTimersAndWritesOnce) {
    enum class Way { EndButton, CloseBox, QueuedDuringAStep };
    for (Way way : {Way::EndButton, Way::CloseBox, Way::QueuedDuringAStep}) {
        SCOPED_TRACE(static_cast<int>(way));
        frmGakushuGrid& t = Open();
        ChooseInterval("6.0");
        t.btnAuto_Click(0);
        ASSERT_TRUE(t.Timer2.Enabled());
        // The number of speech requests is taken before the close, so no request may come after
        // it.
        const int spoken = requests.size();
        switch (way) {
        case Way::EndButton: QTest::mouseClick(t.btnEnd.Widget(), Qt::LeftButton); break;
        case Way::CloseBox: t.Window()->close(); break;
        case Way::QueuedDuringAStep:
            // The close is queued so that it is handled inside the step that the tick starts.
            QueueClose();
            Tick();
            break;
        }
        EXPECT_FALSE(t.IsLoaded());
        EXPECT_EQ(t.AutoRunning, 0);
        EXPECT_FALSE(t.Timer1.Enabled());
        EXPECT_FALSE(t.Timer2.Enabled());
        EXPECT_FALSE(t.Timer1.FireNow());
        EXPECT_FALSE(t.Timer2.FireNow());
        EXPECT_EQ(requests.size(), spoken);
        ASSERT_TRUE(QFile::exists("WordKbnData001.txt"));
        ASSERT_TRUE(QFile::exists("OpTangoData001.txt"));
        // Nothing afterwards: no second write, no request.
        QFile::remove("WordKbnData001.txt");
        QFile::remove("OpTangoData001.txt");
        // The files were removed, so a late second write during this wait would make them exist
        // again.
        QTest::qWait(30);
        EXPECT_FALSE(QFile::exists("WordKbnData001.txt"));
        EXPECT_FALSE(QFile::exists("OpTangoData001.txt"));
        EXPECT_EQ(requests.size(), spoken);

        // The next opening finds the window idle, with everything in view.
        Open();
        ExpectIdle();
        // The window is closed so that the next case opens it afresh.
        Trainer().Unload();
    }
}

// Closed while the first word of a run is put on show: the run never
// starts, and the window opens idle next time.
TEST_F(AutoDisplayTest, ClosingDuringTheStartOfARunLeavesNothingRunning) {
    frmGakushuGrid& t = Open();
    ChooseInterval("3.0");
    // The queued close is handled while the first word of the run is being displayed.
    QueueClose();
    t.btnAuto_Click(0);
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_EQ(t.AutoRunning, 0);
    EXPECT_FALSE(t.Timer1.Enabled());
    // Not even the first word is spoken.
    EXPECT_TRUE(requests.isEmpty());
    Open();
    ExpectIdle();
}

}  // namespace
