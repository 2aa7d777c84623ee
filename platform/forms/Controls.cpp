#include "platform/forms/Controls.h"

#include "platform/PerfCounter.h"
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
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::forms {
namespace {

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
    static bool IsBlocked(QWidget* widget) { return Instance().blocked_.contains(widget); }
    static void SetBlocked(QWidget* widget, bool blocked) {
        if (blocked) Instance().blocked_.insert(widget);
        else Instance().blocked_.remove(widget);
    }

protected:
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
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget())
            if (blocked_.contains(w)) return true;
        return false;
    }

private:
    static InputBlocker& Instance() {
        static InputBlocker* blocker = [] {
            auto* b = new InputBlocker;
            b->setParent(qApp);
            qApp->installEventFilter(b);
            return b;
        }();
        return *blocker;
    }
    QSet<QWidget*> blocked_;
};

// ---- Label ----

void Label::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* label = new LabelWidget;
    label->setTextFormat(Qt::PlainText);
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
    As<QLabel>(*this)->setFrameStyle(single ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- Shape ----

void Shape::Create(Container& container, const Rect& rect, Kind kind) {
    Attach(container, new ShapeWidget(kind == Kind::RoundedRectangle), rect);
}

// ---- CommandButton ----

void CommandButton::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* button = new ButtonWidget(caption);
    button->setAutoDefault(false);
    Attach(container, button, rect);
    TOLVIK_RELAY(button, &QPushButton::clicked, if (click_) click_());
}

QString CommandButton::Caption() const { return IsCreated() ? As<QPushButton>(*this)->text() : QString(); }

void CommandButton::SetCaption(const QString& caption) {
    if (IsCreated()) As<QPushButton>(*this)->setText(caption);
}

void CommandButton::SetBackColor(const QColor& color) {
    Control::SetBackColor(color);
    if (IsCreated()) As<ButtonWidget>(*this)->setFace(color);
}

// ---- TextBox ----

void TextBox::Create(Container& container, const Rect& rect, const QString& text) {
    auto* edit = new QLineEdit(text);
    Attach(container, edit, rect);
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
        if (edit == Widget() && HandlersLive() && change_ && !settingText_ && (removed || added)) change_();
    });
}

QString TextBox::Text() const {
    if (!IsCreated()) return {};
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) return line->text();
    return As<QPlainTextEdit>(*this)->toPlainText();
}

void TextBox::SetText(const QString& text) {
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
    edit->setAttribute(Qt::WA_InputMethodEnabled, mode != ImeMode::Off);
    edit->setInputMethodHints(mode == ImeMode::Off ? Qt::ImhLatinOnly : Qt::ImhNone);
}

// ---- CheckBox ----

void CheckBox::Create(Container& container, const Rect& rect, const QString& caption) {
    auto* box = new CheckBoxWidget(caption);
    box->setAutoFillBackground(true);
    Attach(container, box, rect);
    TOLVIK_RELAY(box, &QCheckBox::stateChanged, if (click_) click_());
}

