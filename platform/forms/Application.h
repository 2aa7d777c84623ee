#pragma once

class QApplication;
class QStyle;

namespace platform::forms {

// Sets up the application object the way every window expects: one fixed
// widget style, the Japanese font substitutions, and no end of the run when
// the last window is hidden (the run ends when no window is loaded).
void InitApplication(QApplication& app);

// The plain style of scroll bars: flat arrows and thumb, as the windows were
// designed with, and cheap to draw while a list scrolls word by word.
QStyle* ScrollBarStyle();

}  // namespace platform::forms
