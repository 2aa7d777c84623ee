/*
 * Drives the reflex test window through its response handlers, both by direct calls and by real
 * mouse events, and checks what each response leaves behind: the time and mark captions, the
 * counts, the reaction tick total and the click sound. The fixture's queued counter readings fix
 * the stimulus onset and the response instant, so every displayed time is a known tick difference.
 * CorrectFor and WrongFor read the current question's target and operand, so they must be called
 * after that question is set. Later tests cover the tenth response ending a run, real mouse
 * buttons and the bundled click file.
 */
#include "ReflexesTestSupport.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QTest>

using platform::Rgb;
using tolvik::frmReflexesTest1;

namespace {

// How one response is judged: a false start when no stimulus shows, otherwise correct or wrong by
// the current test's rule.
enum class Kind { FalseStart, Correct, Wrong };

// Button codes handed straight to lblTest1_MouseDown; CorrectFor's kRight for a test-2 target of 1
// matches the real right-button press judged correct in TheButtonPressedOnASquareDecidesTestTwo.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;

// A response on a square (index, button) or, with button 0, on a number.
struct Response {
    int index;
    int button;
};

// Background as the palette's window role holds it, the colour the tests compare with Rgb values.
QColor Back(const platform::forms::Control& control) {
    return control.Widget()->palette().color(QPalette::Window);
}

// Centre of the control in top-level window coordinates, which the QTest calls below need because
// they send their events to the QWindow rather than to the widget.
QPoint CentreInWindow(const platform::forms::Control& control) {
    QWidget* widget = control.Widget();
    return widget->mapTo(widget->window(), widget->rect().center());
}

}  // namespace

class ReflexesResponsesTest : public ReflexesWindowTest {
protected:
    // Button 0 goes to the number click handler with only the index; any other value becomes a
    // mouse-down on that square, with the remaining arguments zero.
    void Respond(const Response& r) {
        if (r.button) W().lblTest1_MouseDown(r.index, r.button, 0, 0, 0);
        else W().lblNumber_Click(r.index);
    }
    // A response to a shown stimulus of the current question.
    void RespondToStimulus(const Response& r, int64_t onset, int64_t ticks) {
        // The first queued reading is taken when the stimulus shows and becomes the onset; the
        // second is taken when the response is judged. For example, an onset of 1'000'000'000 and
        // 402'000'000 ticks give an end reading of 1'402'000'000 and a raw difference of
        // 402'000'000.
        counts = {onset};
        Stimulus();
        // Assigning replaces the whole queue, so any reading left over from the stimulus step is
        // dropped.
        counts = {onset + ticks};
        Respond(r);
    }
    // The response that the current question takes as correct.
    Response CorrectFor(int test) {
        frmReflexesTest1& w = W();
        // Test 1 takes any button on square 0, and middle is used here. Test 2 takes the right
        // button for target 1 and left otherwise. Test 3 takes the square chosen by the target,
        // with left. Test 4 takes square 4 or 3 with the button code equal to operand 1. Tests 5
        // to 8 take the number label at index target − 1, since lblNumber(k) shows k + 1.
        switch (test) {
        case 1: return {0, kMiddle};
        case 2: return {0, w.QuestionTarget == 1 ? kRight : kLeft};
        case 3: return {w.QuestionTarget == 1 ? 2 : 1, kLeft};
        case 4: return {w.QuestionTarget == 1 ? 4 : 3, w.QuestionOperand1};
        default: return {w.QuestionTarget - 1, 0};
        }
    }
    // Test 3's wrong answer swaps the square. Test 4's keeps the blue square and swaps the button:
    // 3 − operand 1 gives 2 for 1 and 1 for 2.
    Response WrongFor(int test) {
        frmReflexesTest1& w = W();
        switch (test) {
        case 1: return {0, 0};  // test 1 has no wrong response
        case 2: return {0, kMiddle};
        case 3: return {w.QuestionTarget == 1 ? 1 : 2, kLeft};
        case 4: return {w.QuestionTarget == 1 ? 4 : 3, 3 - w.QuestionOperand1};
        default: return {0, 0};  // the question box
        }
    }
};

