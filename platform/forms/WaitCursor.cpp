/*
 * Pushes the wait cursor onto Qt's application-wide override stack and flushes pending non-input
 * events; End pops it once, guarded by shown_.
 */
#include "platform/forms/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace platform::forms {

WaitCursor::WaitCursor() : shown_(true) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitCursor::End() {
    if (!shown_) return;
    shown_ = false;
    QApplication::restoreOverrideCursor();
}

}  // namespace platform::forms
