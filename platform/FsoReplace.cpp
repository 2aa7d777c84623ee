/*
 * Replaces a file's content in one step. ReplaceFile removes leftovers of earlier replacements,
 * writes the bytes to a randomly named temporary file beside the target, syncs and closes it,
 * renames it over the target, then syncs the folder. Temporary names are a dot, the file name,
 * ".tolvik-" and six letters or digits, which is exactly the pattern IsReplaceLeftover accepts.
 * Any failure throws RuntimeError carrying the system's error text, and TempFile's destructor
 * unlinks the temporary file unless the rename went through.
 */
#include "platform/FsoReplace.h"

#include "platform/Errors.h"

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
    // sizeof counts the terminating NUL, hence the -1: each of the six characters is one of 62
    // letters and digits.
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return suffix;
}

[[noreturn]] void Fail(const char* what, const QString& path, int error) {
    throw RuntimeError(std::string(what) + " " + path.toStdString() + ": " + std::strerror(error));
}

// The temporary file while it is written: closed and removed unless it was
// renamed into place.
class TempFile {
public:
    TempFile(const QString& folder, const QString& fileName, const QString& target) {
        for (int attempt = 0;; ++attempt) {
            path_ = QFile::encodeName(folder + u'/' + LeftoverPrefix(fileName) + RandomSuffix());
            // 0666 under the umask: the mode of a freshly created file.
            fd_ = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            // O_EXCL makes a name clash fail with EEXIST instead of opening an existing file. A
            // clash draws a new name, for at most 101 attempts, while any other error fails at
            // once.
            if (errno != EEXIST || attempt == 100) Fail("cannot create a temporary file to write", target, errno);
        }
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        // RenameOver clears path_, so a file already moved into place is not unlinked.
        if (!path_.isEmpty()) ::unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Every byte or an error number.
    int Write(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
            // A signal interrupted the call before it wrote anything, so the write is retried;
            // partial writes advance data and loop.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            // A write that reports no progress would otherwise loop forever, so it is reported as
            // EIO.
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
    int RenameOver(const QString& target) {
        // The temporary file sits in the target's folder, so both are on one file system and
        // rename replaces the target in a single step.
        if (::rename(path_.constData(), QFile::encodeName(target).constData()) != 0) return errno;
        path_.clear();
        return 0;
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

// Makes the rename itself durable. Some file systems cannot sync a folder;
// the new file is in place by now, so this is best effort.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool IsReplaceLeftover(const QString& candidate, const QString& fileName) {
    const QString prefix = LeftoverPrefix(fileName);
    // The length is checked exactly, so a name that has the prefix but a longer or shorter suffix
    // is not a leftover.
    if (candidate.size() != prefix.size() + kSuffixLength || !candidate.startsWith(prefix)) return false;
    for (qsizetype i = prefix.size(); i < candidate.size(); ++i) {
        const char16_t c = candidate[i].unicode();
        const bool letterOrDigit = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit) return false;
    }
    return true;
}

void RemoveReplaceLeftovers(const QString& path) {
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    DIR* dir = ::opendir(folder.constData());
    // An unreadable folder skips the cleanup without an error.
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsReplaceLeftover(QFile::decodeName(entry->d_name), info.fileName())) continue;
        const QByteArray leftover = folder + '/' + entry->d_name;
        struct stat st;
        // lstat instead of stat means only regular files are unlinked, so a symlink or folder
        // matching the pattern is left alone.
        if (::lstat(leftover.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(leftover.constData());
    }
    ::closedir(dir);
}

void ReplaceFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    RemoveReplaceLeftovers(path);
    TempFile temp(folder, info.fileName(), path);
    if (const int error = temp.Write(bytes)) Fail("cannot write", path, error);
    // The data is synced before the rename, so the target's name never points to bytes that are
    // still unwritten.
    if (const int error = temp.Sync()) Fail("cannot write", path, error);
    if (const int error = temp.Close()) Fail("cannot write", path, error);
    // The rename comes last: until it succeeds the old file is untouched, and on any throw before
    // it the TempFile destructor removes the partial file.
    if (const int error = temp.RenameOver(path)) Fail("cannot replace", path, error);
    SyncFolder(folder);
}

}  // namespace platform
