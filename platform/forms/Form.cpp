/*
 * Runs the life of a program window. Show loads a Form by creating its FormWindow, building its
 * controls with building_ set and then running Form_Load. Unload runs Form_Unload, detaches the
 * controls and hands the widget to deleteLater. A counter shared by all forms tracks loaded
 * windows, and when it reaches zero the run-ended handler fires. An application-wide event filter
 * gives forms with key preview the first look at key presses.
 */
#include "platform/forms/Form.h"

#include "platform/forms/Control.h"
#include "platform/forms/KeyCodes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

namespace platform::forms {
namespace {

// Loaded windows across all forms: Load adds one, and Unload takes one away, as does the
// destructor of a form that is still loaded.
int& LoadedForms() {
    static int count = 0;
    return count;
}

std::function<void()>& RunEndedHandler() {
    // The exit is queued, so a window that unloads itself from a handler finishes that handler
    // before the event loop ends.
    static std::function<void()> handler = [] {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    return handler;
}

}  // namespace

int ToPixels(double value, ScaleMode mode) {
    // Rounds to the nearest pixel with lround, so halves go away from zero; values in pixels are
    // only rounded.
    return static_cast<int>(std::lround(mode == ScaleMode::Twips ? value / kTwipsPerPixel : value));
}

double FromPixels(double pixels, ScaleMode mode) {
    return mode == ScaleMode::Twips ? pixels * kTwipsPerPixel : pixels;
}

// Lets a window with key preview see each key press before its focused
// control. Installed once on the application; it acts only on the delivery
// to the window's focus widget, not on the propagation of an ignored key to
// the widgets around it.
class KeyPreviewFilter : public QObject {
public:
    static void Install() {
        static KeyPreviewFilter* filter = nullptr;
        // One filter serves every window; later calls, and calls made before the application
        // exists, do nothing.
        if (filter || !qApp) return;
        filter = new KeyPreviewFilter(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* window = qobject_cast<FormWindow*>(widget->window());
        if (!window) return false;
        QWidget* first = window->focusWidget() ? window->focusWidget() : window;
        // Only the delivery to the focus widget, or to the window when nothing has the focus, is
        // previewed, so a key travelling up to parents is not previewed again.
        if (widget != first) return false;
        Form& form = window->OwnerForm();
        if (!form.keyPreview_ || form.building_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        int code = vk::FromQt(*key);
        if (code == 0) return false;
        form.Form_KeyDown(code, ShiftState(key->modifiers()));
        // Form_KeyDown may change the code; the event is consumed only when it set the code to 0.
        return code == 0;
    }

private:
    using QObject::QObject;
};

FormWindow::FormWindow(Form& form) : QWidget(nullptr), form_(form) {
    // Unload decides when the widget goes, through deleteLater, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The close box unloads the window; the widget itself goes later.
    event->ignore();
    form_.Unload();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && form_.IsLoaded() && !form_.building_) form_.Form_Activate();
    return QWidget::event(event);
}

Form::Form(QString name, ScaleMode scale) : name_(std::move(name)), scale_(scale) {}

Form::~Form() {
    // A window closed moments ago may still wait for the event loop to
    // delete it; it must not outlive the object it reports to.
    for (const QPointer<FormWindow>& closed : closedWindows_) delete closed.data();
    if (!window_) return;
    --LoadedForms();
    delete window_.data();
}

bool Form::IsVisible() const { return window_ && window_->isVisible(); }

QWidget* Form::ContainerWidget() const { return window_; }

void Form::Show() {
    if (!IsLoaded()) {
        Load();
        if (!IsLoaded()) return;  // the load closed the window again
        window_->show();
        // The move waits until the window is shown, because only then has the system placed it.
        if (topEdgePending_) {
            topEdgePending_ = false;
            MoveToTopEdge();
        }
        GiveInitialFocus();
    } else {
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
}

void Form::Load() {
    KeyPreviewFilter::Install();
    window_ = new FormWindow(*this);
    window_->setWindowTitle(name_);
    ++LoadedForms();
    building_ = true;
    BuildControls();
    building_ = false;
    Form_Load();
}

void Form::Hide() {
    if (window_) window_->hide();
}

void Form::Unload() {
    // unloading_ stops a nested Unload, from Form_Unload or from the events of hiding, from
    // running the teardown twice.
    if (!IsLoaded() || unloading_) return;
    unloading_ = true;
    Form_Unload();
    for (Control* control : controls_) control->Detach();
    controls_.clear();
    tabOrder_.clear();
    FormWindow* window = window_;
    // window_ is cleared before hiding, so IsLoaded is already false for anything the hide sets
    // off.
    window_ = nullptr;
    window->hide();
    // Deleted later, not now, since Unload may be running inside a handler of this very window.
    window->deleteLater();
    // Entries whose widgets are already gone are dropped first, so the list holds only windows
    // still awaiting deletion.
    std::erase_if(closedWindows_, [](const QPointer<FormWindow>& closed) { return !closed; });
    closedWindows_.emplace_back(window);
    unloading_ = false;
    // The handler is tested first, as SetRunEndedHandler may have stored an empty function.
    if (--LoadedForms() == 0 && RunEndedHandler()) RunEndedHandler()();
}

void Form::SetCaption(const QString& caption) {
    if (window_) window_->setWindowTitle(caption);
}

void Form::SetBackColor(const QColor& color) {
    if (!window_) return;
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, color);
    window_->setPalette(palette);
}

void Form::SetClientSize(double width, double height) {
    if (window_) window_->setFixedSize(ToPixels(width, scale_), ToPixels(height, scale_));
}

void Form::MoveToTopEdge() {
    if (!window_) return;
    if (!window_->isVisible()) {
        topEdgePending_ = true;
        return;
    }
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    // The available geometry leaves out areas the system reserves; with no screen at all the top
    // is 0.
    const int top = screen ? screen->availableGeometry().top() : 0;
    window_->move(window_->pos().x(), top);
}

void Form::MoveToTopLeft() {
    if (!window_) return;
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    window_->move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
}

void Form::SetTabOrder(std::initializer_list<Control*> controls) {
    QWidget* previous = nullptr;
    for (Control* control : controls) {
        // Controls not created yet are skipped, and the chain links each remaining control to the
        // one before it.
        if (!control->Widget()) continue;
        if (previous) QWidget::setTabOrder(previous, control->Widget());
        tabOrder_.emplace_back(control->Widget());
        previous = control->Widget();
    }
}

namespace {

// Whether the user can see `widget` and reach it with the keyboard: shown,
// enabled, taking the focus by Tab, and not wholly outside a container
// that clips it. Of a group of option buttons only the selected one is a
// tab stop.
bool InReach(QWidget* widget, QWidget* window) {
    if (!widget || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) return false;
    if (auto* option = qobject_cast<QRadioButton*>(widget); option && !option->isChecked()) return false;
    // seen starts as the widget's rectangle in window coordinates and shrinks to its overlap with
    // each ancestor; a button at x 500 in a frame 400 pixels wide ends empty.
    QRect seen(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget* w = widget; w != window; w = w->parentWidget()) {
        if (!w || w->isHidden()) return false;
        seen &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    return !(seen & window->rect()).isEmpty();
}

}  // namespace

void Form::GiveInitialFocus() {
    std::vector<QWidget*> order(tabOrder_.begin(), tabOrder_.end());
    if (order.empty()) {
        // Without a tab order of its own, the window's focus chain is walked from the window until
        // it comes round to the window again.
        for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain()) order.push_back(w);
    }
    for (QWidget* widget : order) {
        if (InReach(widget, window_)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Form::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

int Form::LoadedCount() { return LoadedForms(); }

void Form::SetRunEndedHandler(std::function<void()> handler) { RunEndedHandler() = std::move(handler); }

void Form::RegisterControl(Control* control) {
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
}

}  // namespace platform::forms
