// The trainer window's keyboard commands: the key table through the real
// handlers, and keys pressed on the window.

#include "TrainerFixture.h"
#include "platform/forms/KeyCodes.h"
#include "wordtrainer/modEnglishData.h"

#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <ostream>

using tolvik::frmGakushuGrid;
namespace vk = platform::forms::vk;

namespace {

// What the keys can change, seen from outside the handler.
struct Seen {
    // Each int is compared as a plain number: running is AutoRunning, direction is StepDirection,
    // row and rows are the grid's current row and row count, filter is tolvik::DispFilter,
    // interval is cmbInterval's list index and requests is the size of the fixture's requests
    // list, which a Speak key grows by one.
    int running = 0, direction = 0, row = 0, rows = 0, filter = 0, interval = 0, requests = 0;
    QString mark, find, tango, jpn, findWord, findMeaning;
    const QWidget* focus = nullptr;
    // The defaulted equality compares every member, so one EXPECT_EQ catches a change in any of
    // them; PrintTo spells the differences out.
    bool operator==(const Seen&) const = default;
};

// googletest finds this by argument-dependent lookup, since it sits in the same namespace as Seen,
// and uses it to print both sides of a failed comparison.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "running " << s.running << " direction " << s.direction << " row " << s.row << "/" << s.rows
        << " filter " << s.filter << " interval " << s.interval << " requests " << s.requests << " mark "
        << s.mark.toStdString() << " boxes [" << s.find.toStdString() << "|" << s.tango.toStdString() << "|"
        << s.jpn.toStdString() << "] find " << s.findWord.toStdString() << "/" << s.findMeaning.toStdString()
        << " focus " << s.focus;
}

// The expected change: applied to what was seen before the key; `after`
// supplies what the change does not predict (a rebuilt list's length).
using Change = std::function<void(Seen& expected, const Seen& after, frmGakushuGrid& t)>;

// Leaves the before-state as it was, so any change the key makes fails the row.
const Change Nothing = [](Seen&, const Seen&, frmGakushuGrid&) {};
// Only the run flag drops; direction, row, mark and boxes keep what they were.
const Change Stop = [](Seen& e, const Seen&, frmGakushuGrid&) { e.running = 0; };
Change Start(int direction) {
    return [direction](Seen& e, const Seen& a, frmGakushuGrid&) {
        e.running = 1;
        e.direction = direction;
        e.focus = a.focus;  // a focused control hidden by the run passes the focus on
    };
}
const Change EmptyBoxes = [](Seen& e, const Seen&, frmGakushuGrid&) { e.find = e.tango = e.jpn = ""; };
// The list index of cmbInterval. From the table: Shift+digit gives the digit itself (Shift+9 gives
// 9), Ctrl+1 to Ctrl+9 give 10 to 18, and Ctrl+0 gives 19.
Change Interval(int item) {
    return [item](Seen& e, const Seen&, frmGakushuGrid&) { e.interval = item; };
}
// A rebuilt list's length, mark and focus depend on its contents, so they come from `after`. The
// row goes to 1 only when there is a row past row 0, and direction resets to forward.
void Rebuilt(Seen& e, const Seen& a) {
    if (a.rows > 1) e.row = 1;
    e.rows = a.rows;
    e.direction = 1;
    e.mark = a.mark;
    e.focus = a.focus;  // the rebuild's own business
}
// F1 to F8 choose the display filters 0 to 7, so F6 gives 5.
Change Filter(int option) {
    return [option](Seen& e, const Seen& a, frmGakushuGrid&) {
        e.filter = option;
        Rebuilt(e, a);
    };
}
const Change Speak = [](Seen& e, const Seen&, frmGakushuGrid&) { ++e.requests; };
// The shown word's Kubun becomes the digit as text; Ctrl+F3 gives "0" and Ctrl+F7 gives "4", so
// Ctrl+Fn marks n minus 3.
Change Mark(int digit) {
    return [digit](Seen& e, const Seen&, frmGakushuGrid&) { e.mark = QString::number(digit); };
}
// A pointer to one of the window's TextBox members, resolved against the window under test when
// the change is applied.
Change Focus(platform::forms::TextBox frmGakushuGrid::*box) {
    return [box](Seen& e, const Seen&, frmGakushuGrid& t) { e.focus = (t.*box).Widget(); };
}
// Ctrl+F9 empties the jump box, moves the focus to it and rebuilds the list; the search words keep
// their values.
const Change Reset = [](Seen& e, const Seen& a, frmGakushuGrid& t) {
    e.find = "";
    e.focus = t.txtFind.Widget();
    Rebuilt(e, a);
};
// Stops any run and moves one row; for example, F11 on row 2 expects row 1 and direction -1. The
// mark is taken from `after` because a different word is now on show.
Change Step(int by) {
    return [by](Seen& e, const Seen& a, frmGakushuGrid&) {
        e.running = 0;
        e.row += by;
        e.direction = by;
        e.mark = a.mark;
    };
}
// FindWord takes the word box's text from before the key ("cd" from SetUpFor).
const Change WordSearch = [](Seen& e, const Seen& a, frmGakushuGrid&) {
    e.findWord = e.tango;
    Rebuilt(e, a);
};
// FindMeaning takes the gloss box's text from before the key ("あい").
const Change GlossSearch = [](Seen& e, const Seen& a, frmGakushuGrid&) {
    e.findMeaning = e.jpn;
    Rebuilt(e, a);
};

