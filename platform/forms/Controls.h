#pragma once
#include "platform/forms/Control.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace platform::forms {

using Handler = std::function<void()>;

enum class Alignment { Left, Right, Center };

// A text label: plain text wrapped within its width, drawn from the top.
class Label : public Control {
public:
    void Create(Container& container, const Rect& rect, const QString& caption);
    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetAlignment(Alignment alignment);
    // Transparent labels show what lies behind them; opaque ones fill with
    // their background colour (the style's window colour unless set).
    void SetTransparent(bool transparent);
    void SetBorder(bool single);
    void OnClick(Handler handler) { click_ = std::move(handler); }

private:
    Handler click_;
};

// A decorative shape; only the rounded rectangle is used.
class Shape : public Control {
public:
    enum class Kind { Rectangle, RoundedRectangle };
    void Create(Container& container, const Rect& rect, Kind kind);
};

// A button with a back colour is drawn flat in exactly that colour; one
// without keeps the style's look.
class CommandButton : public Control {
public:
    void Create(Container& container, const Rect& rect, const QString& caption);
    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetBackColor(const QColor& color) override;
    void OnClick(Handler handler) { click_ = std::move(handler); }

private:
    Handler click_;
};

// A one-line text box. Setting the text from code runs Change when the text
// differs, as typing does.
class TextBox : public Control {
public:
    enum class ImeMode { NoControl, Off, Hiragana };
    void Create(Container& container, const Rect& rect, const QString& text = {});
    // Several lines, wrapped, with a vertical scroll bar.
    void CreateMultiLine(Container& container, const Rect& rect, const QString& text = {});
    QString Text() const;
    void SetText(const QString& text);
    void SetImeMode(ImeMode mode);
    void OnChange(Handler handler) { change_ = std::move(handler); }

private:
    Handler change_;
    bool settingText_ = false;
};

// Setting the value from code runs Click when the value changes, as a
// user's click does.
class CheckBox : public Control {
public:
    void Create(Container& container, const Rect& rect, const QString& caption);
    int Value() const;  // 0 unchecked, 1 checked, 2 greyed
    void SetValue(int value);
    void OnClick(Handler handler) { click_ = std::move(handler); }

private:
    Handler click_;
};

// Option buttons in one container exclude each other. Selecting one from
// code runs its Click when it was not selected, as a user's click does.
class OptionButton : public Control {
public:
    void Create(Container& container, const Rect& rect, const QString& caption);
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Value() const;
    void SetValue(bool selected);
    void OnClick(Handler handler) { click_ = std::move(handler); }

private:
    Handler click_;
};

// A drop-down list (selection only). Filling it selects nothing; setting the
// list position from code runs Click when the position changes; a user's
// choice runs Click every time.
class ComboBox : public Control {
public:
    void Create(Container& container, const Rect& rect);
    void Clear();
    void AddItem(const QString& item);
    int ListCount() const;
    QString List(int index) const;
    int ListIndex() const;  // -1 when nothing is selected
    void SetListIndex(int index);
    QString Text() const;  // the selected item, or empty
    void OnClick(Handler handler) { click_ = std::move(handler); }

private:
    Handler click_;
};

// A frame: a container with a caption in its border. Its controls are
// placed in twips from its top-left corner, whatever the window's unit.
class Frame : public Control, public Container {
public:
    void Create(Container& container, const Rect& rect, const QString& caption);
    QString Caption() const;
    void SetCaption(const QString& caption);
    // Without a border a frame shows no caption either.
    void SetBorder(bool on);
    // A disabled frame takes no input for the controls in it; they keep
    // their look and the keyboard focus stays where it is.
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    void Detach() override;

    QWidget* ContainerWidget() const override { return Widget(); }
    ScaleMode InnerScale() const override { return ScaleMode::Twips; }
    Form& OwnerForm() override { return *Control::OwnerForm(); }
};

// A picture box used as a display area: a container whose controls are
// placed in its own unit.
class PictureBox : public Control, public Container {
public:
    void Create(Container& container, const Rect& rect, ScaleMode inner);
    // The inner width and height in the box's own unit.
    double ScaleWidth() const;
    double ScaleHeight() const;

    QWidget* ContainerWidget() const override { return Widget(); }
    ScaleMode InnerScale() const override { return inner_; }
    Form& OwnerForm() override { return *Control::OwnerForm(); }

private:
    ScaleMode inner_ = ScaleMode::Twips;
};

// A box for plain text only, read-only, with a vertical scroll bar.
class RichTextBox : public Control {
public:
    void Create(Container& container, const Rect& rect);
    QString Text() const { return IsCreated() ? text_ : QString(); }
    void SetText(const QString& text);

private:
    QString text_;
};

// A vertical scroll bar. Setting the value from code runs Change when it
// differs, as the user's scrolling does.
class VScrollBar : public Control {
public:
    void Create(Container& container, const Rect& rect);
    int Min() const;
    int Max() const;
    int Value() const;
    void SetRange(int min, int max);
    void SetValue(int value);
    void SetSteps(int smallChange, int largeChange);
    // Change: the value moved by a click, by the end of a drag or from
    // code. Scroll: the thumb is being dragged.
    void OnChange(Handler handler) { change_ = std::move(handler); }
    void OnScroll(Handler handler) { scroll_ = std::move(handler); }

private:
    Handler change_, scroll_;
};

// Members of one kind addressed by index, with one handler taking the
// index. The members that exist at design are created by the constructor.
template <class T>
class ControlArray {
public:
    explicit ControlArray(int count) {
        for (int i = 0; i < count; ++i) members_.emplace_back();
    }
    T& operator()(int index) { return members_.at(static_cast<size_t>(index)); }
    const T& operator()(int index) const { return members_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(members_.size()); }

private:
    std::deque<T> members_;
};

}  // namespace platform::forms
