#include "platform/forms/Control.h"

#include "platform/Fonts.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform::forms {

int ShiftState(Qt::KeyboardModifiers modifiers) {
    int state = 0;
    if (modifiers & Qt::ShiftModifier) state |= 1;
    if (modifiers & Qt::ControlModifier) state |= 2;
    if (modifiers & Qt::AltModifier) state |= 4;
    return state;
}

namespace {

// The application's palette with every colour marked as the widget's own,
// so that nothing is inherited from the parent widget.
QPalette StandardPalette() {
    QPalette palette = QApplication::palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r == QPalette::NoRole) continue;
            palette.setBrush(g, r, palette.brush(g, r));
        }
    return palette;
}

int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

}  // namespace

// Turns the Qt mouse and key events of a control's own widget into the
// control's handlers. It is the control's tie to that widget: deleting it
// takes it off the widget's event filters and ends every connection made
// with it as context.
class InputRelay : public QObject {
public:
    explicit InputRelay(Control& control) : control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) return control_.RelayKey(*static_cast<QKeyEvent*>(event));
        int kind;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: kind = 0; break;  // the second press of a double click is a press too
        case QEvent::MouseMove: kind = 1; break;
        case QEvent::MouseButtonRelease: kind = 2; break;
        default: return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press reports the button pressed, a release the one released,
        // a move the buttons held.
        const int button = ButtonCode(kind == 1 ? mouse->buttons() : Qt::MouseButtons(mouse->button()));
        control_.RelayMouse(kind, button, ShiftState(mouse->modifiers()), mouse->position());
        return false;
    }

private:
    Control& control_;
};

Control::Control() = default;

// The tie goes first, so that nothing the widget does from here on reaches
// the control.
Control::~Control() { tie_.reset(); }

QObject* Control::Tie() {
    if (!tie_) tie_ = std::make_unique<InputRelay>(*this);
    return tie_.get();
}

void Control::Register(Container& container) {
    form_ = &container.OwnerForm();
    scale_ = container.InnerScale();
    attached_ = true;
    form_->RegisterControl(this);
}

void Control::Attach(Container& container, QWidget* widget, const Rect& rect) {
    Register(container);
    widget_ = widget;
    rect_ = rect;
    widget->setParent(container.ContainerWidget());
    // Each control answers for its own surface: a press on a child control
    // never reaches the frame or window around it.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    // Colours and fonts of a container never pass to the controls in it.
    widget->setPalette(StandardPalette());
    widget->setFont(platform::DefaultFont());
    widget->installEventFilter(Tie());
    ApplyGeometry();
    widget->show();
}

void Control::Detach() {
    tie_.reset();
    widget_ = nullptr;
    attached_ = false;
}

bool Control::HandlersLive() const { return attached_ && !form_->IsBuilding(); }

void Control::RelayMouse(int kind, int button, int shift, QPointF pixels) {
    if (!HandlersLive()) return;
    const MouseHandler& handler = kind == 0 ? mouseDown_ : kind == 1 ? mouseMove_ : mouseUp_;
    if (handler) handler(button, shift, FromPixels(pixels.x(), scale_), FromPixels(pixels.y(), scale_));
}

bool Control::RelayKey(QKeyEvent& event) {
    if (!HandlersLive()) return false;
    if (keyDown_) {
        int code = vk::FromQt(event);
        if (code != 0) {
            keyDown_(code, ShiftState(event.modifiers()));
            if (code == 0) return true;
        }
    }
    const QString text = event.text();
    const bool types = !text.isEmpty() && event.key() != Qt::Key_Delete && event.key() != Qt::Key_Tab &&
                       event.key() != Qt::Key_Backtab;
    if (keyPress_ && types) {
        int ascii = text[0].unicode();
        keyPress_(ascii);
        if (ascii == 0) return true;
    }
    return false;
}

void Control::ApplyGeometry() {
    if (!widget_) return;
    const int left = ToPixels(rect_.left, scale_);
    const int top = ToPixels(rect_.top, scale_);
    widget_->setGeometry(left, top, ToPixels(rect_.left + rect_.width, scale_) - left,
                         ToPixels(rect_.top + rect_.height, scale_) - top);
}

void Control::Move(double left, double top) { Move(Rect{left, top, rect_.width, rect_.height}); }

void Control::Move(const Rect& rect) {
    rect_ = rect;
    ApplyGeometry();
}

bool Control::Visible() const { return widget_ && !widget_->isHidden(); }

void Control::SetVisible(bool visible) {
    if (widget_) widget_->setVisible(visible);
}

bool Control::Enabled() const { return widget_ && widget_->isEnabled(); }

void Control::SetEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

void Control::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::BringToFront() {
    if (widget_) widget_->raise();
}

void Control::SetFont(const QFont& font) {
    if (widget_) widget_->setFont(font);
}

QFont Control::Font() const { return widget_ ? widget_->font() : QFont(); }

void Control::SetToolTip(const QString& text) {
    if (widget_) widget_->setToolTip(text);
}

PaintHold::PaintHold(const Control& control) {
    QWidget* widget = control.Widget();
    if (widget && widget->updatesEnabled()) {
        widget_ = widget;
        widget->setUpdatesEnabled(false);
    }
}

PaintHold::~PaintHold() {
    if (widget_) widget_->setUpdatesEnabled(true);
}

void Control::SetForeColor(const QColor& color) {
    if (!widget_) return;
    QPalette palette = widget_->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) palette.setColor(role, color);
    widget_->setPalette(palette);
}

void Control::SetBackColor(const QColor& color) {
    if (!widget_) return;
    QPalette palette = widget_->palette();
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) palette.setColor(role, color);
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

}  // namespace platform::forms