// ---- One response ----

TEST_F(ReflexesResponsesTest, EachResponseIsAFalseStartCorrectOrWrong) {
    struct Case {
        int test;
        bool shown;
        int target, operand1;
        Response response;
        Kind kind;
    };
    // Each row gives the test, whether the stimulus showed before the response, the target,
    // operand 1, the response and the expected judgement; the test-1 rows show that left, right
    // and middle all count as correct whatever the target.
    const Case cases[] = {
        {1, false, 0, 0, {0, kLeft}, Kind::FalseStart},  {1, true, 0, 0, {0, kLeft}, Kind::Correct},
        {1, true, 1, 0, {0, kRight}, Kind::Correct},     {1, true, 0, 0, {0, kMiddle}, Kind::Correct},
        {2, true, 1, 0, {0, kRight}, Kind::Correct},     {2, true, 1, 0, {0, kLeft}, Kind::Wrong},
        {2, true, 0, 0, {0, kLeft}, Kind::Correct},      {2, true, 0, 0, {0, kRight}, Kind::Wrong},
        {2, true, 0, 0, {0, kMiddle}, Kind::Wrong},      {2, true, 1, 0, {0, kMiddle}, Kind::Wrong},
        {2, false, 1, 0, {0, kRight}, Kind::FalseStart}, {3, true, 1, 0, {2, kLeft}, Kind::Correct},
        {3, true, 0, 0, {1, kMiddle}, Kind::Correct},    {3, true, 1, 0, {1, kLeft}, Kind::Wrong},
        {3, true, 0, 0, {2, kRight}, Kind::Wrong},       {3, false, 0, 0, {1, kLeft}, Kind::FalseStart},
        {4, true, 1, 2, {4, kRight}, Kind::Correct},     {4, true, 0, 1, {3, kLeft}, Kind::Correct},
        {4, true, 1, 1, {4, kLeft}, Kind::Correct},      {4, true, 1, 2, {4, kLeft}, Kind::Wrong},
        {4, true, 1, 2, {3, kRight}, Kind::Wrong},       {4, true, 0, 2, {3, kMiddle}, Kind::Wrong},
        {4, false, 1, 2, {4, kRight}, Kind::FalseStart}, {5, true, 7, 0, {6, 0}, Kind::Correct},
        {5, true, 7, 0, {5, 0}, Kind::Wrong},            {5, true, 7, 0, {0, 0}, Kind::Wrong},
        {5, false, 7, 0, {6, 0}, Kind::FalseStart},      {5, false, 7, 0, {0, 0}, Kind::FalseStart},
        {6, true, 2, 1, {1, 0}, Kind::Correct},          {7, true, 9, 18, {8, 0}, Kind::Correct},
        {8, true, 4, 36, {3, 0}, Kind::Correct},         {8, true, 4, 36, {4, 0}, Kind::Wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "test " << c.test << " shown " << c.shown << " target " << c.target
                                        << " at " << c.response.index << " button " << c.response.button);
        // btnStart_Click resets the run's counts and starts a wait, so each case's response is the
        // first of a run.
        frmReflexesTest1& w = OpenWithTest(c.test);
        // The overhead comes off the displayed time: 402'000'000 − 2'000'000 = 400'000'000 ticks,
        // which is 0.40 s at the 1'000'000'000 frequency that calibration gives under the
        // fixture's counter.
        tolvik::PerfCallOverhead = 2'000'000;
        w.btnStart_Click();
        // The question drawn by btnStart_Click is overwritten, so each case decides the target and
        // operands itself.
        w.QuestionTarget = static_cast<int16_t>(c.target);
        w.QuestionOperand1 = static_cast<int16_t>(c.operand1);
        w.QuestionOperand2 = static_cast<int16_t>(c.test >= 5 ? c.operand1 - c.target : 0);
        if (c.shown) {
            RespondToStimulus(c.response, 1'000'000'000, 402'000'000);
        } else {
            // With no stimulus, only the judging reading is queued; the end reading still becomes
            // 1'402'000'000, as checked below for every kind.
            counts = {1'402'000'000};
            Respond(c.response);
        }
        // Only a correct response gets a time; a false start puts its own caption in the time
        // column and leaves the mark blank.
        const QString time = c.kind == Kind::Correct ? "0.40" : c.kind == Kind::FalseStart ? "フライング" : "";
        const QString mark = c.kind == Kind::Correct ? "正" : c.kind == Kind::Wrong ? "誤" : "";
        EXPECT_EQ(w.lblTime(0).Caption(), time);
        EXPECT_EQ(w.lblAns(0).Caption(), mark);
        // Row 10 holds the run's average time and correct count; after one correct response, both
        // equal that response's values.
        EXPECT_EQ(w.lblTime(10).Caption(), c.kind == Kind::Correct ? "0.40" : "");
        EXPECT_EQ(w.lblAns(10).Caption(), c.kind == Kind::Correct ? "1" : "");
        EXPECT_EQ(w.ResponseCount, 1);
        EXPECT_EQ(w.CorrectCount, c.kind == Kind::Correct ? 1 : 0);
        // The total adds the raw difference without the overhead, and only for correct responses.
        EXPECT_EQ(tolvik::ReactionTickTotal, c.kind == Kind::Correct ? 402'000'000 : 0);
        EXPECT_EQ(tolvik::PerfCountEnd, 1'402'000'000);
        // Every response plays the click once, whatever its kind.
        EXPECT_EQ(sounds.size(), 1);
        // The next question follows at once, with a fresh wait.
        EXPECT_EQ(w.StimulusShown, 0);
        EXPECT_TRUE(w.Timer1.Enabled());
        w.Unload();
        sounds.clear();
    }
}

// The overhead comes off each displayed time, but the average is taken from raw totals.
// 349'900'000 − 5'000'000 = 344'900'000 ticks shows as 0.34, while the average row shows the raw
// 349'900'000 ticks as 0.35.
TEST_F(ReflexesResponsesTest, TimesComeFromTheCounterWithTheOverheadOffEachButNotTheAverage) {
    frmReflexesTest1& w = OpenWithTest(5);
    tolvik::PerfCallOverhead = 5'000'000;
    w.btnStart_Click();
    // 9e18 lies just below the int64 maximum of about 9.22e18, and far + 349'900'000 still fits.
    const int64_t far = 9'000'000'000'000'000'000;  // tick differences stay exact this far up
    RespondToStimulus(CorrectFor(5), far, 349'900'000);
    EXPECT_EQ(w.lblTime(0).Caption(), "0.34");  // 0.3449 s
    EXPECT_EQ(w.lblTime(10).Caption(), "0.35");  // 0.3499 s
    // A wrong response in between adds nothing to the total or the correct count, so the later
    // average divides by 2, not 3.
    RespondToStimulus(WrongFor(5), far, 1'000'000);
    EXPECT_EQ(w.lblTime(1).Caption(), "");
    EXPECT_EQ(w.lblAns(1).Caption(), "誤");
    RespondToStimulus(CorrectFor(5), 1'000, 125'505'000'000);
    EXPECT_EQ(w.lblTime(2).Caption(), "125.50");
    EXPECT_EQ(w.lblTime(10).Caption(), "62.93");  // (0.3499 + 125.505) / 2
    EXPECT_EQ(w.lblAns(10).Caption(), "2");
    EXPECT_EQ(tolvik::ReactionTickTotal, 349'900'000 + 125'505'000'000);
}

TEST_F(ReflexesResponsesTest, WithoutAFrequencyTimesStayBlankAndTheCountsGoOn) {
    // A frequency source returning 0 leaves PerfFrequency at 0 after calibration; every time
    // caption then stays blank, while marks and counts are still kept.
    platform::SetPerformanceFrequencyForTest([] { return int64_t(0); });
    frmReflexesTest1& w = OpenWithTest(1);
    ASSERT_EQ(tolvik::PerfFrequency, 0);
    w.btnStart_Click();
    RespondToStimulus({0, kLeft}, 100, 300'000'000);
    EXPECT_EQ(Times(), QStringList(11, ""));
    EXPECT_EQ(w.lblAns(0).Caption(), "正");
    EXPECT_EQ(w.lblAns(10).Caption(), "1");
}

// Format00 writes two decimals and rounds halves away from zero. 0.125 is exact in binary and
// becomes 0.13; −0.125 becomes −0.13; −0.004 becomes 0.00 with no sign. 9.995 reaching 10.00 and
// 999.999 reaching 1000.00 show the carry into a new digit.
TEST_F(ReflexesResponsesTest, FormatRoundsHalfAwayFromZero) {
    const std::pair<double, QString> doubles[] = {
        {0, "0.00"},      {0.3449, "0.34"},      {125.5, "125.50"}, {0.005, "0.01"},   {0.125, "0.13"},
        {0.994999, "0.99"}, {9.995, "10.00"},    {999.999, "1000.00"}, {12345.678, "12345.68"},
        {-0.004, "0.00"}, {-0.125, "-0.13"},
    };
    for (const auto& [value, text] : doubles) EXPECT_EQ(tolvik::Format00(value), text) << value;
    EXPECT_EQ(tolvik::Format00(0.3449f), "0.34");
    EXPECT_EQ(tolvik::Format00(0.345f), "0.35");  // the float just below 0.345 reads as 0.345
    EXPECT_EQ(tolvik::Format00(1.005f), "1.01");
}

// Calibration reads the counter twice and keeps the difference as the cost of one reading. With
// two equal queued readings that cost is 0; with the real counter, both stored readings must lie
// between readings taken just before and just after.
TEST_F(ReflexesResponsesTest, CalibrationTakesOneReadingsCost) {
    counts = {40, 40};
    tolvik::PerfTimerCalibrate();
    EXPECT_EQ(tolvik::PerfFrequency, 1'000'000'000);
    EXPECT_EQ(tolvik::PerfCallOverhead, 0);  // two equal readings: plain differences
    // nullptr removes the scripted counter, so the real one is read.
    platform::SetPerformanceCounterForTest(nullptr);
    int64_t before, after;
    platform::QueryPerformanceCounter(&before);
    tolvik::PerfTimerCalibrate();
    platform::QueryPerformanceCounter(&after);
    EXPECT_GE(tolvik::PerfCountStart, before);
    EXPECT_GE(tolvik::PerfCountEnd, tolvik::PerfCountStart);
    EXPECT_LE(tolvik::PerfCountEnd, after);
    EXPECT_EQ(tolvik::PerfCallOverhead, tolvik::PerfCountEnd - tolvik::PerfCountStart);
}

// ---- The run's end ----

TEST_F(ReflexesResponsesTest, TheTenthResponseEndsTheRunWhateverItIs) {
    struct Case {
        int test;
        Kind last;
        std::vector<std::pair<int, QString>> squares;  // end display
        QString question;
    };
    // The end caption goes on square 0 for tests 1 and 2, is split over squares 1 and 2 for test 3
    // and over squares 3 and 4 for test 4, and goes in the question box for tests 6 and 8.
    const Case cases[] = {
        {1, Kind::Correct, {{0, "終了"}}, ""},
        {2, Kind::Wrong, {{0, "終了"}}, ""},
        {3, Kind::FalseStart, {{1, "終"}, {2, "了"}}, ""},
        {4, Kind::Correct, {{3, "終"}, {4, "了"}}, ""},
        {6, Kind::Wrong, {}, "終了"},
        {8, Kind::FalseStart, {}, "終了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        frmReflexesTest1& w = OpenWithTest(c.test);
        // With no overhead, displayed times equal the raw differences.
        tolvik::PerfCallOverhead = 0;
        w.btnStart_Click();
        // Nine correct responses of 200'000'000 to 280'000'000 ticks sum to 2'160'000'000, an
        // average of 0.24 s.
        for (int i = 0; i < 9; ++i) RespondToStimulus(CorrectFor(c.test), 1'000'000, 200'000'000 + 10'000'000 * i);
        EXPECT_EQ(w.lblTime(10).Caption(), "0.24");
        // No stimulus is shown first, so this response is a false start.
        if (c.last == Kind::FalseStart) Respond(CorrectFor(c.test));
        else RespondToStimulus(c.last == Kind::Correct ? CorrectFor(c.test) : WrongFor(c.test), 1'000'000, 300'000'000);
        // A correct tenth of 300'000'000 ticks gives 2'460'000'000 / 10 = 0.246, shown as 0.25. A
        // wrong or false tenth keeps the nine-response average, because the average divides by the
        // correct count.
        const QString average = c.last == Kind::Correct ? "0.25" : "0.24";
        EXPECT_EQ(w.lblTime(9).Caption(), c.last == Kind::Correct ? "0.30" : c.last == Kind::FalseStart ? "フライング" : "");
        EXPECT_EQ(w.lblTime(10).Caption(), average);
        // The average is also copied to the test's own entry in the per-test column, at index test
        // − 1.
        EXPECT_EQ(w.lblTestTime(c.test - 1).Caption(), average);
        EXPECT_EQ(w.ResponseCount, 10);
        EXPECT_EQ(w.StimulusShown, 0);
        // The tenth response stops the timer, so no new question follows.
        EXPECT_FALSE(w.Timer1.Enabled());
        for (const auto& [square, caption] : c.squares) {
            EXPECT_EQ(w.lblTest1(square).Caption(), caption);
            EXPECT_EQ(Back(w.lblTest1(square)), Rgb(255, 255, 255));
        }
        EXPECT_EQ(w.lblNumber(0).Caption(), c.question);
        EXPECT_EQ(sounds.size(), 10);

        // Later clicks are ignored: no sound, no change.
        const QStringList times = Times(), marks = Marks();
        // Both a click on the right answer and a click on the question box (index 0, button 0) are
        // tried after the end.
        Respond(CorrectFor(c.test));
        Respond({0, 0});
        EXPECT_EQ(sounds.size(), 10);
        EXPECT_EQ(Times(), times);
        EXPECT_EQ(Marks(), marks);
        EXPECT_EQ(w.ResponseCount, 10);
        w.Unload();
        sounds.clear();
    }
}

// Five wrong responses and five false starts leave the correct count at 0, so the row-10 time and
// count and the preset test-7 average all end blank.
TEST_F(ReflexesResponsesTest, ARunWithoutACorrectResponseLeavesTheAverageBlank) {
    frmReflexesTest1& w = OpenWithTest(7);
    w.lblTestTime(6).SetCaption("0.50");
    w.btnStart_Click();
    for (int i = 0; i < 10; ++i) {
        // On odd rounds the previous response has just been judged and no stimulus shows, so this
        // click lands before one.
        if (i % 2) Respond(CorrectFor(7));  // false start
        else RespondToStimulus(WrongFor(7), 0, 500'000'000);
    }
    EXPECT_EQ(w.lblTime(10).Caption(), "");
    EXPECT_EQ(w.lblAns(10).Caption(), "");
    EXPECT_EQ(w.lblTestTime(6).Caption(), "");
    EXPECT_EQ(Marks().mid(0, 4), QStringList({"誤", "", "誤", ""}));
    EXPECT_EQ(Times().mid(0, 4), QStringList({"", "フライング", "", "フライング"}));
}

// A freshly shown window is neither started nor showing a stimulus, yet a click still counts as a
// false start and begins the question cycle.
TEST_F(ReflexesResponsesTest, AClickBeforeTheFirstStartInANewWindowIsAFalseStart) {
    frmReflexesTest1& w = Open(2);
    ASSERT_EQ(w.ResponseCount, 0);
    Respond({0, kLeft});
    EXPECT_EQ(w.lblTime(0).Caption(), "フライング");
    EXPECT_EQ(w.ResponseCount, 1);
    EXPECT_TRUE(w.Timer1.Enabled());  // the next question follows
    EXPECT_EQ(sounds.size(), 1);
}

TEST_F(ReflexesResponsesTest, AfterAnotherTestIsChosenMidRunTheNextClickFollowsItsRule) {
    frmReflexesTest1& w = OpenWithTest(1);
    w.btnStart_Click();
    RespondToStimulus({0, kLeft}, 0, 300'000'000);
    counts = {1'000};
    Stimulus();
    // Selecting another test stops the wait timer but leaves StimulusShown at 1, so the next click
    // is judged by test 2's rule rather than taken as a false start.
    w.optTest(1).SetValue(true);  // test 2, while test 1's stimulus shows
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_EQ(w.StimulusShown, 1);
    w.QuestionTarget = 1;  // test 2 wants the right button
    Respond({0, kLeft});
    EXPECT_EQ(w.lblAns(1).Caption(), "誤");
    EXPECT_EQ(w.ResponseCount, 2);
    EXPECT_EQ(w.lblAns(0).Caption(), "正");  // the mark of the earlier response stays
    EXPECT_TRUE(w.Timer1.Enabled());
}

// Judging a response clears StimulusShown and starts a fresh wait, so a second click before the
// next stimulus is a false start.
TEST_F(ReflexesResponsesTest, ASecondClickRightAfterAJudgedResponseIsAFalseStart) {
    frmReflexesTest1& w = OpenWithTest(3);
    w.btnStart_Click();
    RespondToStimulus(CorrectFor(3), 0, 300'000'000);
    Respond(CorrectFor(3));
    EXPECT_EQ(Marks().mid(0, 2), QStringList({"正", ""}));
    EXPECT_EQ(Times().mid(0, 2), QStringList({"0.30", "フライング"}));
}

// ---- Real mouse input and the sound ----

TEST_F(ReflexesResponsesTest, OnlyLeftRightAndMiddleButtonsOnASquareAreResponses) {
    // The window is not started, so each response here is a false start; the test only checks
    // which presses reach the handler and play the sound.
    frmReflexesTest1& w = Open(2);
    QWidget* square = w.lblTest1(0).Widget();
    for (Qt::MouseButton other : {Qt::BackButton, Qt::ForwardButton, Qt::ExtraButton3}) {
        QTest::mousePress(square, other);
        QTest::mouseRelease(square, other);
    }
    EXPECT_EQ(w.ResponseCount, 0);
    EXPECT_TRUE(sounds.isEmpty());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(square, button);
        QTest::mouseRelease(square, button);
    }
    EXPECT_EQ(w.ResponseCount, 3);
    EXPECT_EQ(sounds.size(), 3);
}

TEST_F(ReflexesResponsesTest, TheButtonPressedOnASquareDecidesTestTwo) {
    frmReflexesTest1& w = OpenWithTest(2);
    w.btnStart_Click();
    const Qt::MouseButton buttons[] = {Qt::RightButton, Qt::LeftButton, Qt::MiddleButton};
    for (Qt::MouseButton button : buttons) {
        // Each judged response draws a new question, so the target is set again before every
        // stimulus. Right is correct; left and middle are wrong.
        w.QuestionTarget = 1;
        Stimulus();
        QTest::mousePress(w.lblTest1(0).Widget(), button);
        QTest::mouseRelease(w.lblTest1(0).Widget(), button);
    }
    EXPECT_EQ(Marks().mid(0, 3), QStringList({"正", "誤", "誤"}));
}

// Both presses of one double click reach the handler, so the count and the sounds rise by two.
TEST_F(ReflexesResponsesTest, EveryPressOfADoubleClickCounts) {
    frmReflexesTest1& w = Open(2);
    QWindow* window = w.Window()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseDClick(window, Qt::LeftButton, {}, CentreInWindow(w.lblTest1(0)));
    EXPECT_EQ(w.ResponseCount, 2);
    EXPECT_EQ(sounds.size(), 2);
    w.Unload();

    // Reopening reuses the same window object, so w stays valid and the count goes on from 2.
    Open(1);
    QTest::mouseDClick(w.Window()->windowHandle(), Qt::LeftButton, {}, CentreInWindow(w.lblNumber(3)));
    EXPECT_EQ(w.ResponseCount, 4);  // the run goes on across closing
    EXPECT_EQ(sounds.size(), 4);
}

// A number responds only to a left press and release over the same label; pressing over one label
// and releasing over another, or right-clicking, does nothing. With target 3, lblNumber(2), which
// shows 3, is the correct answer.
TEST_F(ReflexesResponsesTest, ANumberTakesALeftClickReleasedOverIt) {
    frmReflexesTest1& w = Open(1);
    QWindow* window = w.Window()->windowHandle();
    const QPoint three = CentreInWindow(w.lblNumber(2)), four = CentreInWindow(w.lblNumber(3));
    QTest::mousePress(window, Qt::LeftButton, {}, three);
    QTest::mouseRelease(window, Qt::LeftButton, {}, four);  // released over another number
    QTest::mouseClick(window, Qt::RightButton, {}, three);
    EXPECT_EQ(w.ResponseCount, 0);
    EXPECT_TRUE(sounds.isEmpty());
    w.btnStart_Click();
    w.QuestionTarget = 3;
    Stimulus();
    QTest::mouseClick(window, Qt::LeftButton, {}, three);
    EXPECT_EQ(w.lblAns(0).Caption(), "正");
    EXPECT_EQ(sounds.size(), 1);
}

// The click path is resolved against the program directory, and the recorder receives the full
// path of click05.wav there.
TEST_F(ReflexesResponsesTest, TheClickIsTheFileBesideTheProgramOrElseTheDefaultSound) {
    Open(2);
    Respond({0, kLeft});
    EXPECT_EQ(sounds, QStringList{QDir(TOLVIK_PROGRAM_DIR).absoluteFilePath("click05.wav")});
    W().Unload();

    // A click05.wav in the working folder does not count.
    QFile::copy(QDir(TOLVIK_PROGRAM_DIR).absoluteFilePath("click05.wav"), dir.File("click05.wav"));
    testing_support::TempWorkDir elsewhere;
    // With the program directory pointing at a folder that does not exist, the default sound
    // plays, recorded as an empty path, even though a copy sits in dir.
    platform::SetProgramDirectoryForTest(QDir(dir.Path()).absoluteFilePath("nowhere"));
    sounds.clear();
    Open(2);
    Respond({0, kLeft});
    EXPECT_EQ(sounds, QStringList{""});
}

// Reads the standard 44-byte WAV header. u16 joins two bytes low first, and u32 joins two u16
// values the same way. The checked fields are the format code at 20, channels at 22, sample rate
// at 24, bits per sample at 34, and the data size at 40, which must cover every byte after the
// header.
TEST_F(ReflexesResponsesTest, TheShippedClickIsAShortPcmWave) {
    QFile file(QDir(TOLVIK_PROGRAM_DIR).absoluteFilePath("click05.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 44);
    const auto u16 = [&](int at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    const auto u32 = [&](int at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(u32(40), quint32(bytes.size() - 44));
    // 16-bit mono samples take 2 bytes each, so the duration is data bytes / 2 / 44100; for
    // example, 4'410 bytes last 0.05 s.
    const double seconds = (bytes.size() - 44) / 2.0 / 44100;
    EXPECT_GT(seconds, 0.01);
    EXPECT_LT(seconds, 0.1);
    int peak = 0;
    // Peak absolute amplitude over all samples, each read as a signed 16-bit value.
    for (int at = 44; at + 1 < bytes.size(); at += 2) peak = std::max(peak, std::abs(int(qint16(u16(at)))));
    EXPECT_GT(peak, 8000);  // audible, not silence
}

// A RIFF tag followed by filler cannot be decoded. Because decoding runs off the main thread, the
// check replays the sound until the recorder reports the default, giving up after 5000 ms.
TEST_F(ReflexesResponsesTest, AClickFileThatCannotBeDecodedPlaysTheDefaultSound) {
    testing_support::WriteBytes(dir.File("click05.wav"), QByteArray("RIFF") + QByteArray(60, 'j'));
    platform::SetProgramDirectoryForTest(dir.Path());
    Open(2);
    // The file is decoded on the sound's own thread, after the load.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The list is cleared before each try, so only the latest play is compared.
            sounds.clear();
            W().ClickSound().Play();
            return sounds == QStringList{""};
        },
        5000));
}
