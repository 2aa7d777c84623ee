#include "common/TestSupport.h"
#include "platform/PerfCounter.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::forms;

namespace {

// A window with one control of each kind; every handler appends to `log`.
class ControlsForm : public Form {
public:
    ControlsForm() : Form("frmControls", ScaleMode::Twips) {
        txt.OnChange([this] { log << "txt"; });
        chk.OnClick([this] { log << "chk"; });
        for (int i = 0; i < opt.Count(); ++i) opt(i).OnClick([this, i] { log << "opt" + QString::number(i); });
        cmb.OnClick([this] { log << "cmb:" + cmb.Text(); });
        tmr.OnTimer([this] { log << "tick"; });
        grd.OnClick([this] { log << "grd:" + QString::number(grd.Row()); });
        fra.OnMouseDown([this](int b, int s, double x, double y) {
            log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        vsb.OnChange([this] { log << "vsb:" + QString::number(vsb.Value()); });
    }

    QStringList log;
    TextBox txt;
    CheckBox chk;
    ControlArray<OptionButton> opt{3};
    ComboBox cmb;
    Timer tmr;
    Grid grd;
    Frame fra;
    Label lbl;
    VScrollBar vsb;

protected:
    void BuildControls() override {
        SetClientSize(9000, 9000);
        txt.Create(*this, {0, 0, 1500, 375});
        chk.Create(*this, {0, 450, 1500, 300}, "c");
        for (int i = 0; i < 3; ++i) opt(i).Create(*this, {0, 900 + 300.0 * i, 1500, 300}, "o");
        opt(0).SetValue(true);
        cmb.Create(*this, {0, 2000, 1500, 315});
        tmr.Create(*this, 0, true);
        grd.Create(*this, {3000, 0, 4500, 3000}, 3, 1);
        fra.Create(*this, {0, 4500, 3000, 3000}, "f");
        lbl.Create(fra, {1500, 1500, 900, 300}, "in frame");
        vsb.Create(*this, {8000, 0, 255, 3000});
        vsb.SetRange(1, 10);
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show();
        form.log.clear();
    }
    void TearDown() override { form.Unload(); }
    ControlsForm form;
};

}  // namespace

TEST_F(ControlsTest, DesignValuesRunNoHandlers) {
    ControlsForm fresh;
    fresh.Show();
    EXPECT_TRUE(fresh.log.isEmpty());
    EXPECT_TRUE(fresh.opt(0).Value());
    EXPECT_EQ(fresh.vsb.Value(), 1);
    fresh.Unload();
}

TEST_F(ControlsTest, ValuesSetFromCodeRunTheHandlerOnceAndOnlyOnChange) {
    struct Step {
        std::function<void()> set;
        QStringList expected;
    };
    const Step steps[] = {
        {[&] { form.txt.SetText("a"); }, {"txt"}},
        {[&] { form.txt.SetText("a"); }, {}},
        {[&] { form.chk.SetValue(1); }, {"chk"}},
        {[&] { form.chk.SetValue(1); }, {}},
        {[&] { form.chk.SetValue(0); }, {"chk"}},
        {[&] { form.opt(2).SetValue(true); }, {"opt2"}},
        {[&] { form.opt(2).SetValue(true); }, {}},
        {[&] { form.opt(1).SetValue(true); }, {"opt1"}},
        {[&] { form.vsb.SetValue(5); }, {"vsb:5"}},
        {[&] { form.vsb.SetValue(5); }, {}},
    };
    for (const Step& step : steps) {
        form.log.clear();
        step.set();
        EXPECT_EQ(form.log, step.expected);
    }
    EXPECT_FALSE(form.opt(2).Value());  // one selected option per container
    EXPECT_TRUE(form.opt(1).Value());
}

TEST_F(ControlsTest, FillingAListSelectsNothingAndClearingRunsNothing) {
    for (const char* item : {"x", "y", "z"}) form.cmb.AddItem(item);
    EXPECT_EQ(form.cmb.ListIndex(), -1);
    EXPECT_EQ(form.cmb.Text(), "");
    form.cmb.SetListIndex(1);
    form.cmb.SetListIndex(1);
    form.cmb.AddItem("w");  // adding keeps the selection
    EXPECT_EQ(form.cmb.ListIndex(), 1);
    form.cmb.Clear();
    EXPECT_EQ(form.cmb.ListIndex(), -1);
    EXPECT_EQ(form.log, QStringList{"cmb:y"});
}

TEST_F(ControlsTest, UserActionsRunTheSameHandlers) {
    QTest::keyClicks(form.txt.Widget(), "ab");
    QTest::mouseClick(form.chk.Widget(), Qt::LeftButton);
    QTest::mouseClick(form.opt(1).Widget(), Qt::LeftButton);
    QTest::mouseClick(form.opt(1).Widget(), Qt::LeftButton);  // already selected
    form.cmb.AddItem("p");
    form.cmb.AddItem("q");
    auto* combo = static_cast<QComboBox*>(form.cmb.Widget());
    for (int i : {0, 1}) {  // what a choice from the drop-down list does
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    EXPECT_EQ(form.log, QStringList({"txt", "txt", "chk", "opt1", "cmb:p", "cmb:q"}));
}

TEST_F(ControlsTest, TimerTicksOnlyWhenOnWithAnInterval) {
    EXPECT_FALSE(form.tmr.FireNow());  // interval 0 never ticks
    form.tmr.SetInterval(50);
    EXPECT_TRUE(form.tmr.FireNow());
    form.tmr.SetEnabled(false);
    EXPECT_FALSE(form.tmr.FireNow());
    EXPECT_EQ(form.log, QStringList{"tick"});
}

TEST_F(ControlsTest, TimerIsNeverEarlyAndRestartsWhenSet) {
    QElapsedTimer clock;
    form.tmr.SetInterval(40);
    clock.start();
    QTest::qWait(20);
    form.tmr.SetInterval(40);  // a fresh countdown from here
    const qint64 restarted = clock.nsecsElapsed();
    qint64 tickedAt = 0;
    form.tmr.OnTimer([&] {
        if (!tickedAt) tickedAt = clock.nsecsElapsed();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return tickedAt != 0; }, 2000));
    EXPECT_GE(tickedAt - restarted, 40'000'000);
}

// Long waits run on Qt's timer first and on the precise wake for their last
// stretch; restarting in either stage drops the old deadline.
TEST_F(ControlsTest, TimerIsNeverEarlyInEitherStageOfALongWait) {
    std::vector<qint64> ticks;
    form.tmr.OnTimer([&] {
        ticks.push_back(platform::MonotonicNanoseconds());
        form.tmr.SetEnabled(false);
    });
    for (int interval : {150, 60}) {
        ticks.clear();
        form.tmr.SetInterval(interval);
        form.tmr.SetEnabled(true);
        QTest::qWait(30);  // 150: still on Qt's timer; 60: on the precise wake
        const qint64 restarted = platform::MonotonicNanoseconds();
        form.tmr.SetInterval(interval);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ticks.empty(); }, 3000)) << interval;
        QTest::qWait(interval);
        ASSERT_EQ(ticks.size(), 1u) << interval;
        EXPECT_GE(ticks[0] - restarted, qint64(interval) * 1'000'000) << interval;
    }
}

