#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

QString& ProgramDirectoryOverride() {
    static QString directory;
    return directory;
}

ProcessRunningListener& RunningListener() {
    static ProcessRunningListener listener;
    return listener;
}

ProcessRecorder& Recorder() {
    static ProcessRecorder recorder;
    return recorder;
}

// What a start needs, copied: the helper thread shares nothing with the
// window.
struct Launch {
    QByteArray path;
    std::vector<QByteArray> arguments;  // the program's path first
    std::vector<QByteArray> environment;
    ProcessRunningListener running;
};

std::vector<char*> NullTerminated(std::vector<QByteArray>& items) {
    std::vector<char*> pointers;
    for (QByteArray& item : items) pointers.push_back(item.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn returns only once the child has called exec, which on a busy
// machine can take milliseconds; a helper thread waits for that, and then
// for the program's end, so no zombie is left.
void SpawnAndReap(Launch launch) {
    std::vector<char*> argv = NullTerminated(launch.arguments);
    std::vector<char*> envp = NullTerminated(launch.environment);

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
    const int error =
        ::posix_spawn(&pid, launch.path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A child whose exec failed has been reaped by posix_spawn already.
    if (error != 0) return;
    if (launch.running) launch.running();
    ::waitpid(pid, nullptr, 0);
}

bool IsExecutableFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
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
    Launch launch{QFile::encodeName(program), {}, {}, RunningListener()};
    if (!IsExecutableFile(launch.path)) return false;
    launch.arguments.push_back(launch.path);
    for (const QString& argument : arguments) launch.arguments.push_back(argument.toLocal8Bit());
    for (char** variable = environ; *variable; ++variable) launch.environment.emplace_back(*variable);
    try {
        std::thread(SpawnAndReap, std::move(launch)).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the request is dropped
    }
    return true;
}

void SetProcessRunningListener(ProcessRunningListener listener) { RunningListener() = std::move(listener); }

void SetProcessRecorder(ProcessRecorder recorder) { Recorder() = std::move(recorder); }

}  // namespace platform
