#include "common/TestSupport.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::forms;

namespace {

// A small window that records what happens to it.
class ProbeForm : public Form {
public:
    explicit ProbeForm(ScaleMode scale = ScaleMode::Twips) : Form("frmProbe", scale) {
        btnClose.OnClick([this] {
            Unload();
            // The handler goes on after its window closed: controls are
            // detached, reads give neutral values, writes do nothing.
            afterClose = txtBox.Text() + QString::number(chk.Value());
            txtBox.SetText("ignored");
        });
        txtBox.OnChange([this] { log << "change:" + txtBox.Text(); });
        chk.OnClick([this] { log << "check"; });
    }

    QStringList log;
    QString afterClose = "unset";
    bool visibleDuringLoad = true;
    int keptAcrossLoads = 0;
    std::vector<int> keys;
    bool swallowDigits = false;

    CommandButton btnClose;
    TextBox txtBox;
    CheckBox chk;
    Frame fra;
    Label lblInFrame;

protected:
    void BuildControls() override {
        log << "build";
        SetClientSize(3000, 3000);
        btnClose.Create(*this, {150, 150, 1500, 450}, "close");
        txtBox.Create(*this, {150, 750, 1500, 375}, "design");
        chk.Create(*this, {150, 1200, 1500, 300}, "check");
        chk.SetValue(1);  // a design value runs no handler
        fra.Create(*this, {1500, 1500, 1200, 1200}, "frame");
        lblInFrame.Create(fra, {150, 450, 600, 300}, "label");
    }
    void Form_Load() override {
        log << "load";
        visibleDuringLoad = Window()->isVisible();
        ++keptAcrossLoads;
    }
    void Form_Unload() override { log << "unload"; }
    void Form_KeyDown(int& keyCode, int shift) override {
        keys.push_back(keyCode * 10 + shift);
        if (swallowDigits && keyCode >= vk::D0 && keyCode <= vk::D0 + 9) keyCode = 0;
    }
};

// Counts the ends of the run for the length of a test.
class RunEndProbe {
public:
    RunEndProbe() { Form::SetRunEndedHandler([this] { ++ends; }); }
    ~RunEndProbe() { Form::SetRunEndedHandler(nullptr); }
    int ends = 0;
};

}  // namespace

TEST(Form, ShowBuildsAndLoadsBeforeDisplayingAndKeepsVariables) {
    ProbeForm form;
    form.Show();
    EXPECT_EQ(form.log, QStringList({"build", "load"}));
    EXPECT_FALSE(form.visibleDuringLoad);
    EXPECT_TRUE(form.IsVisible());

    form.txtBox.SetText("typed");
    form.Show();  // already loaded: only brought to the front
    EXPECT_EQ(form.log.size(), 3);
    EXPECT_EQ(form.txtBox.Text(), "typed");

    form.Unload();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.log.last(), "unload");
    form.Show();  // controls come back in their design state
    EXPECT_EQ(form.txtBox.Text(), "design");
    EXPECT_EQ(form.chk.Value(), 1);
    EXPECT_EQ(form.keptAcrossLoads, 2);
    form.Unload();
}

TEST(Form, RunEndsWhenNoFormIsLoadedAndHiddenFormsCount) {
    RunEndProbe probe;
    ProbeForm a, b;
    a.Show();
    b.Show();
    b.Hide();
    a.Unload();
    EXPECT_EQ(probe.ends, 0);  // b is hidden but loaded
    EXPECT_EQ(Form::LoadedCount(), 1);
    b.Unload();
    EXPECT_EQ(probe.ends, 1);
    EXPECT_EQ(Form::LoadedCount(), 0);
}

TEST(Form, ClosingFromItsOwnHandlerIsSafe) {
    RunEndProbe probe;
    ProbeForm form;
    form.Show();
    QPointer<QWidget> window = form.Window();
    QTest::mouseClick(form.btnClose.Widget(), Qt::LeftButton);
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.afterClose, "0");
    EXPECT_TRUE(window);  // the Qt window goes once the event loop runs
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(probe.ends, 1);
}

// A window closed moments ago goes with its object, so that no late event
// (an activation, say) reaches a window whose object is gone.
TEST(Form, AClosedWindowGoesWithItsObject) {
    QPointer<QWidget> window;
    {
        RunEndProbe probe;
        ProbeForm form;
        form.Show();
        window = form.Window();
        form.Unload();
        EXPECT_TRUE(window);  // waits for the event loop
    }
    EXPECT_FALSE(window);
}

