/*
 * Builds each concrete control's Qt widget in its Create and maps the control's properties onto
 * that widget; while no widget exists, reads give neutral values and writes do nothing. Every
 * Create goes through Attach and then connects the widget's signals with the control's tie as
 * context, so a detach or destruction ends those connections. Handlers run only while that widget
 * is still the control's own and its window is not building. Most setters that change a value from
 * code block the widget's signals, make the change, and then call the handler once themselves, and
 * only when the value really changed. Frames are enabled and disabled through one application-wide
 * input filter that holds a set of blocked widgets.
 */
#include "platform/forms/Controls.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QSet>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace platform::forms {
namespace {

// Nothing is checked: the class asked for must be the widget class that Create made, or one of its
// bases. After a detach the result is null, which is why every caller tests IsCreated first.
template <class W>
W* As(const Control& control) {
    return static_cast<W*>(control.Widget());
}

}  // namespace

// Connects a Qt signal of `widget` to `run`, which is called only while
// `widget` is still the control's live widget.
#define TOLVIK_RELAY(widget, signal, run)                                          \
    QObject::connect(widget, signal, Tie(), [this, w = widget](auto&&...) {         \
        if (w == Widget() && HandlersLive()) run;                                   \
    })

// Swallows the mouse and key input of every widget inside a blocked one.
class InputBlocker : public QObject {
public:
    // Looks only at the widget itself, not its parents, so a frame inside a blocked frame still
    // reports itself as unblocked.
    static bool IsBlocked(QWidget* widget) { return Instance().blocked_.contains(widget); }
    // The first call creates and installs the filter. Inserting a widget that is already blocked,
    // or removing one that is not, changes nothing.
    static void SetBlocked(QWidget* widget, bool blocked) {
        if (blocked) Instance().blocked_.insert(widget);
        else Instance().blocked_.remove(widget);
    }

protected:
    // Sees every event of every object in the application, so it returns at once while nothing is
    // blocked. Mouse moves, hover and paint events are not in the list and still reach blocked
    // widgets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (blocked_.isEmpty() || !watched->isWidgetType()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        // Walks from the target up through its parents, so a press on a button deep inside a
        // blocked frame is swallowed because the frame is one of its ancestors.
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget())
            if (blocked_.contains(w)) return true;
        return false;
    }

private:
    // Made once, on first use, which needs the application object to exist; it is parented to
    // qApp, so it goes when the application does.
    static InputBlocker& Instance() {
        static InputBlocker* blocker = [] {
            auto* b = new InputBlocker;
            b->setParent(qApp);
            qApp->installEventFilter(b);
            return b;
        }();
        return *blocker;
    }
    // Entries leave only through SetBlocked(widget, false), which Frame::SetEnabled and
    // Frame::Detach call.
    QSet<QWidget*> blocked_;
};

// ---- Label ----

void Label::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* label = new LabelWidget;
    label->setTextFormat(Qt::PlainText);
    // Word wrap with top-left alignment; the filled background stays opaque until
    // SetTransparent(true).
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(caption);
    label->setAutoFillBackground(true);
    Attach(container, label, rect);
    TOLVIK_RELAY(label, &LabelWidget::clicked, if (click_) click_());
}

QString Label::Caption() const { return IsCreated() ? As<QLabel>(*this)->text() : QString(); }

void Label::SetCaption(const QString& caption) {
    if (IsCreated()) As<QLabel>(*this)->setText(caption);
}

void Label::SetAlignment(Alignment alignment) {
    if (!IsCreated()) return;
    // Any value other than Left or Right centres the text; the vertical placement always stays at
    // the top.
    const Qt::Alignment horizontal = alignment == Alignment::Left    ? Qt::AlignLeft
                                     : alignment == Alignment::Right ? Qt::AlignRight
                                                                     : Qt::AlignHCenter;
    As<QLabel>(*this)->setAlignment(horizontal | Qt::AlignTop);
}

void Label::SetTransparent(bool transparent) {
    if (IsCreated()) Widget()->setAutoFillBackground(!transparent);
}