TEST_F(ControlsTest, TimerStopsWithItsWindow) {
    form.tmr.SetInterval(10);
    form.Unload();
    EXPECT_FALSE(form.tmr.Enabled());
    EXPECT_FALSE(form.tmr.FireNow());
    QTest::qWait(30);
    EXPECT_TRUE(form.log.isEmpty());
    form.Show();
}

TEST_F(ControlsTest, FrameMouseEventsAreInTwipsAndOnlyForItsOwnSurface) {
    QTest::mousePress(form.fra.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 30));
    QTest::mouseRelease(form.fra.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 30));
    QTest::mousePress(form.lbl.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(form.lbl.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form.log, QStringList{"down 2 1 300 450"});
}

TEST_F(ControlsTest, GridHoldsCellsAndReportsClicksOnRows) {
    Grid& grd = form.grd;
    grd.SetTextMatrix(0, 1, "head");
    for (int i = 1; i <= 3; ++i) grd.AddItem({QString::number(i), "name" + QString::number(i), "id"});
    EXPECT_EQ(grd.Rows(), 4);
    EXPECT_EQ(grd.TextMatrix(2, 1), "name2");
    grd.SetRow(1);
    EXPECT_EQ(grd.Row(), 1);
    EXPECT_EQ(grd.Col(), 1);  // the first column that is not fixed
    EXPECT_TRUE(form.log.isEmpty());

    grd.SetColWidth(2, 0);
    auto* view = static_cast<QTableView*>(grd.Widget());
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_EQ(view->columnWidth(1), 64);  // 960 twips

    const QRect cell = view->visualRect(grd.Model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.log, QStringList{"grd:3"});

    grd.RemoveItem(1);
    EXPECT_EQ(grd.Rows(), 3);
    EXPECT_EQ(grd.TextMatrix(1, 1), "name2");
    EXPECT_EQ(grd.TextMatrix(0, 1), "head");
}

TEST_F(ControlsTest, GridScrollsARowToTheTopAsFarAsItCan) {
    Grid& grd = form.grd;
    for (int i = 1; i <= 40; ++i) grd.AddItem({QString::number(i)});
    grd.SetTopRow(5);
    EXPECT_EQ(grd.TopRow(), 5);
    grd.SetTopRow(40);
    EXPECT_LT(grd.TopRow(), 40);
    EXPECT_GT(grd.TopRow(), 5);
}

// Option buttons of a frame inside a frame form a group of their own.
TEST(OptionGroups, ArePerContainerNotPerSubtree) {
    class NestedForm : public Form {
    public:
        NestedForm() : Form("frmNested", ScaleMode::Twips) {}
        Frame outer, inner;
        ControlArray<OptionButton> outerOpt{2}, innerOpt{2};

    protected:
        void BuildControls() override {
            outer.Create(*this, {0, 0, 6000, 3000}, "outer");
            for (int i : {0, 1}) outerOpt(i).Create(outer, {150, 300 + 300.0 * i, 1500, 300}, "o");
            inner.Create(outer, {3000, 300, 2500, 2000}, "inner");
            for (int i : {0, 1}) innerOpt(i).Create(inner, {150, 300 + 300.0 * i, 1500, 300}, "i");
        }
    } form;
    form.Show();
    form.innerOpt(1).SetValue(true);
    form.outerOpt(0).SetValue(true);
    form.outerOpt(1).SetValue(true);
    EXPECT_FALSE(form.outerOpt(0).Value());
    EXPECT_TRUE(form.innerOpt(1).Value());
    QTest::mouseClick(form.innerOpt(0).Widget(), Qt::LeftButton);
    EXPECT_FALSE(form.innerOpt(1).Value());
    EXPECT_TRUE(form.outerOpt(1).Value());
    form.outerOpt(1).SetValue(false);  // code may leave a group with none selected
    EXPECT_FALSE(form.outerOpt(1).Value());
    form.Unload();
}
