#pragma once
#include "platform/forms/Container.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QKeyEvent;

namespace platform::forms {

class InputRelay;

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
};

// Mouse button codes of the mouse events: 1 left, 2 right, 4 middle; the
// shift state: 1 Shift, 2 Ctrl, 4 Alt.
using MouseHandler = std::function<void(int button, int shift, double x, double y)>;

// Base of every control. The control object belongs to its window object
// for the whole run; its Qt widget exists only while the window is loaded.
// Each load builds the widget afresh in its design state; an unload detaches
// it, after which property reads give neutral values and writes do nothing.
// Handlers are set once, in the window's constructor, and survive reloads.
class Control {
public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool IsCreated() const { return widget_ != nullptr; }
    QWidget* Widget() const { return widget_; }

    // Geometry in the container's unit.
    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    void Move(double left, double top);
    void Move(const Rect& rect);
    void SetLeft(double left) { Move(left, rect_.top); }
    void SetTop(double top) { Move(rect_.left, top); }

    bool Visible() const;
    void SetVisible(bool visible);
    virtual bool Enabled() const;
    virtual void SetEnabled(bool enabled);
    void SetFocus();
    // Brings the control in front of its siblings.
    void BringToFront();

    void SetFont(const QFont& font);
    QFont Font() const;
    void SetToolTip(const QString& text);
    void SetForeColor(const QColor& color);
    virtual void SetBackColor(const QColor& color);

    // Mouse press, move and release on the control's own surface, with the
    // pointer relative to the control, in its container's unit.
    void OnMouseDown(MouseHandler handler) { mouseDown_ = std::move(handler); }
    void OnMouseMove(MouseHandler handler) { mouseMove_ = std::move(handler); }
    void OnMouseUp(MouseHandler handler) { mouseUp_ = std::move(handler); }

    // Key press on the control while it has the focus, after the window's
    // key preview; setting the code to 0 discards the key.
    void OnKeyDown(std::function<void(int& keyCode, int shift)> handler) { keyDown_ = std::move(handler); }
    // The character a key types, before the control takes it; setting the
    // code to 0 discards the character. Keys that type nothing (arrows,
    // function keys, Delete, Tab) do not come here.
    void OnKeyPress(std::function<void(int& ascii)> handler) { keyPress_ = std::move(handler); }

    // Called by the window when it unloads: the widget goes with the window.
    virtual void Detach();

    ScaleMode Scale() const { return scale_; }

    // The tie between the control and the widget it made last: the context
    // of the control's signal connections and the way the widget's own code
    // reaches the control (see ControlLink). It is cut when the control
    // detaches or is destroyed, since a widget may outlive both: its window
    // is deleted by the event loop after an unload, or by the window object
    // after the controls in it are gone.
    QObject* Tie();

protected:
    // Places a new widget in `container` at `rect` and registers the control
    // with its window. Subclasses call this from their Create().
    void Attach(Container& container, QWidget* widget, const Rect& rect);
    // Registers a control without a widget of its own (a timer).
    void Register(Container& container);
    Form* OwnerForm() const { return form_; }
    // True when handlers may run: the control is live and its window is not
    // building its design state.
    bool HandlersLive() const;

private:
    friend class InputRelay;
    void ApplyGeometry();
    void RelayMouse(int kind, int button, int shift, QPointF pixels);
    bool RelayKey(QKeyEvent& event);

    QPointer<QWidget> widget_;
    std::unique_ptr<InputRelay> tie_;
    Form* form_ = nullptr;
    bool attached_ = false;
    ScaleMode scale_ = ScaleMode::Twips;
    Rect rect_;
    MouseHandler mouseDown_, mouseMove_, mouseUp_;
    std::function<void(int&, int)> keyDown_;
    std::function<void(int&)> keyPress_;
};

// How a widget's own code reaches its control: empty once the control has
// let go of that widget or is gone, when the widget falls back to plain Qt
// handling.
template <class C>
class ControlLink {
public:
    explicit ControlLink(C& control) : control_(&control), tie_(control.Tie()) {}
    C* get() const { return tie_ ? control_ : nullptr; }

private:
    C* control_;
    QPointer<QObject> tie_;
};

// While it lives, a control and everything in it keep the picture they
// last showed on the screen; they are painted anew when it ends. For work
// that passes through states the user should not see, such as a list
// hidden while it is refilled.
class PaintHold {
public:
    explicit PaintHold(const Control& control);
    ~PaintHold();
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

private:
    QPointer<QWidget> widget_;
};

// The modifier state as the key and mouse events report it.
int ShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace platform::forms
