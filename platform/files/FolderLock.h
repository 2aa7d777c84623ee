#pragma once
#include <QString>

// One copy of the program per folder: an advisory lock (flock) on the folder
// itself, held for as long as this object lives. No file in the folder takes
// part, so nothing left there (a link, a socket, a file nobody may open) can
// switch the lock off, and a folder that is read-only can be locked too. The
// system drops the lock when its process ends, however it ends, so a copy
// that was killed never blocks the next start. A folder reached through a
// symbolic link or a bind mount is the same folder, with the same lock.
namespace platform {

class FolderLock {
public:
    enum class State {
        Held,           // this copy has the folder
        HeldElsewhere,  // another running copy has it
        Unavailable,    // the folder cannot be opened or locked (one we may not read, say)
    };

    // Locks the folder `folder` ("." : the current folder). The name is used
    // as given, never made absolute, so a folder whose name is not valid
    // text can be locked too.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State Status() const { return state_; }

    // True when this process holds the lock of the folder open at
    // `folderFd`: only then is no other copy in the middle of a save there.
    static bool HoldsFolder(int folderFd);

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace platform
