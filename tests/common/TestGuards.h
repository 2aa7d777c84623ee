#pragma once
// What a test starts outside its own process, undone when the guard goes:
// on every way out of the test, a failed ASSERT's early return included, so
// that nothing is left running or mounted to hold up the test run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>

#include <utility>

namespace testing_support {

// A child process (from fork), killed and reaped at the latest when the
// guard goes. A pid of 0 or less (no child) is never signalled.
class RunningChild {
public:
    explicit RunningChild(pid_t pid) : pid_(pid) {}
    ~RunningChild() { Kill(); }
    RunningChild(RunningChild&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    RunningChild& operator=(RunningChild&&) = delete;
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // Ends the child at once (SIGKILL, as a crash ends it) and reaps it.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// A bind mount of the folder `source` on the folder `target` (either as a
// path from the current folder), unmounted when the guard goes. Mounting
// needs root; Mounted() says whether it was made.
class BindMount {
public:
    BindMount(const QString& source, const QString& target)
        : target_(QFile::encodeName(QDir::current().absoluteFilePath(target))) {
        mounted_ = ::mount(QFile::encodeName(source).constData(), target_.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        // A process still in the folder would keep a plain unmount busy; the
        // mount is then detached and goes once it is no longer used.
        if (mounted_ && ::umount(target_.constData()) != 0) {
            EXPECT_EQ(::umount2(target_.constData(), MNT_DETACH), 0) << "could not unmount " << target_.constData();
        }
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return mounted_; }

private:
    QByteArray target_;  // absolute: the test may have changed folders since
    bool mounted_ = false;
};

}  // namespace testing_support
