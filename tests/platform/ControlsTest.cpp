/*
 * Tests the form controls layer from the outside. One window holding a control of each kind logs
 * every handler call, so each test can compare the handlers that ran with those expected. Some
 * tests set values from code and some act as the user would through QTest. Separate forms check
 * option groups in nested frames, and controls destroyed before their widgets. The fixture shows
 * the form and clears the log before each test, and unloads it after.
 */
#include "common/TestSupport.h"
#include "platform/Fonts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <cstring>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::forms;
using namespace testing_support;

namespace {

// A window with one control of each kind; every handler appends to `log`.
class ControlsForm : public Form {
public:
    ControlsForm() : Form("frmControls", ScaleMode::Twips) {
        txt.OnChange([this] { log << "txt"; });
        chk.OnClick([this] { log << "chk"; });
        // Each option's handler captures its own index, so the log names which button of the array
        // ran.
        for (int i = 0; i < opt.Count(); ++i) opt(i).OnClick([this, i] { log << "opt" + QString::number(i); });
        cmb.OnClick([this] { log << "cmb:" + cmb.Text(); });
        grd.OnClick([this] { log << "grd:" + QString::number(grd.Row()); });
        fra.OnMouseDown([this](int b, int s, double x, double y) {
            // Coordinates arrive already converted to the form's scale, so pixel positions show up
            // here in twips.
            log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        vsb.OnChange([this] { log << "vsb:" + QString::number(vsb.Value()); });
    }

    QStringList log;
    TextBox txt;
    CheckBox chk;
    ControlArray<OptionButton> opt{3};
    ComboBox cmb;
    Grid grd;
    Frame fra;
    Label lbl;
    VScrollBar vsb;
    CommandButton btnPlain, btnColoured;

protected:
    void BuildControls() override {
        // In twips; at 15 twips per pixel this is a 600 by 600 pixel client area.
        SetClientSize(9000, 9000);
        txt.Create(*this, {0, 0, 1500, 375});
        chk.Create(*this, {0, 450, 1500, 300}, "c");
        for (int i = 0; i < 3; ++i) opt(i).Create(*this, {0, 900 + 300.0 * i, 1500, 300}, "o");
        opt(0).SetValue(true);
        cmb.Create(*this, {0, 2000, 1500, 315});
        grd.Create(*this, {3000, 0, 4500, 3000}, 3, 1);
        fra.Create(*this, {0, 4500, 3000, 3000}, "f");
        // The label sits inside the frame, which lets the frame test check that clicks on a child
        // never reach the frame's own mouse handler.
        lbl.Create(fra, {1500, 1500, 900, 300}, "in frame");
        vsb.Create(*this, {8000, 0, 255, 3000});
        // The scroll bar starts at the range's minimum, which the design-values test reads back as
        // 1.
        vsb.SetRange(1, 10);
        btnPlain.Create(*this, {0, 8000, 1500, 600}, "plain");
        btnColoured.Create(*this, {1600, 8000, 1500, 600}, "coloured");
        // Only this button gets a back colour; the other one is the plain reference for the button
        // look test.
        btnColoured.SetBackColor(QColor(255, 255, 128));
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Showing runs BuildControls, whose design values must not log anything. The log is
        // cleared anyway so each test starts from an empty list.
        form.Show();
        form.log.clear();
    }
    void TearDown() override { form.Unload(); }
    ControlsForm form;
};

}  // namespace

TEST_F(ControlsTest, DesignValuesRunNoHandlers) {
    // A separate form from the fixture's, so its log has not been cleared since it was shown.
    ControlsForm fresh;
    fresh.Show();
    EXPECT_TRUE(fresh.log.isEmpty());
    // Both values come from BuildControls (SetValue(true) and SetRange(1, 10)), yet neither ran a
    // handler.
    EXPECT_TRUE(fresh.opt(0).Value());
    EXPECT_EQ(fresh.vsb.Value(), 1);
    fresh.Unload();
}

TEST_F(ControlsTest, ValuesSetFromCodeRunTheHandlerOnceAndOnlyOnChange) {
    struct Step {
        std::function<void()> set;
        QStringList expected;
    };
    // The steps run in order and each depends on the state the previous one left. A repeated value
    // must log nothing, and choosing option 1 must only log opt1 even though it clears option 2.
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
    // Adding items leaves the list with no selection, so the text stays empty and no click is
    // logged.
    EXPECT_EQ(form.cmb.ListIndex(), -1);
    EXPECT_EQ(form.cmb.Text(), "");
    form.cmb.SetListIndex(1);
    // Selecting the same index a second time is no change, so only one "cmb:y" appears.
    form.cmb.SetListIndex(1);
    form.cmb.AddItem("w");  // adding keeps the selection
    EXPECT_EQ(form.cmb.ListIndex(), 1);
    // Clearing drops the selection back to -1 without running the click handler, as the final log
    // shows.
    form.cmb.Clear();
    EXPECT_EQ(form.cmb.ListIndex(), -1);
    EXPECT_EQ(form.log, QStringList{"cmb:y"});
}

TEST_F(ControlsTest, UserActionsRunTheSameHandlers) {
    // Two typed characters change the text twice, giving two "txt" entries.
    QTest::keyClicks(form.txt.Widget(), "ab");
    QTest::mouseClick(form.chk.Widget(), Qt::LeftButton);
    QTest::mouseClick(form.opt(1).Widget(), Qt::LeftButton);
    // Clicking an option that is already selected runs no handler, so opt1 is logged just once.
    QTest::mouseClick(form.opt(1).Widget(), Qt::LeftButton);  // already selected
    form.cmb.AddItem("p");
    form.cmb.AddItem("q");
    auto* combo = static_cast<QComboBox*>(form.cmb.Widget());
    // setCurrentIndex alone does not emit activated in Qt. The test emits it to stand for a choice
    // made in the drop-down list, and the handler then reads the new text.
    for (int i : {0, 1}) {  // what a choice from the drop-down list does
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    EXPECT_EQ(form.log, QStringList({"txt", "txt", "chk", "opt1", "cmb:p", "cmb:q"}));
}

TEST_F(ControlsTest, FrameMouseEventsAreInTwipsAndOnlyForItsOwnSurface) {
    // Right button is 2 and Shift is 1. The pixel point (20, 30) becomes (300, 450) at 15 twips
    // per pixel.
    QTest::mousePress(form.fra.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 30));
    QTest::mouseRelease(form.fra.Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 30));
    // A press on the label inside the frame must not reach the frame's handler.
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
    // Row 0 is the fixed header row, and column 0 is fixed as well.
    EXPECT_EQ(grd.Col(), 1);  // the first column that is not fixed
    EXPECT_TRUE(form.log.isEmpty());

