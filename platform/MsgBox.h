#pragma once
#include <QString>
#include <functional>

namespace platform {

enum class MsgBoxButtons { Ok, YesNo };
enum class MsgBoxResult { Ok, Yes, No };

struct MsgBoxCall {
    QString text;
    MsgBoxButtons buttons;
    QString title;
};

// Shows a modal message box without an icon and waits for the answer.
// OK reads "OK"; Yes/No read "はい" and "いいえ", Yes is the default, and Esc
// or the close box answer No.
MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, const QString& title);

// The seam through which tests answer message boxes and read what was shown:
// while a responder is set it is asked instead of showing a window.
using MsgBoxResponder = std::function<MsgBoxResult(const MsgBoxCall&)>;
void SetMsgBoxResponder(MsgBoxResponder responder);

}  // namespace platform
