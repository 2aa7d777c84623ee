/*
 * Maps a Qt key event to a virtual-key code. Digits, letters and function keys are found by their
 * offset into contiguous ranges. Digit-row keys typed with Shift are found by scan code, and the
 * navigation and editing keys through a table.
 */
#include "platform/forms/KeyCodes.h"

namespace platform::forms::vk {

int FromQt(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // The keypad modifier picks the keypad range instead of the main digits, so keypad 7 gives
    // 0x60 + 7 = 0x67.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? Numpad0 : D0) + (key - Qt::Key_0);
    // With Shift the digit row types signs ("!" for 1); the key is still
    // the digit key, known by its position: key codes 10..19 are 1..9, 0.
    const quint32 position = event.nativeScanCode();
    // Position 10 gives (10 - 9) % 10 = 1, so D0 + 1, and position 19 gives 0.
    if (!keypad && position >= 10 && position <= 19) return D0 + static_cast<int>((position - 9) % 10);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return A + (key - Qt::Key_A);
    // F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return Back;
    // Shift+Tab arrives as Key_Backtab and still counts as Tab.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Return;
    case Qt::Key_Escape: return Escape;
    case Qt::Key_Space: return Space;
    case Qt::Key_PageUp: return PageUp;
    case Qt::Key_PageDown: return PageDown;
    case Qt::Key_End: return End;
    case Qt::Key_Home: return Home;
    case Qt::Key_Left: return Left;
    case Qt::Key_Up: return Up;
    case Qt::Key_Right: return Right;
    case Qt::Key_Down: return Down;
    case Qt::Key_Insert: return Insert;
    case Qt::Key_Delete: return Delete;
    default: return 0;
    }
}

}  // namespace platform::forms::vk
