#pragma once

namespace tolvik {

// Start-up: creates the file-system object, tests for the two speech
// programs beside the program (telling the user when one is missing) and
// shows the start window. The run then goes on in window events.
void Main();

}  // namespace tolvik
