#pragma once
#include <QKeyEvent>

// Virtual-key codes as the key events of the windows report them.
namespace platform::forms::vk {

inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20;
inline constexpr int PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24;
inline constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
inline constexpr int Insert = 0x2D, Delete = 0x2E;
inline constexpr int D0 = 0x30;      // main-keyboard digits 0x30..0x39
inline constexpr int A = 0x41;       // letters 0x41..0x5A
inline constexpr int Numpad0 = 0x60; // keypad digits 0x60..0x69
inline constexpr int F1 = 0x70;      // F1..F24 are 0x70..0x87

inline constexpr int Fn(int n) { return F1 + n - 1; }

// The virtual-key code of a Qt key event, or 0 for a key the windows
// cannot name.
int FromQt(const QKeyEvent& event);

}  // namespace platform::forms::vk