void Label::SetBorder(bool single) {
    if (!IsCreated()) return;
    // A single border is a sunken panel; false removes the frame entirely.
    As<QLabel>(*this)->setFrameStyle(single ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- Shape ----

void Shape::Create(Container& container, const Rect& rect, Kind kind) {
    Attach(container, new ShapeWidget(kind == Kind::RoundedRectangle), rect);
}

// ---- CommandButton ----

void CommandButton::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* button = new ButtonWidget(caption);
    // Keeps the button from becoming the default button that Enter presses whenever it takes the
    // focus in a dialog.
    button->setAutoDefault(false);
    Attach(container, button, rect);
    TOLVIK_RELAY(button, &QPushButton::clicked, if (click_) click_());
}

QString CommandButton::Caption() const { return IsCreated() ? As<QPushButton>(*this)->text() : QString(); }

void CommandButton::SetCaption(const QString& caption) {
    if (IsCreated()) As<QPushButton>(*this)->setText(caption);
}

void CommandButton::SetBackColor(const QColor& color) {
    // Besides the palette colours set by the base, the button widget is given the colour as its
    // face.
    Control::SetBackColor(color);
    if (IsCreated()) As<ButtonWidget>(*this)->setFace(color);
}

// ---- TextBox ----

void TextBox::Create(Container& container, const Rect& rect, const QString& text) {
    auto* edit = new QLineEdit(text);
    Attach(container, edit, rect);
    // textEdited fires only on user edits, not on setText, so SetText reports its own change once.
    TOLVIK_RELAY(edit, &QLineEdit::textEdited, if (change_) change_());
}

void TextBox::CreateMultiLine(Container& container, const Rect& rect, const QString& text) {
    auto* edit = new QPlainTextEdit(text);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Attach(container, edit, rect);
    // Only typing reports a change here; text set from code reports it once
    // in SetText.
    QObject::connect(edit->document(), &QTextDocument::contentsChange, Tie(), [this, edit](int, int removed, int added) {
        // contentsChange also fires from setPlainText, so settingText_ keeps SetText from
        // reporting twice; a change that removes and adds nothing (a format change) is skipped.
        if (edit == Widget() && HandlersLive() && change_ && !settingText_ && (removed || added)) change_();
    });
}

QString TextBox::Text() const {
    if (!IsCreated()) return {};
    // Which widget exists depends on whether Create or CreateMultiLine built it; qobject_cast
    // tells them apart.
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) return line->text();
    return As<QPlainTextEdit>(*this)->toPlainText();
}

void TextBox::SetText(const QString& text) {
    // An unchanged text returns before anything is set, so SetText("abc") on a box already holding
    // "abc" calls no change handler.
    if (!IsCreated() || Text() == text) return;
    settingText_ = true;
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) line->setText(text);
    else As<QPlainTextEdit>(*this)->setPlainText(text);
    settingText_ = false;
    if (HandlersLive() && change_) change_();
}

void TextBox::SetImeMode(ImeMode mode) {
    if (!IsCreated()) return;
    QWidget* edit = Widget();
    // Off turns input methods off and hints Latin-only input; every other mode turns them on with
    // no hints.
    edit->setAttribute(Qt::WA_InputMethodEnabled, mode != ImeMode::Off);
    edit->setInputMethodHints(mode == ImeMode::Off ? Qt::ImhLatinOnly : Qt::ImhNone);
}

// ---- CheckBox ----

void CheckBox::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* box = new CheckBoxWidget(caption);
    box->setAutoFillBackground(true);
    Attach(container, box, rect);
    // User clicks arrive through stateChanged; SetValue blocks that signal and calls click_
    // itself.
    TOLVIK_RELAY(box, &QCheckBox::stateChanged, if (click_) click_());
}

