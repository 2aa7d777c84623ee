#pragma once
#include <QLockFile>
#include <QString>

// One copy of the program per folder: a lock file in the folder, held for as
// long as this object lives. Qt's lock file holds the copy's process ID, so
// the lock of a copy that was killed is taken over by the next start, while
// that of a running copy never goes stale.
namespace platform {

class FolderLock {
public:
    enum class State {
        Held,           // this copy has the folder
        HeldElsewhere,  // another running copy has it
        Unavailable,    // no lock file can be made (a read-only folder, say)
    };

    // Locks the folder of `lockFile` (a bare name: the current folder). The
    // name is used as given, never made absolute, so a folder whose name is
    // not valid text can be locked too. The folder must stay the current
    // one while the lock is held, as the lock file is removed by this name.
    explicit FolderLock(const QString& lockFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State Status() const { return state_; }

    // True when this process holds the lock of the folder open at
    // `folderFd`: only then is no other copy in the middle of a save there.
    static bool HoldsFolder(int folderFd);

private:
    QLockFile lock_;
    State state_ = State::Unavailable;
    unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace platform
