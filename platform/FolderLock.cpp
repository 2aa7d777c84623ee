#include "platform/FolderLock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::optional<FolderId> IdOf(int folderFd) {
    struct stat st;
    if (::fstat(folderFd, &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

std::optional<FolderId> IdOfFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::optional<FolderId> id = IdOf(fd);
    ::close(fd);
    return id;
}

}  // namespace

FolderLock::FolderLock(const QString& lockFile) : lock_(lockFile) {
    // Age alone never makes a running copy's lock stale.
    lock_.setStaleLockTime(0);
    const std::optional<FolderId> folder = IdOfFolder(QFileInfo(lockFile).path());
    if (!folder) return;
    if (lock_.tryLock(0)) {
        state_ = State::Held;
        std::tie(device_, inode_) = *folder;
        HeldFolders().push_back(*folder);
        return;
    }
    state_ = lock_.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}

FolderLock::~FolderLock() {
    if (state_ != State::Held) return;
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