int CheckBox::Value() const {
    if (!IsCreated()) return 0;
    // Maps the check state to 0 unchecked, 1 checked, 2 grey.
    switch (As<QCheckBox>(*this)->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::SetValue(int value) {
    // Values outside 0 to 2 are ignored. Tristate is switched on only when 2 is set and is never
    // switched off here, so from then on a user click can also cycle through grey.
    if (!IsCreated() || value < 0 || value > 2 || Value() == value) return;
    {
        const QSignalBlocker quiet(Widget());
        auto* box = As<QCheckBox>(*this);
        if (value == 2) box->setTristate(true);
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    if (HandlersLive() && click_) click_();
}

// ---- OptionButton ----

namespace {

// The option buttons placed directly in one container exclude each other;
// those of a frame inside it form a group of their own. (Qt's own
// exclusivity would take in the whole subtree.)
QButtonGroup* OptionGroupOf(QWidget* container) {
    static const char* const kName = "tolvikOptionGroup";
    // Only a direct child group is found, so a frame inside the container gets a group of its own
    // rather than sharing this one.
    if (auto* group = container->findChild<QButtonGroup*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return group;
    auto* group = new QButtonGroup(container);
    group->setObjectName(QLatin1String(kName));
    group->setExclusive(true);
    return group;
}

}  // namespace

void OptionButton::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* option = new OptionWidget(caption);
    option->setAutoFillBackground(true);
    Attach(container, option, rect);
    OptionGroupOf(container.ContainerWidget())->addButton(option);
    // toggled fires for the button turned off as well as the one turned on; reporting only the one
    // turned on gives one click per change of selection in a group.
    QObject::connect(option, &QRadioButton::toggled, Tie(), [this, option](bool on) {
        if (on && option == Widget() && HandlersLive() && click_) click_();
    });
}

QString OptionButton::Caption() const { return IsCreated() ? As<QRadioButton>(*this)->text() : QString(); }

void OptionButton::SetCaption(const QString& caption) {
    if (IsCreated()) As<QRadioButton>(*this)->setText(caption);
}

bool OptionButton::Value() const { return IsCreated() && As<QRadioButton>(*this)->isChecked(); }

void OptionButton::SetValue(bool selected) {
    if (!IsCreated() || Value() == selected) return;
    auto* option = As<QRadioButton>(*this);
    {
        const QSignalBlocker quiet(option);
        if (selected) {
            option->setChecked(true);  // unchecks the others of its group
        } else if (QButtonGroup* group = option->group()) {
            group->setExclusive(false);
            option->setChecked(false);
            group->setExclusive(true);
        }
    }
    // Only selecting reports a click; clearing the selection from code reports nothing.
    if (selected && HandlersLive() && click_) click_();
}

// ---- ComboBox ----

void ComboBox::Create(Container& container, const Rect& rect) {
    auto* combo = new QComboBox;
    combo->setEditable(false);
    Attach(container, combo, rect);
    // activated fires only when the user picks an item, never on changes made from code.
    TOLVIK_RELAY(combo, qOverload<int>(&QComboBox::activated), if (click_) click_());
}

void ComboBox::Clear() {
    if (!IsCreated()) return;
    // Signals are blocked, so emptying the list reports nothing; the index becomes -1.
    const QSignalBlocker quiet(Widget());
    As<QComboBox>(*this)->clear();
}

void ComboBox::AddItem(const QString& item) {
    if (!IsCreated()) return;
    auto* combo = As<QComboBox>(*this);
    const QSignalBlocker quiet(combo);
    const int before = combo->currentIndex();
    combo->addItem(item);
    // For example, an empty list has index -1; adding its first item makes Qt select 0, and this
    // puts it back to -1.
    combo->setCurrentIndex(before);  // Qt selects the first item added
}

int ComboBox::ListCount() const { return IsCreated() ? As<QComboBox>(*this)->count() : 0; }

QString ComboBox::List(int index) const { return IsCreated() ? As<QComboBox>(*this)->itemText(index) : QString(); }

int ComboBox::ListIndex() const { return IsCreated() ? As<QComboBox>(*this)->currentIndex() : -1; }

void ComboBox::SetListIndex(int index) {
    // -1 is accepted and clears the selection; indexes outside the list, or equal to the current
    // one, do nothing.
    if (!IsCreated() || index < -1 || index >= ListCount() || index == ListIndex()) return;
    {
        const QSignalBlocker quiet(Widget());
        As<QComboBox>(*this)->setCurrentIndex(index);
    }
    if (HandlersLive() && click_) click_();
}

QString ComboBox::Text() const { return IsCreated() ? As<QComboBox>(*this)->currentText() : QString(); }

// ---- Frame ----

void Frame::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* frame = new FrameWidget;
    frame->setCaption(caption);
    Attach(container, frame, rect);
}

QString Frame::Caption() const { return IsCreated() ? As<FrameWidget>(*this)->caption() : QString(); }

void Frame::SetCaption(const QString& caption) {
    if (IsCreated()) As<FrameWidget>(*this)->setCaption(caption);
}

void Frame::SetBorder(bool on) {
    if (IsCreated()) As<FrameWidget>(*this)->setBorder(on);
}

// Enabled state comes from the input blocker, not from the widget, so the controls inside keep
// their own enabled look while their input is swallowed.
bool Frame::Enabled() const { return IsCreated() && !InputBlocker::IsBlocked(Widget()); }

void Frame::SetEnabled(bool enabled) {
    if (IsCreated()) InputBlocker::SetBlocked(Widget(), !enabled);
}

void Frame::Detach() {
    // Unblocks before detaching, since the widget is no longer known to the control afterwards and
    // could never be taken out of the set.
    if (IsCreated()) InputBlocker::SetBlocked(Widget(), false);
    Control::Detach();
}

// ---- PictureBox ----

void PictureBox::Create(Container& container, const Rect& rect, ScaleMode inner) {
    // inner_ is the unit in which ScaleWidth and ScaleHeight report the area inside the sunken
    // border.
    inner_ = inner;
    auto* box = new QFrame;
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAutoFillBackground(true);
    Attach(container, box, rect);
}

double PictureBox::ScaleWidth() const {
    return IsCreated() ? FromPixels(As<QFrame>(*this)->contentsRect().width(), inner_) : 0;
}

double PictureBox::ScaleHeight() const {
    return IsCreated() ? FromPixels(As<QFrame>(*this)->contentsRect().height(), inner_) : 0;
}

// ---- RichTextBox ----

void RichTextBox::Create(Container& container, const Rect& rect) {
    auto* box = new QPlainTextEdit;
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each load builds an empty widget, so the kept text starts empty again.
    text_.clear();
    Attach(container, box, rect);
}

void RichTextBox::SetText(const QString& text) {
    if (!IsCreated()) return;
    // text_ keeps the text exactly as given; the widget shows a copy with CR LF line ends made LF.
    text_ = text;
    // The text box shows plain text only; line ends may be CR LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    As<QPlainTextEdit>(*this)->setPlainText(shown);
}

// ---- VScrollBar ----

void VScrollBar::Create(Container& container, const Rect& rect) {
    auto* bar = new QScrollBar(Qt::Vertical);
    bar->setStyle(ScrollBarStyle());
    // The bar starts at 0 to 32767 until SetRange changes it.
    bar->setRange(0, 32767);
    Attach(container, bar, rect);
    // Values set from code are reported by SetValue with the signals blocked.
    QObject::connect(bar, &QScrollBar::valueChanged, Tie(), [this, bar](int) {
        if (bar != Widget() || !HandlersLive()) return;
        // While the thumb is dragged, each move reports scroll_; arrow, track and wheel moves
        // report change_, and the drag reports change_ once more through sliderReleased.
        const Handler& handler = bar->isSliderDown() ? scroll_ : change_;
        if (handler) handler();
    });
    TOLVIK_RELAY(bar, &QScrollBar::sliderReleased, if (change_) change_());
}

int VScrollBar::Min() const { return IsCreated() ? As<QScrollBar>(*this)->minimum() : 0; }
int VScrollBar::Max() const { return IsCreated() ? As<QScrollBar>(*this)->maximum() : 0; }
int VScrollBar::Value() const { return IsCreated() ? As<QScrollBar>(*this)->value() : 0; }

void VScrollBar::SetRange(int min, int max) {
    if (!IsCreated()) return;
    // setRange clamps the value, so a clamp is reported: a value of 500 with SetRange(0, 100)
    // becomes 100 and calls change_.
    const int before = Value();
    {
        const QSignalBlocker quiet(Widget());
        As<QScrollBar>(*this)->setRange(min, max);
    }
    if (Value() != before && HandlersLive() && change_) change_();
}

void VScrollBar::SetValue(int value) {
    if (!IsCreated() || value == Value()) return;
    {
        const QSignalBlocker quiet(Widget());
        As<QScrollBar>(*this)->setValue(value);
    }
    if (HandlersLive() && change_) change_();
}

void VScrollBar::SetSteps(int smallChange, int largeChange) {
    if (!IsCreated()) return;
    // The small change is the step of the arrows; the large change is the step of a click in the
    // track.
    As<QScrollBar>(*this)->setSingleStep(smallChange);
    As<QScrollBar>(*this)->setPageStep(largeChange);
}

}  // namespace platform::forms