// Bit flags OR-ed together, as in the gate rows, and passed as Form_KeyDown's shift argument.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr bool kRunning = true, kIdle = false, kListed = true, kEmpty = false, kConsumed = true, kPassed = false;

// One case: the key and modifiers, the state to set up, whether Form_KeyDown zeroes the code, and
// the expected change.
struct Row {
    int key, shift;
    bool running, listed, consumed;
    Change change;
};

class KeyCommandTest : public trainer_testing::TrainerFixture {
protected:
    // Row 2 of a five-word list is on show with its gloss, or the list is
    // empty; a run goes forward at "9.0" without speaking; each box holds
    // some text.
    frmGakushuGrid& SetUpFor(const Row& row) {
        // Five words when the row wants a list, none when it wants the list empty.
        frmGakushuGrid& t = OpenWithList(row.listed ? 5 : 0);
        t.chkVoice.SetValue(0);
        t.chkImi.SetValue(1);
        // The scroll bar's value selects the shown row, so this puts row 2 on show; with an empty
        // list there is no row to select.
        if (row.listed) t.VScroll1.SetValue(2);
        if (row.running) {
            // The interval is chosen before the run starts, so the run uses it from its first
            // step.
            ChooseInterval("9.0");
            t.btnAuto_Click(0);
        }
        t.EventSkip = 1;  // filling the jump box does not jump
        t.txtFind.SetText("ab");
        t.txtTango.SetText("cd");
        t.txtJpn.SetText("あい");
        // FindWord and FindMeaning are namespace globals and outlive each row's window, so they
        // are cleared to keep one row's search from leaking into the next.
        tolvik::FindWord.clear();
        tolvik::FindMeaning.clear();
        return t;
    }
    Seen See() {
        frmGakushuGrid& t = Trainer();
        Seen s;
        s.running = t.AutoRunning;
        s.direction = t.StepDirection;
        s.row = t.CurRow;
        s.rows = t.grdData.Rows();
        s.filter = tolvik::DispFilter;
        s.interval = t.cmbInterval.ListIndex();
        s.requests = static_cast<int>(requests.size());
        // Column 6 of the grid holds the index into tolvik::WordTable. With one row or fewer no
        // word is shown, and mark stays empty.
        if (s.rows > 1) s.mark = tolvik::WordTable[t.grdData.TextMatrix(t.CurRow, 6).toInt()].Kubun;
        s.find = t.txtFind.Text();
        s.tango = t.txtTango.Text();
        s.jpn = t.txtJpn.Text();
        s.findWord = tolvik::FindWord;
        s.findMeaning = tolvik::FindMeaning;
        s.focus = t.Window()->focusWidget();
        return s;
    }
};

