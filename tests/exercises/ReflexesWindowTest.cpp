/*
 * Checks the reflex window apart from responses: what loading shows for each group, what selecting
 * a test clears and keeps, how the start window and closing affect a loaded window, and how
 * questions, waits and stimuli are drawn. Where a test needs exact values, random draws are fed
 * through FeedRandomForTest; otherwise they come from the fixture's fixed seed. Counter readings
 * come from the fixture's queue.
 */
#include "ReflexesTestSupport.h"
#include "platform/Fonts.h"
#include "shell/frmStart.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <set>
#include <tuple>

using platform::Rgb;
using tolvik::frmReflexesTest1;

namespace {

QColor Back(const platform::forms::Control& control) {
    return control.Widget()->palette().color(QPalette::Window);
}

}  // namespace

// ---- Load, selection, closing ----

TEST_F(ReflexesWindowTest, OpensForEitherGroupWithItsFirstTest) {
    struct Case {
        int group;
        QString name;
        int firstOption, panel;
        QString title, instruction;
    };
    // Group 1 opens on test 5 (option 4, panel 3) and group 2 on test 1 (option 0, panel 0);
    // CurrentTest is the option index + 1.
    const Case cases[] = {
        {1, "数字と計算", 4, 3, "テスト５", "数字をクリック"},
        {2, "判断と動作", 0, 0, "テスト１", "下の四角が青になったら"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        frmReflexesTest1& w = Open(c.group);
        EXPECT_EQ(w.Window()->windowTitle(), c.name);
        EXPECT_EQ(w.Label1.Caption(), c.name);
        // Only the group's own frame of options shows, and both frames share one position.
        EXPECT_EQ(w.Frame3.Visible(), c.group == 1);
        EXPECT_EQ(w.Frame2.Visible(), c.group == 2);
        EXPECT_EQ(w.Frame3.Left(), w.Frame2.Left());
        EXPECT_EQ(w.Frame3.Top(), w.Frame2.Top());
        EXPECT_EQ(w.CurrentTest, c.firstOption + 1);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(w.optTest(k).Value(), k == c.firstOption) << k;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(w.fraTestPlace(p).Visible(), p == c.panel) << p;
        EXPECT_EQ(w.fraTestPlace(c.panel).Caption(), c.title);
        // The instruction sits in Label2(5) for group 1 and in Label2(0) for group 2.
        EXPECT_EQ(w.Label2(c.group == 1 ? 5 : 0).Caption(), c.instruction);
        EXPECT_EQ(w.Window()->focusWidget(), w.btnEnd.Widget());
        EXPECT_EQ(tolvik::PerfFrequency, 1'000'000'000);  // calibrated by the selection
        w.Unload();
    }
}

TEST_F(ReflexesWindowTest, LoadSetsCaptionsFontsAndBlankSquares) {
    // lblNumber(1) to lblNumber(8) show 2 to 9, so a number label shows its index + 1, while
    // lblNumber(0) is the question box.
    frmReflexesTest1& w = Open(2);
    EXPECT_EQ(w.optTest(0).Caption(), "①四角が青くなったら、四角をマウスでクリックします。");
    EXPECT_EQ(w.optTest(3).Caption(), "④２つの四角が表示されます。青くなった四角を指示された右または左のボタンでクリックします。");
    EXPECT_EQ(w.optTest(7).Caption(), "④割り算が表示されます。一覧表の中で答えの数字をマウスでクリックします。");
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(w.lblTest1(n).Caption(), "") << n;  // the design's 右 and 左 are blanked
        EXPECT_EQ(Back(w.lblTest1(n)), Rgb(255, 255, 255)) << n;
        EXPECT_EQ(w.lblTest1(n).Font().pixelSize(), 187) << n;  // 140 pt
    }
    EXPECT_EQ(w.lblNumber(0).Font().pixelSize(), 88);  // 66 pt
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(w.lblNumber(k).Caption(), QString::number(k + 1));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(w.lblTestTime(k).Caption(), "");
    EXPECT_EQ(w.fraTestPlace(0).Left(), 420);
    EXPECT_EQ(w.fraTestPlace(3).Top(), 240);
    // The click path is built from the program directory that the fixture sets.
    EXPECT_EQ(w.ClickSound().Path(), QDir(TOLVIK_PROGRAM_DIR).absoluteFilePath("click05.wav"));
}

// The labels drawn in the button-face colour, as the window paints them:
// a point inside each label's edge, clear of its border and its text.
TEST_F(ReflexesWindowTest, ButtonFaceLabelsArePaintedInTheButtonFaceColour) {
    frmReflexesTest1& w = Open(1);
    std::vector<std::pair<QString, platform::forms::Label*>> labels{{"Label1", &w.Label1}};
    for (int k = 1; k <= 8; ++k) labels.emplace_back(QString("lblNumber(%1)").arg(k), &w.lblNumber(k));
    for (int i = 0; i <= 10; ++i) labels.emplace_back(QString("lblTime(%1)").arg(i), &w.lblTime(i));
    // The grabbed image is in device pixels, so each point is mapped from label to window
    // coordinates and then scaled by the device pixel ratio before sampling.
    const QImage window = w.Window()->grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    for (const auto& [name, label] : labels) {
        QWidget* widget = label->Widget();
        ASSERT_TRUE(widget->isVisible()) << name.toStdString();
        const QPoint inside = widget->mapTo(w.Window(), QPoint(4, 4));
        // name() gives a #rrggbb string, so alpha plays no part in the comparison.
        EXPECT_EQ(window.pixelColor(inside * ratio).name(), Rgb(240, 240, 240).name()) << name.toStdString();
    }
}

TEST_F(ReflexesWindowTest, SelectingATestShowsItsPanelAndKeepsMarksAndAverages) {
    struct Case {
        int test, panel;
        QString title;
        int instructionLabel;
        QString instruction;
    };
    // Tests 1 and 2 share panel 0; tests 6, 7 and 8 share panel 3 and its title.
    const Case cases[] = {
        {2, 0, "テスト２", 0, "下の文字を表示どおりに"}, {1, 0, "テスト１", 0, "下の四角が青になったら"},
        {3, 1, "テスト３", 2, "青くなった四角をクリック"}, {4, 2, "テスト４", 3, "青くなった四角を"},
        {5, 3, "テスト５", 5, "数字をクリック"},         {6, 3, "テスト６", 5, "答えをクリック"},
        {7, 3, "テスト６", 5, "答えをクリック"},         {8, 3, "テスト６", 5, "答えをクリック"},
    };
    // One window takes every selection in turn; before each, the columns and captions are filled
    // so the test can see what the selection clears.
    frmReflexesTest1& w = Open(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        for (int i = 0; i <= 10; ++i) {
            w.lblTime(i).SetCaption("1.00");
            w.lblAns(i).SetCaption("正");
        }
        w.lblTestTime(c.test - 1).SetCaption("0.25");
        w.lblTest1(1).SetCaption("終");
        w.lblNumber(0).SetCaption("終了");
        w.ResponseCount = 4;
        w.Timer1.SetInterval(900);
        // Selecting recalibrates: the two queued readings become PerfCountStart and PerfCountEnd,
        // and their difference, 250, becomes the overhead.
        counts = {7'000, 7'250};
        w.optTest(c.test - 1).SetValue(true);
        EXPECT_EQ(w.CurrentTest, c.test);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(w.fraTestPlace(p).Visible(), p == c.panel) << p;
        EXPECT_EQ(w.fraTestPlace(c.panel).Caption(), c.title);
        EXPECT_EQ(w.Label2(c.instructionLabel).Caption(), c.instruction);
        // Times are cleared, but marks, the per-test average and ResponseCount are kept; square
        // and question captions are blanked and the timer is stopped.
        EXPECT_EQ(Times(), QStringList(11, ""));
        EXPECT_EQ(Marks(), QStringList(11, "正"));
        EXPECT_EQ(w.lblTestTime(c.test - 1).Caption(), "0.25");
        EXPECT_EQ(w.lblTest1(1).Caption(), "");
        EXPECT_EQ(w.lblNumber(0).Caption(), "");
        EXPECT_FALSE(w.Timer1.Enabled());
        EXPECT_EQ(w.ResponseCount, 4);
        EXPECT_EQ(tolvik::PerfCountStart, 7'000);
        EXPECT_EQ(tolvik::PerfCountEnd, 7'250);
        EXPECT_EQ(tolvik::PerfCallOverhead, 250);
    }
}

TEST_F(ReflexesWindowTest, StartWindowBringsTheOpenWindowToTheFrontWithoutANewLoad) {
    tolvik::StartWindow().Show();
    tolvik::StartWindow().btnTraining_Click(1);
    frmReflexesTest1& w = W();
    ASSERT_TRUE(w.IsLoaded());
    w.optTest(6).SetValue(true);
    w.lblTestTime(6).SetCaption("0.50");
    tolvik::StartWindow().btnTraining_Click(2);  // the other group's button
    // Only TrainingType changes: the loaded window keeps its group-1 caption, its selected test 7
    // and its average, since no new load runs.
    EXPECT_EQ(tolvik::TrainingType, 2);
    EXPECT_EQ(w.Label1.Caption(), "数字と計算");
    EXPECT_EQ(w.CurrentTest, 7);
    EXPECT_EQ(w.lblTestTime(6).Caption(), "0.50");
}

TEST_F(ReflexesWindowTest, ClosingDuringAWaitShowsNoStimulusAndReopensBlank) {
    // The start window is shown and hidden so that btnEnd_Click can be seen bringing it back.
    tolvik::StartWindow().Show();
    tolvik::StartWindow().Hide();
    frmReflexesTest1& w = OpenWithTest(3);
    w.btnStart_Click();
    w.lblTestTime(2).SetCaption("0.40");
    EXPECT_TRUE(w.Timer1.Enabled());
    const int16_t wait = w.WaitInterval;
    // Closing stops the timer, so firing it afterwards fails and no stimulus shows; reopening
    // selects group 2's first test and blanks the averages.
    w.btnEnd_Click();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(tolvik::StartWindow().IsVisible());
    EXPECT_FALSE(w.Timer1.FireNow());
    EXPECT_EQ(w.StimulusShown, 0);
    Open(2);
    EXPECT_EQ(w.CurrentTest, 1);
    EXPECT_EQ(w.lblTestTime(2).Caption(), "");
    EXPECT_EQ(w.WaitInterval, wait);  // the run state stays with the window object
    EXPECT_FALSE(w.Timer1.Enabled());
}

// ---- Questions and stimuli ----

TEST_F(ReflexesWindowTest, StartResetsTheRunAndStartsAWait) {
    frmReflexesTest1& w = OpenWithTest(4);
    for (int i = 0; i <= 10; ++i) {
        w.lblTime(i).SetCaption("x");
        w.lblAns(i).SetCaption("正");
    }
    w.lblTestTime(3).SetCaption("0.33");
    w.ResponseCount = 10;
    w.CorrectCount = 7;
    tolvik::ReactionTickTotal = 99;
    // Start clears both columns, the counts and the tick total but keeps the per-test average, and
    // runs the timer with the drawn WaitInterval.
    w.btnStart_Click();
    EXPECT_EQ(Times(), QStringList(11, ""));
    EXPECT_EQ(Marks(), QStringList(11, ""));
    EXPECT_EQ(w.ResponseCount, 0);
    EXPECT_EQ(w.CorrectCount, 0);
    EXPECT_EQ(tolvik::ReactionTickTotal, 0);
    EXPECT_EQ(w.lblTestTime(3).Caption(), "0.33");
    EXPECT_EQ(w.StimulusShown, 0);
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Interval(), w.WaitInterval);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(Back(w.lblTest1(n)), Rgb(255, 255, 255));
}

TEST_F(ReflexesWindowTest, WaitCoversEightHundredToSeventeenNinetyNine) {
    frmReflexesTest1& w = OpenWithTest(1);
    // The wait is 800 plus the draw × 1000, cut to an integer: 0.4999 gives 800 + 499 = 1299, and
    // the largest double below 1 gives 1799.
    const std::pair<double, int> draws[] = {{0.0, 800}, {0.4999, 1299}, {0.5, 1300}, {1 - 0x1.0p-53, 1799}};
    for (auto [r, wait] : draws) {
        platform::FeedRandomForTest({0.0, r});  // the question, then the wait
        w.Test1QuestionMake();
        EXPECT_EQ(w.WaitInterval, wait) << r;
        EXPECT_EQ(w.Timer1.Interval(), wait);
    }
}

TEST_F(ReflexesWindowTest, SquareTestsShowTheirStimuli) {
    struct Case {
        int test, target, operand;
        int blueSquare;
        QString caption;
    };
    // Test 1 uses square 0 with no caption; test 2 uses square 0 with the side word for its
    // target; test 3 uses square 2 for target 1 and square 1 otherwise; test 4 uses square 4 or 3
    // by target, with the side word chosen by operand 1.
    const Case cases[] = {
        {1, 0, 0, 0, ""},   {1, 1, 0, 0, ""},   {2, 1, 0, 0, "右"}, {2, 0, 0, 0, "左"},  {3, 1, 0, 2, ""},
        {3, 0, 0, 1, ""},   {4, 1, 2, 4, "右"}, {4, 1, 1, 4, "左"}, {4, 0, 2, 3, "右"}, {4, 0, 1, 3, "左"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.test << "/" << c.target << "/" << c.operand);
        frmReflexesTest1& w = OpenWithTest(c.test);
        w.btnStart_Click();
        for (int n = 0; n < 5; ++n) EXPECT_EQ(Back(w.lblTest1(n)), Rgb(255, 255, 255));
        w.QuestionTarget = static_cast<int16_t>(c.target);
        w.QuestionOperand1 = static_cast<int16_t>(c.operand);
        // The single queued reading is taken as the stimulus shows and stored as PerfCountStart.
        counts = {123'456};
        Stimulus();
        EXPECT_FALSE(w.Timer1.Enabled());
        EXPECT_EQ(w.StimulusShown, 1);
        EXPECT_EQ(tolvik::PerfCountStart, 123'456);
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(Back(w.lblTest1(n)), n == c.blueSquare ? Rgb(0, 0, 255) : Rgb(255, 255, 255)) << n;
            EXPECT_EQ(w.lblTest1(n).Caption(), n == c.blueSquare ? c.caption : "") << n;
        }
        w.Unload();
    }
}

TEST_F(ReflexesWindowTest, QuestionMakersDrawWithinTheirRanges) {
    // Indexed by test number 1 to 8, these sets gather every value seen, so the range ends can be
    // checked after 600 questions per test.
    std::set<int> targets[9], firsts[9], seconds[9];
    std::set<QString> shown[9];
    for (int test = 1; test <= 8; ++test) {
        frmReflexesTest1& w = OpenWithTest(test);
        w.btnStart_Click();
        for (int q = 0; q < 600; ++q) {
            // Each click draws the next question, and ResponseCount is reset so the run never
            // reaches its tenth response and stops.
            if (q) w.lblNumber_Click(0);  // a false start: the next question
            w.ResponseCount = 0;
            const int a = w.QuestionTarget, b = w.QuestionOperand1, c = w.QuestionOperand2;
            targets[test].insert(a);
            if (test >= 5) {
                ASSERT_GE(a, 2);
                ASSERT_LE(a, 9);
            } else {
                ASSERT_TRUE(a == 0 || a == 1);
            }
            if (test == 4) {
                ASSERT_TRUE(b == 1 || b == 2);
            }
            if (test == 5 || test == 6) {
                ASSERT_GE(b, 1);
                ASSERT_LE(b, a - 1);
                ASSERT_EQ(b + c, a);
            }
            if (test == 7) {
                ASSERT_EQ(b - c, a);
            }
            if (test == 8) {
                ASSERT_EQ(b, a * c);
            }
            if (test >= 4) firsts[test].insert(b), seconds[test].insert(c);
            Stimulus();
            if (test >= 5) shown[test].insert(w.lblNumber(0).Caption());
        }
        w.Unload();
    }
    // With targets 2 to 9 and operand 2 from 1 to 9, test 7's operand 1 (target + operand 2) runs
    // from 3 to 18, and test 8's (target × operand 2) runs from 2 to 81.
    for (int test = 5; test <= 8; ++test) EXPECT_EQ(targets[test].size(), 8u) << test;
    EXPECT_EQ(firsts[4], (std::set<int>{1, 2}));
    EXPECT_EQ(*firsts[7].begin(), 3);
    EXPECT_EQ(*firsts[7].rbegin(), 18);
    EXPECT_EQ(seconds[7], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(*firsts[8].begin(), 2);
    EXPECT_EQ(*firsts[8].rbegin(), 81);
    EXPECT_EQ(seconds[8], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const QString& text : shown[5]) EXPECT_TRUE(QRegularExpression("^[2-9]$").match(text).hasMatch()) << qPrintable(text);
    // Test 6 never shows a zero addend, so answer 2 can only appear as 1 + 1.
    EXPECT_TRUE(shown[6].count("1 + 1"));
    EXPECT_FALSE(shown[6].count("0 + 2"));
    EXPECT_FALSE(shown[6].count("2 + 0"));
    EXPECT_TRUE(shown[7].count("18 - 9"));
    EXPECT_TRUE(shown[8].count("81 ÷ 9"));
    EXPECT_TRUE(shown[8].count("9 ÷ 1"));
}

TEST_F(ReflexesWindowTest, AdditionWithAnswerTwoIsAlwaysOnePlusOne) {
    frmReflexesTest1& w = OpenWithTest(6);
    // With answer 2, the first addend has only one allowed value, 1, whatever the draw.
    for (double r : {0.0, 0.5, 1 - 0x1.0p-53}) {
        platform::FeedRandomForTest({0.0, r, 0.0});  // answer 2, the addend, the wait
        w.AddQuestionMake();
        Stimulus();
        EXPECT_EQ(w.lblNumber(0).Caption(), "1 + 1") << r;
    }
    // The top draws give answer 9 with first addend 8; a zero addend draw with answer 9 gives 1 +
    // 8, so the first addend runs from 1 to answer − 1.
    platform::FeedRandomForTest({1 - 0x1.0p-53, 1 - 0x1.0p-53, 0.0});
    w.AddQuestionMake();
    Stimulus();
    EXPECT_EQ(w.lblNumber(0).Caption(), "8 + 1");
    platform::FeedRandomForTest({1 - 0x1.0p-53, 0.0, 0.0});
    w.AddQuestionMake();
    EXPECT_EQ(w.lblNumber(0).Caption(), "");  // blank during the wait
    Stimulus();
    EXPECT_EQ(w.lblNumber(0).Caption(), "1 + 8");
}

TEST_F(ReflexesWindowTest, StartReseedsFromTheClock) {
    // Without a fixed seed, Start seeds from the clock, so six starts must not all draw the same
    // first question and wait.
    platform::SetRandomSeedForTest(std::nullopt);
    frmReflexesTest1& w = OpenWithTest(8);
    std::set<std::tuple<int, int, int>> runs;
    for (int run = 0; run < 6; ++run) {
        w.btnStart_Click();
        std::tuple<int, int, int> first{w.QuestionOperand1, w.QuestionOperand2, w.WaitInterval};
        runs.insert(first);
    }
    EXPECT_GT(runs.size(), 1u);
}
