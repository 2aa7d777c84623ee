#include "platform/files/FsoReplace.h"

#include "platform/Errors.h"
#include "platform/files/FolderLock.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kSuffixLength = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString LeftoverPrefix(const QString& fileName) { return u'.' + fileName + QStringLiteral(".tolvik-"); }

QString RandomSuffix() {
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return suffix;
}

[[noreturn]] void Fail(const char* what, const QString& path, int error) {
    throw RuntimeError(std::string(what) + " " + path.toStdString() + ": " + std::strerror(error));
}

// The folder of a file, opened by the name it was given (a bare file name:
// the current folder). Every name inside it is then taken relative to this
// descriptor, so the folder's own name is never read back as text, where
// bytes that are not UTF-8 would be lost.
class Folder {
public:
    explicit Folder(const QString& path)
        : fd_(::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The temporary file while it is written: closed and removed unless it was
// renamed into place.
class TempFile {
public:
    TempFile(const Folder& folder, const QString& fileName, const QString& target) : folder_(folder.Fd()) {
        for (int attempt = 0;; ++attempt) {
            name_ = QFile::encodeName(LeftoverPrefix(fileName) + RandomSuffix());
            // 0666 under the umask: the mode of a freshly created file.
            fd_ = ::openat(folder_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            if (errno != EEXIST || attempt == 100) Fail("cannot create a temporary file to write", target, errno);
        }
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.isEmpty()) ::unlinkat(folder_, name_.constData(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Every byte or an error number.
    int Write(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            data += n;
            left -= n;
        }
        return 0;
    }
    int Sync() { return ::fsync(fd_) == 0 ? 0 : errno; }
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        // After a failed close the descriptor is gone either way, and the
        // data may not have reached the disk.
        return rc == 0 ? 0 : errno;
    }
    int RenameOver(const QString& fileName) {
        if (::renameat(folder_, name_.constData(), folder_, QFile::encodeName(fileName).constData()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    int folder_;
    QByteArray name_;
    int fd_ = -1;
};

// What interrupted saves of `fileName` left in the folder: regular files of
// the temporary-name pattern only. Only while this copy holds the folder:
// another copy's temporary file may be in the middle of its save.
void RemoveLeftovers(const Folder& folder, const QString& fileName) {
    if (!FolderLock::HoldsFolder(folder.Fd())) return;
    const int scanFd = ::dup(folder.Fd());
    if (scanFd < 0) return;
    DIR* dir = ::fdopendir(scanFd);
    if (!dir) {
        ::close(scanFd);
        return;
    }
    // The scan reads the folder from its start whatever was read before.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsReplaceLeftover(QFile::decodeName(entry->d_name), fileName)) continue;
        struct stat st;
        if (::fstatat(folder.Fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder.Fd(), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool IsReplaceLeftover(const QString& candidate, const QString& fileName) {
    const QString prefix = LeftoverPrefix(fileName);
    if (candidate.size() != prefix.size() + kSuffixLength || !candidate.startsWith(prefix)) return false;
    for (qsizetype i = prefix.size(); i < candidate.size(); ++i) {
        const char16_t c = candidate[i].unicode();
        const bool letterOrDigit = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit) return false;
    }
    return true;
}

void RemoveReplaceLeftovers(const QString& path) {
    const Folder folder(path);
    if (folder.IsOpen()) RemoveLeftovers(folder, QFileInfo(path).fileName());
}

void ReplaceFile(const QString& path, const QByteArray& bytes) {
    const QString fileName = QFileInfo(path).fileName();
    const Folder folder(path);
    if (!folder.IsOpen()) Fail("cannot open the folder of", path, errno);
    RemoveLeftovers(folder, fileName);
    TempFile temp(folder, fileName, path);
    if (const int error = temp.Write(bytes)) Fail("cannot write", path, error);
    if (const int error = temp.Sync()) Fail("cannot write", path, error);
    if (const int error = temp.Close()) Fail("cannot write", path, error);
    if (const int error = temp.RenameOver(fileName)) Fail("cannot replace", path, error);
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the new file is in place by now, so this is best effort.
    ::fsync(folder.Fd());
}

}  // namespace platform