TEST(Form, CloseBoxUnloads) {
    RunEndProbe probe;
    ProbeForm form;
    form.Show();
    form.Window()->close();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.log.last(), "unload");
    EXPECT_EQ(probe.ends, 1);
}

TEST(Form, GeometryIsInTheContainersUnit) {
    ProbeForm twips;
    twips.Show();
    EXPECT_EQ(twips.Window()->size(), QSize(200, 200));
    EXPECT_EQ(twips.btnClose.Widget()->geometry(), QRect(10, 10, 100, 30));
    // Inside a frame the unit is twips in every window.
    EXPECT_EQ(twips.lblInFrame.Widget()->geometry(), QRect(10, 30, 40, 20));
    twips.Unload();

    ProbeForm pixels(ScaleMode::Pixels);
    pixels.Show();
    EXPECT_EQ(pixels.Window()->size(), QSize(3000, 3000));
    EXPECT_EQ(pixels.btnClose.Widget()->geometry(), QRect(150, 150, 1500, 450));
    EXPECT_EQ(pixels.lblInFrame.Widget()->geometry(), QRect(10, 30, 40, 20));
    pixels.Unload();
}

TEST(Form, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
    ProbeForm form;
    form.SetKeyPreview(true);
    form.Show();
    form.txtBox.SetText("");
    form.txtBox.SetFocus();
    auto* edit = static_cast<QLineEdit*>(form.txtBox.Widget());

    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(edit->text(), "1");
    form.swallowDigits = true;
    QTest::keyClick(edit, Qt::Key_2);
    EXPECT_EQ(edit->text(), "1");  // swallowed before the text box saw it
    QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_3, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.keys, (std::vector<int>{(vk::D0 + 1) * 10, (vk::D0 + 2) * 10, vk::F1 * 10 + 1,
                                           (vk::Numpad0 + 3) * 10, vk::A * 10 + 2}));
    form.Unload();
}

TEST(KeyCodes, ShiftedDigitKeysAreStillDigits) {
    // With Shift the 1 key types "!"; the key's position says it is 1.
    const QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0, "!");
    EXPECT_EQ(vk::FromQt(shifted), vk::D0 + 1);
    const QKeyEvent zero(QEvent::KeyPress, Qt::Key_ParenRight, Qt::ShiftModifier, 19, 0, 0, ")");
    EXPECT_EQ(vk::FromQt(zero), vk::D0);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, 24, 0, 0, "q");
    EXPECT_EQ(vk::FromQt(letter), vk::A + 16);
}

TEST(Form, WithoutKeyPreviewTheFormSeesNoKeys) {
    ProbeForm form;
    form.Show();
    form.txtBox.SetFocus();
    QTest::keyClick(form.txtBox.Widget(), Qt::Key_F2);
    EXPECT_TRUE(form.keys.empty());
    form.Unload();
}

namespace {

// Controls that cannot take the focus when the window opens, each a way of
// being out of the user's reach, then two that can.
class FocusForm : public Form {
public:
    explicit FocusForm(bool ownTabOrder) : Form("frmFocus", ScaleMode::Twips), ownTabOrder_(ownTabOrder) {}
    Frame band;
    CheckBox belowTheBand;  // inside its frame but past its bottom edge
    CommandButton hidden, disabled;
    ControlArray<OptionButton> opt{2};
    TextBox txt;

protected:
    void BuildControls() override {
        SetClientSize(4500, 4500);
        band.Create(*this, {0, 0, 4500, 1500}, "band");
        belowTheBand.Create(band, {150, 1800, 1500, 300}, "unseen");
        hidden.Create(*this, {150, 1650, 1500, 300}, "hidden");
        hidden.SetVisible(false);
        disabled.Create(*this, {150, 2100, 1500, 300}, "disabled");
        disabled.SetEnabled(false);
        opt(0).Create(*this, {150, 2550, 1500, 300}, "off");
        opt(1).Create(*this, {150, 2850, 1500, 300}, "on");
        opt(1).SetValue(true);
        txt.Create(*this, {150, 3300, 1500, 375});
        if (ownTabOrder_) SetTabOrder({&hidden, &belowTheBand, &disabled, &opt(0), &opt(1), &txt});
    }

private:
    bool ownTabOrder_;
};

}  // namespace

// The focus goes to the first control in tab order that the user can see
// and use; of a group of option buttons only the selected one counts.
TEST(Form, TheFocusGoesToTheFirstControlInReach) {
    for (bool ownTabOrder : {true, false}) {
        FocusForm form(ownTabOrder);
        form.Show();
        EXPECT_EQ(form.Window()->focusWidget(), form.opt(1).Widget()) << ownTabOrder;
        form.Unload();
    }
}