    // A width of 0 hides the column in the view instead of drawing it with no width.
    grd.SetColWidth(2, 0);
    auto* view = static_cast<QTableView*>(grd.Widget());
    EXPECT_TRUE(view->isColumnHidden(2));
    // The default column width of 960 twips is 64 pixels at 15 twips per pixel.
    EXPECT_EQ(view->columnWidth(1), 64);  // 960 twips

    const QRect cell = view->visualRect(grd.Model()->index(2, 1));
    // A click on the model row 2 is expected to be reported as grid row 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.log, QStringList{"grd:3"});

    // Removing row 1 shifts the later rows up by one and leaves the fixed header row alone.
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
    // With 40 rows the last one cannot come to the top of the view. The top row stops where the
    // view is scrolled fully down, which lies between 5 and 40.
    grd.SetTopRow(40);
    EXPECT_LT(grd.TopRow(), 40);
    EXPECT_GT(grd.TopRow(), 5);
}

// Scroll reports the user's scrolling of the grid, however it is done, and
// never a scroll made by the program.
TEST_F(ControlsTest, GridReportsEveryScrollByTheUserAndNoneByTheProgram) {
    Grid& grd = form.grd;
    int scrolls = 0;
    grd.OnScroll([&] { ++scrolls; });
    for (int i = 1; i <= 60; ++i) grd.AddItem({QString::number(i), "row " + QString::number(100 - i)});
    // Every one of these program-made changes can move the view, and none may count as a user
    // scroll.
    grd.SetTopRow(20);
    grd.SetRow(55);
    grd.SetRow(2);
    grd.Sort(1);
    grd.RemoveItem(3);
    grd.SetColWidth(1, 3000);
    grd.SetTopRow(1);
    grd.SetRows(50);
    // Gives queued work a chance to run, so that a report made later than the call would still be
    // counted.
    QTest::qWait(10);
    EXPECT_EQ(scrolls, 0);

    QTableView* view = grd.View();
    view->setFocus();
    const auto wheel = [view](int notches) {
        const QPointF at(view->viewport()->rect().center());
        // A negative y angle delta scrolls down in Qt, and 120 is one notch, so wheel(2) scrolls
        // two notches down.
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    struct Case {
        const char* how;
        std::function<void()> act;
        int reports;
    };
    // The cases run in order on one view. "Ctrl+End at the end" reports nothing because the view
    // is already at the bottom. "Up within the view" moves to a row that is still visible, so
    // nothing scrolls.
    const Case cases[] = {
        {"PageDown", [&] { QTest::keyClick(view, Qt::Key_PageDown); }, 1},
        {"Ctrl+End", [&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }, 1},
        {"Ctrl+End at the end", [&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }, 0},
        {"Up within the view", [&] { QTest::keyClick(view, Qt::Key_Up); }, 0},
        {"Ctrl+Home", [&] { QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); }, 1},
        {"wheel down", [&] { wheel(2); }, 1},
        {"wheel up", [&] { wheel(-2); }, 1},
        {"scroll bar", [&] { view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 1},
        {"program", [&] { grd.SetTopRow(30); }, 0},
    };
    for (const Case& c : cases) {
        scrolls = 0;
        c.act();
        QTest::qWait(10);
        EXPECT_EQ(scrolls, c.reports) << c.how;
    }
}

// Rows and the header follow the grid's font whenever it is set.
TEST_F(ControlsTest, GridRowsFollowTheGridsFont) {
    Grid& grd = form.grd;
    grd.AddItem({"1", "gjpqy漢字"});
    for (double points : {9.0, 12.0, 18.0}) {
        grd.SetFont(platform::MakeFont(platform::kGothic, points, true));
        ExpectGridFitsItsFont(grd);
    }
}

// A button with a back colour shows exactly that colour as a flat face;
// one without keeps the style's look.
TEST_F(ControlsTest, ButtonsWithABackColourAreFlatInThatColour) {
    const QImage coloured = form.btnColoured.Widget()->grab().toImage();
    const int w = coloured.width(), h = coloured.height();
    // The points are inset a few pixels from each edge, away from the button's frame.
    for (QPoint at : {QPoint(4, h / 2), QPoint(w - 5, h / 2), QPoint(w / 2, 4), QPoint(w / 2, h - 5)})
        EXPECT_EQ(coloured.pixelColor(at).name(), "#ffff80") << at.x() << "," << at.y();

    // The reference button has the same palette and size but no colour, so it shows what the style
    // draws on its own.
    QPushButton reference;
    reference.setPalette(form.btnPlain.Widget()->palette());
    reference.resize(form.btnPlain.Widget()->size());
    const QImage expected = reference.grab().toImage();
    const QImage plain = form.btnPlain.Widget()->grab().toImage();
    for (QPoint at : {QPoint(4, h / 2), QPoint(w / 2, 4), QPoint(w / 2, h - 5)})
        EXPECT_EQ(plain.pixelColor(at).name(), expected.pixelColor(at).name()) << at.x() << "," << at.y();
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
            // The outer options belong directly to the outer frame. The inner options belong to
            // the frame nested inside it.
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
    // Selecting among the outer options leaves the inner group's choice as it was.
    EXPECT_TRUE(form.innerOpt(1).Value());
    QTest::mouseClick(form.innerOpt(0).Widget(), Qt::LeftButton);
    EXPECT_FALSE(form.innerOpt(1).Value());
    // A click in the inner group clears the other inner option only, and the outer choice stays.
    EXPECT_TRUE(form.outerOpt(1).Value());
    form.outerOpt(1).SetValue(false);  // code may leave a group with none selected
    EXPECT_FALSE(form.outerOpt(1).Value());
    form.Unload();
}

namespace {

// Controls kept apart from their window, so that a test can end them while
// their widgets still live, as a window object's members end before the
// window object deletes its Qt window, and scribble over their memory: any
// later use of a control by its widgets then shows.
struct ApartControls {
    Grid grd;
    TextBox txt;
    CheckBox chk;
    OptionButton opt;
    VScrollBar vsb;
    CommandButton btn;
    Timer tmr;
};

class ApartControlsForm : public Form {
public:
    ApartControlsForm() : Form("frmApart", ScaleMode::Twips) {
        // Placement new puts the controls in the form's own storage, so the test can end them by
        // hand before the form itself goes.
        c = new (storage_) ApartControls;
        c->grd.OnClick([this] { log << "grd"; });
        c->grd.OnScroll([this] { log << "grd scroll"; });
        c->txt.OnChange([this] { log << "txt"; });
        c->chk.OnClick([this] { log << "chk"; });
        c->opt.OnClick([this] { log << "opt"; });
        c->vsb.OnChange([this] { log << "vsb"; });
        c->btn.OnClick([this] { log << "btn"; });
        c->tmr.OnTimer([this] { log << "tick"; });
        c->grd.OnMouseDown([this](int, int, double, double) { log << "grd down"; });
        c->txt.OnKeyDown([this](int&, int) { log << "txt key"; });
    }
    ~ApartControlsForm() override {
        // Skipped once EndControls has run, because c is then null, so the controls are never
        // destroyed twice.
        if (c) c->~ApartControls();
    }

    void EndControls() {
        c->~ApartControls();
        c = nullptr;
        // Overwrites the storage after destruction, so that any later use through a stale pointer
        // reads scribbled memory rather than an object that still looks valid.
        std::memset(storage_, 0xA5, sizeof storage_);
    }

    struct Widgets {
        QPointer<QWidget> grd, txt, chk, opt, vsb, btn;
    };
    Widgets TheirWidgets() const {
        // QPointer becomes null when Qt deletes the widget, so the test can see when each widget
        // is gone.
        return {c->grd.Widget(), c->txt.Widget(), c->chk.Widget(), c->opt.Widget(), c->vsb.Widget(), c->btn.Widget()};
    }

    QStringList log;
    ApartControls* c = nullptr;

protected:
    void BuildControls() override {
        SetClientSize(9000, 6000);
        c->grd.Create(*this, {0, 0, 4500, 3000}, 3, 1);
        for (int i = 0; i < 40; ++i) c->grd.AddItem({"", "word " + QString::number(i), "gloss"});
        c->txt.Create(*this, {5000, 0, 1500, 375});
        c->chk.Create(*this, {5000, 500, 1500, 300}, "c");
        c->opt.Create(*this, {5000, 900, 1500, 300}, "o");
        c->vsb.Create(*this, {8000, 0, 255, 3000});
        c->vsb.SetRange(0, 10);
        c->btn.Create(*this, {5000, 1500, 1500, 600}, "b");
        // The timer is created with the other controls and fires during the wait in Handle while
        // it is still running.
        c->tmr.Create(*this, 1, true);
    }

private:
    alignas(ApartControls) std::byte storage_[sizeof(ApartControls)];
};

// Everything the user could do to the widgets, and a little time for
// timers and queued work.
void Handle(const ApartControlsForm::Widgets& w) {
    auto* view = static_cast<QTableView*>(w.grd.data());
    QTest::keyClick(view, Qt::Key_Down);
    // These exercise the grid's click, key, wheel, scroll bar and font handling one after another.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(60, 40));
    QWheelEvent wheel(QPointF(60, 40), view->viewport()->mapToGlobal(QPointF(60, 40)), {}, {0, -120}, Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QFont larger = view->font();
    larger.setPointSize(larger.pointSize() + 4);
    view->setFont(larger);
    QTest::keyClicks(w.txt, "typed");
    for (QWidget* clicked : {w.chk.data(), w.opt.data(), w.btn.data()}) QTest::mouseClick(clicked, Qt::LeftButton);
    static_cast<QScrollBar*>(w.vsb.data())->setValue(7);
    // Lets the timer and any queued or posted work run while the controls are already gone.
    QTest::qWait(30);
}

}  // namespace

// The widgets of controls that have gone fall back to plain Qt handling:
// whether the window is still loaded (the window object is being destroyed)
// or was unloaded and waits for the event loop to delete it.
TEST(ControlLifetime, WidgetsOutlivingTheirControlsNeverReachThem) {
    // A no-op run-ended handler for the length of the test; it is reset to null at the end.
    Form::SetRunEndedHandler([] {});
    for (const bool unloadFirst : {false, true}) {
        SCOPED_TRACE(unloadFirst ? "unloaded window" : "loaded window");
        ApartControlsForm::Widgets widgets;
        {
            ApartControlsForm form;
            form.Show();
            widgets = form.TheirWidgets();
            // In the second pass the window is unloaded first, so its Qt window waits for deferred
            // deletion while the form object still exists.
            if (unloadFirst) form.Unload();
            form.log.clear();
            form.EndControls();
            Handle(widgets);
            // None of the handlers above ran, even though their widgets received input.
            EXPECT_EQ(form.log, QStringList());
            if (unloadFirst) {
                // Runs the pending deferred deletes now instead of waiting for the event loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_FALSE(widgets.grd) << "the event loop deletes an unloaded window";
            }
        }
        // Whichever pass it is, destroying the form object also removes its widgets.
        EXPECT_FALSE(widgets.grd);
        EXPECT_FALSE(widgets.btn);
    }
    Form::SetRunEndedHandler(nullptr);
}