const Row kKeyTable[] = {
    // Esc and Delete act with any modifier and pass on.
    {vk::Escape, 0, kIdle, kListed, kPassed, Stop},
    {vk::Escape, 0, kRunning, kListed, kPassed, Stop},
    {vk::Escape, kShift, kRunning, kListed, kPassed, Stop},
    {vk::Escape, kCtrl, kRunning, kListed, kPassed, Stop},
    {vk::Delete, 0, kIdle, kListed, kPassed, EmptyBoxes},
    {vk::Delete, kShift, kRunning, kListed, kPassed, EmptyBoxes},
    {vk::Delete, kCtrl, kIdle, kEmpty, kPassed, EmptyBoxes},
    // Digits choose the interval with Shift or Ctrl.
    {vk::D0 + 5, 0, kIdle, kListed, kPassed, Nothing},
    {vk::D0 + 0, kShift, kIdle, kListed, kConsumed, Interval(0)},
    {vk::D0 + 9, kShift, kIdle, kListed, kConsumed, Interval(9)},
    {vk::D0 + 3, kShift, kRunning, kListed, kConsumed, Interval(3)},
    {vk::D0 + 1, kCtrl, kIdle, kListed, kConsumed, Interval(10)},
    {vk::D0 + 1, kCtrl, kRunning, kListed, kConsumed, Interval(10)},
    {vk::D0 + 9, kCtrl, kIdle, kEmpty, kConsumed, Interval(18)},
    {vk::D0 + 0, kCtrl, kIdle, kListed, kConsumed, Interval(19)},
    // F1 to F8: display filters unless running; Ctrl+F1/F2 speak,
    // Ctrl+F3 to F7 mark the shown word.
    {vk::Fn(1), 0, kIdle, kListed, kConsumed, Filter(0)},
    {vk::Fn(1), 0, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(1), kShift, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(1), kCtrl, kIdle, kListed, kConsumed, Speak},
    {vk::Fn(1), kCtrl, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(2), 0, kIdle, kListed, kConsumed, Filter(1)},
    {vk::Fn(2), kCtrl, kIdle, kListed, kConsumed, Speak},
    {vk::Fn(3), 0, kIdle, kListed, kConsumed, Filter(2)},
    {vk::Fn(3), 0, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(3), kShift, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(3), kCtrl, kIdle, kListed, kConsumed, Mark(0)},
    {vk::Fn(3), kCtrl, kRunning, kListed, kConsumed, Mark(0)},
    {vk::Fn(3), kCtrl, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(6), 0, kIdle, kEmpty, kConsumed, Filter(5)},
    {vk::Fn(7), 0, kIdle, kListed, kConsumed, Filter(6)},
    {vk::Fn(7), kCtrl, kIdle, kListed, kConsumed, Mark(4)},
    {vk::Fn(8), 0, kIdle, kListed, kConsumed, Filter(7)},
    {vk::Fn(8), 0, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(8), kShift, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(8), kCtrl, kIdle, kListed, kPassed, Nothing},
    // F9: backward run, jump box focus, reset; always consumed.
    {vk::Fn(9), 0, kIdle, kListed, kConsumed, Start(-1)},
    {vk::Fn(9), 0, kRunning, kListed, kConsumed, Stop},
    {vk::Fn(9), 0, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(9), kShift, kIdle, kListed, kConsumed, Focus(&frmGakushuGrid::txtFind)},
    {vk::Fn(9), kShift, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(9), kShift, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(9), kCtrl, kIdle, kListed, kConsumed, Reset},
    {vk::Fn(9), kCtrl, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(9), kCtrl, kIdle, kEmpty, kConsumed, Nothing},
    // F10: forward run.
    {vk::Fn(10), 0, kIdle, kListed, kConsumed, Start(1)},
    {vk::Fn(10), 0, kRunning, kListed, kConsumed, Stop},
    {vk::Fn(10), 0, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(10), kShift, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(10), kCtrl, kRunning, kListed, kPassed, Nothing},
    // F11 and F12: step (stopping a run), box focus, searches.
    {vk::Fn(11), 0, kIdle, kListed, kConsumed, Step(-1)},
    {vk::Fn(11), 0, kRunning, kListed, kConsumed, Step(-1)},
    {vk::Fn(11), 0, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(11), kShift, kIdle, kListed, kConsumed, Focus(&frmGakushuGrid::txtTango)},
    {vk::Fn(11), kShift, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(11), kCtrl, kIdle, kListed, kConsumed, WordSearch},
    {vk::Fn(11), kCtrl, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(12), 0, kIdle, kListed, kConsumed, Step(1)},
    {vk::Fn(12), 0, kRunning, kListed, kConsumed, Step(1)},
    {vk::Fn(12), 0, kIdle, kEmpty, kConsumed, Nothing},
    {vk::Fn(12), kShift, kIdle, kListed, kConsumed, Focus(&frmGakushuGrid::txtJpn)},
    {vk::Fn(12), kShift, kRunning, kListed, kConsumed, Nothing},
    {vk::Fn(12), kCtrl, kIdle, kListed, kConsumed, GlossSearch},
    {vk::Fn(12), kCtrl, kRunning, kListed, kConsumed, Nothing},
    // The gate: Shift with Ctrl, or Alt, lets every key pass untouched.
    {vk::Fn(9), kShift | kCtrl, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(9), kAlt, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(10), kAlt, kRunning, kListed, kPassed, Nothing},
    {vk::Escape, kCtrl | kAlt, kRunning, kListed, kPassed, Nothing},
    {vk::D0 + 1, kAlt | kCtrl, kIdle, kListed, kPassed, Nothing},
    // Keys the table does not name.
    {vk::A, 0, kIdle, kListed, kPassed, Nothing},
    {vk::Fn(13), 0, kRunning, kListed, kPassed, Nothing},
    {vk::Numpad0 + 1, kShift, kIdle, kListed, kPassed, Nothing},
    {vk::Return, kCtrl, kIdle, kListed, kPassed, Nothing},
};

