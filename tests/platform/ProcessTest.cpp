// Starting a program: the argument vector as given, no wait, no zombie,
// and a program that cannot be started is a plain false.

#include "common/TestSupport.h"
#include "platform/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

using namespace testing_support;

namespace {

// Children of this process that have ended but were not reaped.
int Zombies() {
    int count = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == getpid()) ++count;
    }
    return count;
}

bool WaitFor(const QString& file) {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(file) && waited.elapsed() < 5000) QTest::qWait(5);
    return QFile::exists(file);
}

class ProcessTest : public ::testing::Test {
protected:
    QString Script(const QString& name, const QByteArray& body) {
        const QString path = dir.File(name);
        WriteBytes(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }
    TempWorkDir dir;
};

TEST_F(ProcessTest, TheProgramGetsTheArgumentsAsGivenWithoutAShell) {
    const QString program = Script("args", "printf '%s\\n' \"$@\" > out.tmp && mv out.tmp out\n");
    const QStringList arguments{"eng hello world", "jpn なになにの上", "$HOME `id` ; *", ""};
    ASSERT_TRUE(platform::StartProcess(program, arguments));
    ASSERT_TRUE(WaitFor("out"));
    EXPECT_EQ(QString::fromUtf8(ReadBytes("out")), arguments.join('\n') + '\n');
}

TEST_F(ProcessTest, TheStartDoesNotWaitForTheProgramAndLeavesNoZombie) {
    // The program ends only when told to, after the start has returned.
    const QString program = Script("waits", "while [ ! -e go ]; do sleep 0.01; done; touch done\n");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::StartProcess(program, {}));
    EXPECT_FALSE(QFile::exists("done"));
    WriteBytes("go", "");
    ASSERT_TRUE(WaitFor("done"));
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(50);
    while (Zombies() > 0 && waited.elapsed() < 5000) QTest::qWait(10);
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessTest, AProgramThatCannotStartIsFalseAndLeavesNothing) {
    const QString notExecutable = dir.File("plain");
    WriteBytes(notExecutable, "#!/bin/sh\ntouch ran\n");
    QDir().mkpath(dir.File("folder"));
    Script("relative", "touch ran\n");
    for (const QString& program : {dir.File("missing"), notExecutable, dir.File("folder"), QString("relative"),
                                   QString("./relative"), QString()}) {
        EXPECT_FALSE(platform::StartProcess(program, {"eng hello"})) << program.toStdString();
    }
    QTest::qWait(50);
    EXPECT_FALSE(QFile::exists("ran"));
    EXPECT_EQ(Zombies(), 0);
}

// An executable file that is no program fails only at exec, after the start
// has returned: it is dropped, and no shell reads it instead.
TEST_F(ProcessTest, AFileThatIsNoProgramIsDroppedAtExec) {
    const QString garbage = Script("garbage", "touch ran\n");
    WriteBytes(garbage, "touch ran\n");  // no "#!" line: not a program
    EXPECT_TRUE(platform::StartProcess(garbage, {}));
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists("ran"));
    EXPECT_EQ(Zombies(), 0);
}

// The running listener hears of each program once it runs, before the
// program has ended, and never of one whose exec failed.
TEST_F(ProcessTest, TheRunningListenerHearsOfEachProgramThatRuns) {
    // Each copy waits for "go" (10 s at most, so that none can outlive the
    // test and hold its output open), then leaves a mark of its own.
    const QString waits =
        Script("waits", "for i in $(seq 1000); do [ -e go ] && break; sleep 0.01; done; touch done.$$\n");
    const QString garbage = Script("garbage", "");
    WriteBytes(garbage, "touch ran\n");  // no "#!" line: not a program
    std::atomic<int> running{0};
    platform::SetProcessRunningListener([&running] { ++running; });
    ASSERT_TRUE(platform::StartProcess(waits, {}));
    ASSERT_TRUE(platform::StartProcess(garbage, {}));
    platform::SetProcessRunningListener(nullptr);  // later starts are not heard
    ASSERT_TRUE(platform::StartProcess(waits, {}));
    QElapsedTimer heard;
    heard.start();
    while (running < 1 && heard.elapsed() < 5000) QTest::qWait(5);
    QTest::qWait(100);
    EXPECT_EQ(running, 1);
    const auto marks = [] { return QDir().entryList({"done.*"}, QDir::Files).size(); };
    EXPECT_EQ(marks(), 0);
    WriteBytes("go", "");
    QElapsedTimer waited;
    waited.start();
    while (marks() < 2 && waited.elapsed() < 5000) QTest::qWait(5);
    EXPECT_EQ(marks(), 2);  // both copies ran, heard or not
}

}  // namespace
