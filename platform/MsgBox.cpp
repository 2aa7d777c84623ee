/*
 * Asks the user through a modal message box, unless a responder has been set. In that case the
 * call goes to the responder and its answer is returned without any window, as the help fuzz
 * target does to answer Ok to everything.
 */
#include "platform/MsgBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// A function-local static, empty until SetMsgBoxResponder stores one.
MsgBoxResponder& Responder() {
    static MsgBoxResponder responder;
    return responder;
}

MsgBoxResult ShowWindow(const MsgBoxCall& call) {
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(call.title);
    box.setText(call.text);
    box.setTextFormat(Qt::PlainText);
    // With Ok alone, the one button is both default and escape, so every way of closing the box
    // returns Ok.
    if (call.buttons == MsgBoxButtons::Ok) {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return MsgBoxResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // also what the close box answers
    box.exec();
    // Escape and the close box both click the "no" button, so only the "yes" button, clicked or
    // taken as the default, gives Yes.
    return box.clickedButton() == yes ? MsgBoxResult::Yes : MsgBoxResult::No;
}

}  // namespace

MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, const QString& title) {
    const MsgBoxCall call{text, buttons, title};
    if (Responder()) return Responder()(call);
    return ShowWindow(call);
}

void SetMsgBoxResponder(MsgBoxResponder responder) { Responder() = std::move(responder); }

}  // namespace platform