// Each row opens a fresh window and unloads it at the end, so no row sees another's state.
TEST_F(KeyCommandTest, EachKeyActsAsItsTableRowSays) {
    for (const Row& row : kKeyTable) {
        SCOPED_TRACE(::testing::Message() << "key " << row.key << " shift " << row.shift << (row.running ? " running" : "")
                                          << (row.listed ? "" : " empty list"));
        frmGakushuGrid& t = SetUpFor(row);
        // Guards the setup: if the run did not start, the row's expectations would be meaningless.
        ASSERT_EQ(t.AutoRunning, row.running ? 1 : 0);
        Seen expected = See();
        // Form_KeyDown takes the code by reference and sets it to 0 when it consumes the key; the
        // copy keeps row.key intact for the comparison.
        int code = row.key;
        t.Form_KeyDown(code, row.shift);
        const Seen after = See();
        // The change edits the before-state into the expected after-state, borrowing from `after`
        // only what it cannot predict.
        row.change(expected, after, t);
        EXPECT_EQ(after, expected);
        EXPECT_EQ(code, row.consumed ? 0 : row.key);
        t.Unload();
    }
}

// PressKey goes through the window, so the window's handler sees each key before the focused box
// does.
TEST_F(KeyCommandTest, KeysReachTheWindowBeforeTheFocusedBox) {
    frmGakushuGrid& t = Open();
    t.txtJpn.SetFocus();
    PressKey(Qt::Key_1, Qt::ShiftModifier);  // consumed: the box gets nothing
    EXPECT_EQ(t.cmbInterval.Text(), "0.1");
    // Ctrl+0 selects index 19, the "10.0" entry, and the box still receives nothing.
    PressKey(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(t.cmbInterval.Text(), "10.0");
    EXPECT_EQ(t.txtJpn.Text(), "");
    PressKey(Qt::Key_7);  // no modifier: typed into the box
    EXPECT_EQ(t.txtJpn.Text(), "7");
    EXPECT_EQ(t.cmbInterval.Text(), "10.0");
    PressKey(Qt::Key_F8);
    EXPECT_EQ(tolvik::DispFilter, 7);
    PressKey(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(t.Window()->focusWidget(), t.txtFind.Widget());
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(t.txtJpn.Text(), "");
}

TEST_F(KeyCommandTest, F9AndF10StopAnyRunAndStartTheirOwn) {
    frmGakushuGrid& t = Open();
    // Starting from row 10 lets the forward step be checked as 11.
    t.VScroll1.SetValue(10);
    PressKey(Qt::Key_F9);
    EXPECT_EQ(t.StepDirection, -1);
    PressKey(Qt::Key_F10);  // stops the backward run
    EXPECT_EQ(t.AutoRunning, 0);
    PressKey(Qt::Key_F10);  // a second press starts forward
    EXPECT_EQ(t.AutoRunning, 1);
    EXPECT_EQ(t.StepDirection, 1);
    // One timer tick advances the forward run by a row, from 10 to 11.
    ASSERT_TRUE(t.Timer1.FireNow());
    EXPECT_EQ(t.CurRow, 11);
    PressKey(Qt::Key_F9);
    EXPECT_EQ(t.AutoRunning, 0);
}

// The keys show a word only when the run wraps from the end it starts at;
// the buttons show the current word again in every case.
TEST_F(KeyCommandTest, KeysStartARunWithoutShowingTheWordAgain) {
    // from is the row on show before the key, firstShown is the row the run shows first, and
    // shownAgain says whether that display blanks the gloss box.
    struct Case {
        Qt::Key key;
        int from, firstShown;
        bool shownAgain;
    };
    // Forward from 5, the last of five words, wraps to 1; backward from 1 wraps to 5. Starting
    // mid-list leaves row 3 as it is.
    const Case cases[] = {{Qt::Key_F10, 3, 3, false}, {Qt::Key_F10, 5, 1, true},
                          {Qt::Key_F9, 3, 3, false},  {Qt::Key_F9, 1, 5, true}};
    frmGakushuGrid& t = OpenWithList(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        t.VScroll1.SetValue(c.from);
        t.txtImi.SetText("typed");  // a display of the word blanks it again
        PressKey(c.key);
        EXPECT_EQ(t.AutoRunning, 1);
        EXPECT_EQ(t.CurRow, c.firstShown);
        EXPECT_EQ(t.lblTango.Caption(), t.grdData.TextMatrix(c.firstShown, 2));
        EXPECT_EQ(t.txtImi.Text(), c.shownAgain ? " " : "typed");
        // The frame is hidden while a run goes and shows again once Escape stops it.
        EXPECT_FALSE(t.Frame2.Visible());
        PressKey(Qt::Key_Escape);
        EXPECT_EQ(t.AutoRunning, 0);
        EXPECT_TRUE(t.Frame2.Visible());
    }
}

TEST_F(KeyCommandTest, AKeyPressedWhileAWordIsPutOnShowIsNotHandled) {
    frmGakushuGrid& t = Open();
    t.txtFind.SetFocus();
    // Posted rather than sent, the key waits in the event queue and is delivered only while
    // btnNext_Click's display lets events run.
    QCoreApplication::postEvent(t.txtFind.Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier));
    t.btnNext_Click();
    EXPECT_EQ(t.AutoRunning, 0);
    // Next moved from the first row to row 2, and the queued F10 did not start a run.
    EXPECT_EQ(t.CurRow, 2);
    PressKey(Qt::Key_F10);  // handled once the display is done
    EXPECT_EQ(t.AutoRunning, 1);

    t.ShowBusy = 1;  // the gate alone: the key passes on untouched
    // The code is passed by reference, and staying equal to Escape shows the key passed on
    // untouched.
    int code = platform::forms::vk::Escape;
    t.Form_KeyDown(code, 0);
    EXPECT_EQ(code, platform::forms::vk::Escape);
    EXPECT_EQ(t.AutoRunning, 1);
    t.ShowBusy = 0;
}

TEST_F(KeyCommandTest, CtrlF3DuringAFastRunMarksTheShownWord) {
    frmGakushuGrid& t = Open();
    // The short interval gives a fast run, during which Frame3 is hidden.
    ChooseInterval("0.05");
    t.btnAuto_Click(0);
    ASSERT_FALSE(t.Frame3.Visible());
    // One tick puts a word on show, so there is an entry for Ctrl+F3 to mark.
    ASSERT_TRUE(t.Timer1.FireNow());
    const int entry = t.grdData.TextMatrix(t.CurRow, 6).toInt();
    PressKey(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(tolvik::WordTable[entry].Kubun, "0");
    // Column 1 of the shown row displays the mark at once, without the list being rebuilt.
    EXPECT_EQ(t.grdData.TextMatrix(t.CurRow, 1), "●");
    PressKey(Qt::Key_F3);  // no filter change while running
    EXPECT_EQ(tolvik::DispFilter, 0);
    EXPECT_EQ(t.AutoRunning, 1);
}

}  // namespace
