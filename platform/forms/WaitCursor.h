#pragma once

namespace platform::forms {

// The busy cursor over every window while a handler waits on something
// outside the program (the print service). On creation, what the screen
// still owes is drawn first, without taking the user's input: a message
// box that was just answered leaves the screen, the window beneath it is
// painted again and the cursor changes before the wait begins. The cursor
// is restored by End, or when the object goes, whichever comes first.
// What else waits is taken up too, a close of the window among it (only
// the user's keys and clicks are held back): a handler looks after its
// creation whether its window is still there.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void End();

private:
    bool shown_ = false;
};

}  // namespace platform::forms
