#pragma once
#include "platform/files/FolderLock.h"

#include <memory>

namespace tolvik {

// Makes the data folder (the current folder) this copy's for the run: two
// copies on one folder would each write the roster and the same user's files
// over the other's. When another copy runs there, tells the user and gives
// nothing: the program then ends without writing anything. Where the folder
// cannot be locked at all (one this user may not read, or a file system
// without locks) the run goes on unlocked.
std::unique_ptr<platform::FolderLock> ClaimDataFolder();

// Start-up: creates the file-system object, tests for the two speech
// programs beside the program (telling the user when one is missing) and
// shows the start window. The run then goes on in window events.
void Main();

}  // namespace tolvik
