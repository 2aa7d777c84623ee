#include "platform/FolderLock.h"

#include <QFile>
#include <QFileInfo>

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

std::optional<FolderId> IdOf(int folderFd) {
    struct stat st;
    if (::fstat(folderFd, &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

std::optional<FolderId> IdOfFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::optional<FolderId> id = IdOf(fd);
    ::close(fd);
    return id;
}

// Opens the lock file, making it when it is missing. A lock file left in a
// folder that has since become read-only is still opened (for reading), as
// a lock needs no write access. Close-on-exec: a program started from here
// must not hold the folder after this copy ends.
int OpenLockFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

FolderLock::FolderLock(const QString& lockFile) {
    const QByteArray path = QFile::encodeName(lockFile);
    const std::optional<FolderId> folder = IdOfFolder(QFile::encodeName(QFileInfo(lockFile).path()));
    if (!folder) return;
    fd_ = OpenLockFile(path);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        std::tie(device_, inode_) = *folder;
        HeldFolders().push_back(*folder);
        return;
    }
    if (errno == EWOULDBLOCK) state_ = State::HeldElsewhere;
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
