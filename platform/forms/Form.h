#pragma once
#include "platform/forms/Container.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

namespace platform::forms {

class Control;
class Form;

// The top-level Qt widget of a loaded window.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form& form);
    Form& OwnerForm() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    Form& form_;
};

// One window of the program. The object lives for the whole run and its
// members are the window-level variables, which survive closing. Show() on
// a window that is not loaded builds its Qt window and controls in their
// design state (BuildControls), runs Form_Load to its end and then displays
// it; on a loaded window it only unhides it and brings it to the front.
// Unload() runs Form_Unload, then detaches the controls and lets the Qt
// window go once control has returned to the event loop, so a window may
// close itself from inside one of its own handlers.
class Form : public Container {
public:
    Form(QString name, ScaleMode scale);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& Name() const { return name_; }

    void Show();
    void Hide();
    void Unload();
    bool IsLoaded() const { return window_ != nullptr; }
    bool IsVisible() const;
    bool IsBuilding() const { return building_; }
    FormWindow* Window() const { return window_; }

    // Container
    QWidget* ContainerWidget() const override;
    ScaleMode InnerScale() const override { return scale_; }
    Form& OwnerForm() override { return *this; }

    // Window properties, usable while loaded.
    void SetCaption(const QString& caption);
    void SetBackColor(const QColor& color);
    void SetClientSize(double width, double height);  // in the window's unit
    // Top 0, left where the system places the window; before the window is
    // first shown this waits for that placement.
    void MoveToTopEdge();
    void MoveToTopLeft();
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool KeyPreview() const { return keyPreview_; }
    // The tab order of the controls named, first to last. When the window
    // opens, the first control in tab order that the user can see and use
    // takes the keyboard focus; without a tab order of its own the window
    // goes by the order the controls were made in.
    void SetTabOrder(std::initializer_list<Control*> controls);

    // Runs pending window events once, from inside a handler.
    static void DoEvents();

    // Number of loaded windows (hidden ones count).
    static int LoadedCount();
    // Called when the last loaded window has unloaded: the run is over. By
    // default the application's event loop is told to quit.
    static void SetRunEndedHandler(std::function<void()> handler);

protected:
    // Builds every control in its design state; runs on each load.
    virtual void BuildControls() = 0;
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    virtual void Form_Activate() {}
    // Key preview: every key press of the window before the focused control
    // sees it. Set keyCode to 0 to swallow the key.
    virtual void Form_KeyDown(int& keyCode, int shift) {}

private:
    friend class Control;
    friend class FormWindow;
    friend class KeyPreviewFilter;
    void RegisterControl(Control* control);
    void Load();
    void GiveInitialFocus();

    QString name_;
    ScaleMode scale_;
    QPointer<FormWindow> window_;
    std::vector<QPointer<FormWindow>> closedWindows_;  // unloaded, deletion pending
    std::vector<Control*> controls_;
    std::vector<QPointer<QWidget>> tabOrder_;
    bool building_ = false;
    bool unloading_ = false;
    bool keyPreview_ = false;
    bool topEdgePending_ = false;
};

}  // namespace platform::forms