int CheckBox::Value() const {
    if (!IsCreated()) return 0;
    switch (As<QCheckBox>(*this)->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::SetValue(int value) {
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
    if (selected && HandlersLive() && click_) click_();
}

// ---- ComboBox ----

void ComboBox::Create(Container& container, const Rect& rect) {
    auto* combo = new QComboBox;
    combo->setEditable(false);
    Attach(container, combo, rect);
    TOLVIK_RELAY(combo, qOverload<int>(&QComboBox::activated), if (click_) click_());
}

void ComboBox::Clear() {
    if (!IsCreated()) return;
    const QSignalBlocker quiet(Widget());
    As<QComboBox>(*this)->clear();
}

void ComboBox::AddItem(const QString& item) {
    if (!IsCreated()) return;
    auto* combo = As<QComboBox>(*this);
    const QSignalBlocker quiet(combo);
    const int before = combo->currentIndex();
    combo->addItem(item);
    combo->setCurrentIndex(before);  // Qt selects the first item added
}

int ComboBox::ListCount() const { return IsCreated() ? As<QComboBox>(*this)->count() : 0; }

QString ComboBox::List(int index) const { return IsCreated() ? As<QComboBox>(*this)->itemText(index) : QString(); }

int ComboBox::ListIndex() const { return IsCreated() ? As<QComboBox>(*this)->currentIndex() : -1; }

void ComboBox::SetListIndex(int index) {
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

bool Frame::Enabled() const { return IsCreated() && !InputBlocker::IsBlocked(Widget()); }

void Frame::SetEnabled(bool enabled) {
    if (IsCreated()) InputBlocker::SetBlocked(Widget(), !enabled);
}

void Frame::Detach() {
    if (IsCreated()) InputBlocker::SetBlocked(Widget(), false);
    Control::Detach();
}

// ---- PictureBox ----

void PictureBox::Create(Container& container, const Rect& rect, ScaleMode inner) {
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
    text_.clear();
    Attach(container, box, rect);
}

void RichTextBox::SetText(const QString& text) {
    if (!IsCreated()) return;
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
    bar->setRange(0, 32767);
    Attach(container, bar, rect);
    // Values set from code are reported by SetValue with the signals blocked.
    QObject::connect(bar, &QScrollBar::valueChanged, Tie(), [this, bar](int) {
        if (bar != Widget() || !HandlersLive()) return;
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
    As<QScrollBar>(*this)->setSingleStep(smallChange);
    As<QScrollBar>(*this)->setPageStep(largeChange);
}

// ---- Timer ----

// Wakes the user-interface thread at a deadline on CLOCK_MONOTONIC to the
// microsecond, through a timer descriptor that the event loop watches.
// Qt's own timers wake at whole milliseconds, and Linux lets a poll run late
// by 0.1 % of its length, so they serve only the long stretch of a wait.
class PreciseWake : public QObject {
public:
    explicit PreciseWake(QObject* parent) : QObject(parent) {
        fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) return;
        auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            if (read(fd_, &expirations, sizeof expirations) == sizeof expirations && due_) due_();
        });
    }
    ~PreciseWake() override {
        if (fd_ >= 0) close(fd_);
    }
    void OnDue(std::function<void()> due) { due_ = std::move(due); }
    bool Usable() const { return fd_ >= 0; }
    void Arm(qint64 deadlineNs) { Set(deadlineNs); }
    void Disarm() { Set(0); }

private:
    void Set(qint64 deadlineNs) {
        if (fd_ < 0) return;
        itimerspec when{};
        when.it_value.tv_sec = deadlineNs / 1000000000;
        when.it_value.tv_nsec = deadlineNs % 1000000000;
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
        uint64_t stale;  // a deadline passed but not yet handled
        [[maybe_unused]] const auto drained = read(fd_, &stale, sizeof stale);
    }

    int fd_ = -1;
    std::function<void()> due_;
};

namespace {

// How long before its deadline a wait moves from Qt's timer to the precise
// wake: more than Qt's timer can be late, a millisecond of rounding and
// 0.1 % of the wait, with room for a busy machine.
qint64 PreciseStretchNs(qint64 left) { return 40'000'000 + left / 500; }

int CeilMs(qint64 nanoseconds) { return static_cast<int>((nanoseconds + 999999) / 1000000); }

}  // namespace

void Timer::Create(Container& container, int interval, bool enabled) {
    Register(container);
    qtimer_ = new QTimer(container.ContainerWidget());
    qtimer_->setSingleShot(true);
    qtimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer_, &QTimer::timeout, Tie(), [this, t = qtimer_] {
        if (t == qtimer_) Continue();
    });
    precise_ = new PreciseWake(container.ContainerWidget());
    precise_->OnDue([this, p = precise_, tie = QPointer<QObject>(Tie())] {
        if (tie && p == precise_) Continue();
    });
    interval_ = std::max(0, interval);
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    if (!qtimer_) return;
    qtimer_->stop();
    if (precise_) precise_->Disarm();
    if (!enabled_ || interval_ <= 0) return;
    due_ = platform::MonotonicNanoseconds() + qint64(interval_) * 1000000;
    Arm();
}

void Timer::SetInterval(int milliseconds) {
    interval_ = std::max(0, milliseconds);
    Restart();
}

void Timer::SetEnabled(bool on) {
    enabled_ = on;
    Restart();
}

// Long stretches wait on Qt's timer, the last one on the precise wake.
void Timer::Arm() {
    const qint64 left = due_ - platform::MonotonicNanoseconds();
    if (precise_ && precise_->Usable()) {
        const qint64 stretch = PreciseStretchNs(left);
        if (left > stretch) qtimer_->start(static_cast<int>((left - stretch) / 1000000));
        else precise_->Arm(due_);
    } else {
        qtimer_->start(CeilMs(left));
    }
}

void Timer::Continue() {
    if (!qtimer_ || !enabled_ || interval_ <= 0) return;
    if (platform::MonotonicNanoseconds() < due_) {
        Arm();
        return;
    }
    FireNow();
}

bool Timer::FireNow() {
    if (!qtimer_ || !enabled_ || interval_ <= 0 || !HandlersLive()) return false;
    Restart();  // the next countdown starts as this tick is handled
    if (tick_) tick_();
    return true;
}

void Timer::Detach() {
    if (qtimer_) {
        qtimer_->stop();
        qtimer_ = nullptr;  // deleted with the window
    }
    if (precise_) {
        precise_->Disarm();
        precise_ = nullptr;  // deleted with the window
    }
    enabled_ = false;
    Control::Detach();
}

}  // namespace platform::forms
