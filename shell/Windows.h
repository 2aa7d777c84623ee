#pragma once
#include "platform/forms/Form.h"

#include <functional>
#include <memory>

// The program's windows: each object is created on first use and kept for
// the rest of the run.
namespace tolvik {

class frmStart;

enum class WindowId { Trainer, Kanji, Test };

using WindowFactory = std::function<std::unique_ptr<platform::forms::Form>()>;

// Makes a window part of the program; the start window opens it through
// OpenWindow. The program registers its windows before Main runs.
void RegisterWindow(WindowId id, WindowFactory factory);

// The window's object, created on first use; null when the window is not
// part of this program.
platform::forms::Form* Window(WindowId id);

// The start window's object, created on first use.
frmStart& StartWindow();

// Shows the start window, loading it afresh when it had been closed.
void ShowStartWindow();

// Destroys every window object and forgets the registrations; the program
// calls it before its application object goes, tests between cases.
void DestroyWindows();

}  // namespace tolvik
