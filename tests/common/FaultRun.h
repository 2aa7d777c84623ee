#pragma once
// Runs part of a test in a forked child under a real fault, so that the test
// runner itself is never limited: a file-size limit (a full disk, without
// root) or an unprivileged user (root ignores file modes). What the child
// reports (messages it showed, say) comes back through a pipe.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

struct ChildFault {
    long long fileSizeLimit = -1;  // bytes a file may grow to; -1: no limit
    bool unprivileged = false;     // drop root to the user "nobody"
};

struct ChildResult {
    int exitCode = -1;  // 0 when the body ran to its end
    QByteArray report;  // what the body returned
};

// The user the unprivileged child runs as when the tests run as root.
inline const passwd* UnprivilegedUser() { return ::getpwnam("nobody"); }

// Hands a test folder (and what it holds) to the unprivileged user, so that
// the child can work in it; nothing to do when the tests do not run as root.
inline bool GiveToUnprivilegedUser(const QString& folder) {
    if (::geteuid() != 0) return true;
    const passwd* user = UnprivilegedUser();
    if (!user) return false;
    bool ok = ::chown(QFile::encodeName(folder).constData(), user->pw_uid, user->pw_gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = ::lchown(QFile::encodeName(it.next()).constData(), user->pw_uid, user->pw_gid) == 0 && ok;
    return ok;
}

namespace detail {

// Exit codes of a child that could not set up its fault.
inline constexpr int kNoLimit = 90, kNoUser = 91, kStillRoot = 92, kThrew = 93;

inline int ApplyFault(const ChildFault& fault) {
    if (fault.fileSizeLimit >= 0) {
        // Ignored, SIGXFSZ would kill the child; this way a write past the
        // limit fails with EFBIG, as one on a full disk fails with ENOSPC.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(fault.fileSizeLimit), static_cast<rlim_t>(fault.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNoLimit;
    }
    if (fault.unprivileged && ::geteuid() == 0) {
        const passwd* user = UnprivilegedUser();
        if (!user || ::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0)
            return kNoUser;
    }
    if (fault.unprivileged && ::geteuid() == 0) return kStillRoot;
    return 0;
}

inline void WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) return;
        done += n;
    }
}

}  // namespace detail

// Forks; the child applies `fault`, runs `body` and leaves with _exit, so
// that nothing of the test runner's own state is torn down twice.
inline ChildResult RunInChild(const ChildFault& fault, const std::function<QByteArray()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (const int failed = detail::ApplyFault(fault)) ::_exit(failed);
        int code = 0;
        try {
            detail::WriteAll(fds[1], body());
        } catch (...) {
            code = detail::kThrew;
        }
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.report.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace testing_support
