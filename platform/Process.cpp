#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

QString& ProgramDirectoryOverride() {
    static QString directory;
    return directory;
}

ProcessRecorder& Recorder() {
    static ProcessRecorder recorder;
    return recorder;
}

// Waits for the child's end without blocking the caller. A pidfd becomes
// readable when the child exits; the event loop then reaps it. Without a
// pidfd or an event loop a small thread waits instead.
void ReapWhenEnded(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    QCoreApplication* app = QCoreApplication::instance();
    if (fd >= 0 && app) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid] {
            notifier->setEnabled(false);
            ::waitpid(pid, nullptr, 0);  // the child has ended: returns at once
            ::close(fd);
            notifier->deleteLater();
        });
        return;
    }
    if (fd >= 0) ::close(fd);
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

// posix_spawn shares the parent's memory until the child calls exec, so
// the start costs neither a copy of the address space nor a wait for the
// program's own start-up; an exec failure comes back as its result.
bool Spawn(const QString& program, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage{path};
    for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage) argv.push_back(item.data());
    argv.push_back(nullptr);

    // The child starts clean: default signal handling, nothing blocked,
    // no input, and none of the window's open files.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;  // the failed child has been reaped already
    ReapWhenEnded(pid);
    return true;
}

}  // namespace

QString ProgramDirectory() {
    if (!ProgramDirectoryOverride().isEmpty()) return ProgramDirectoryOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramDirectoryForTest(const QString& directory) { ProgramDirectoryOverride() = directory; }

bool StartProcess(const QString& program, const QStringList& arguments) {
    if (Recorder()) return Recorder()(program, arguments);
    if (!QDir::isAbsolutePath(program)) return false;
    return Spawn(program, arguments);
}

void SetProcessRecorder(ProcessRecorder recorder) { Recorder() = std::move(recorder); }

}  // namespace platform
