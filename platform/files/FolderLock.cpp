/*
 * Takes an exclusive, non-blocking flock on the folder's own descriptor and records the folder's
 * device and inode in a process-wide list, so HoldsFolder can tell from any other descriptor of
 * the same folder whether this process holds it. The destructor closes the descriptor, which
 * releases the lock, and drops the entry.
 */
#include "platform/files/FolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {
namespace {

using FolderId = std::pair<unsigned long long, unsigned long long>;

// The folders this process holds; the program holds one at most.
std::vector<FolderId>& HeldFolders() {
    static std::vector<FolderId> held;
    return held;
}

// Device and inode name the folder itself, so the same folder compares equal whatever name or
// descriptor it was reached by.
std::optional<FolderId> IdOf(int folderFd) {
    struct stat st;
    if (::fstat(folderFd, &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

}  // namespace

FolderLock::FolderLock(const QString& folder) {
    // Close-on-exec: a program started from here must not hold the folder
    // after this copy ends.
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    const std::optional<FolderId> id = IdOf(fd_);
    if (id && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        std::tie(device_, inode_) = *id;
        HeldFolders().push_back(*id);
        return;
    }
    // errno is read only when fstat succeeded, so EWOULDBLOCK here comes from flock, meaning
    // another holder has the lock; any other failure leaves the state Unavailable.
    if (id && errno == EWOULDBLOCK) state_ = State::HeldElsewhere;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the lock
    auto& held = HeldFolders();
    const auto it = std::find(held.begin(), held.end(), FolderId{device_, inode_});
    if (it != held.end()) held.erase(it);
}

bool FolderLock::HoldsFolder(int folderFd) {
    const std::optional<FolderId> id = IdOf(folderFd);
    if (!id) return false;
    const auto& held = HeldFolders();
    return std::find(held.begin(), held.end(), *id) != held.end();
}

}  // namespace platform
