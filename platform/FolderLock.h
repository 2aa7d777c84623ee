#pragma once
#include <QString>

// One copy of the program per folder: an advisory lock (flock) on a lock
// file in the folder, held for as long as this object lives. The system
// drops the lock when its process ends, however it ends, so a copy that was
// killed never blocks the next start, and nothing written in the file (it
// stays empty) can make a lock look held.
namespace platform {

class FolderLock {
public:
    enum class State {
        Held,           // this copy has the folder
        HeldElsewhere,  // another running copy has it
        Unavailable,    // no lock file can be made or locked (a read-only folder, say)
    };

    // Locks the folder of `lockFile` (a bare name: the current folder). The
    // name is used as given, never made absolute, so a folder whose name is
    // not valid text can be locked too. The lock file is left in place when
    // the lock goes: removing it could let two copies lock two different
    // files of the same name.
    explicit FolderLock(const QString& lockFile);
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
