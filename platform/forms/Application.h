#pragma once

class QApplication;

namespace platform::forms {

// Sets up the application object the way every window expects: one fixed
// widget style, the Japanese font substitutions, and no end of the run when
// the last window is hidden (the run ends when no window is loaded).
void InitApplication(QApplication& app);

}  // namespace platform::forms
