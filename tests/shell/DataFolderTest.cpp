#include "common/FaultRun.h"
#include "common/TestSupport.h"
#include "platform/Process.h"
#include "platform/forms/Form.h"
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Roster.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

using namespace testing_support;
using tolvik::StartWindow;

namespace {

const QString kAlreadyRunning = QStringLiteral("トルヴィクはすでに起動しています。");

// Copies of the program on one data folder, each a process of its own that
// starts up as the program does: it claims the folder, then runs Main.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::forms::Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        // Both speech programs are there: start-up has nothing else to say.
        WriteBytes(programs.filePath(tolvik::kSpeechProgramNew), "x");
        WriteBytes(programs.filePath(tolvik::kSpeechProgramOld), "x");
        platform::SetProgramDirectoryForTest(programs.path());
        ::chmod(QFile::encodeName(programs.path()).constData(), 0755);  // seen by an unprivileged copy too
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        platform::forms::Form::SetRunEndedHandler(nullptr);
        platform::SetProgramDirectoryForTest({});
    }

    // The messages shown so far, each as text and title.
    QStringList Shown() {
        QStringList shown;
        for (const auto& call : messages.Shown()) shown << call.text + "|" + call.title;
        return shown;
    }
    static QStringList Users() {
        QStringList users;
        for (int row = 1; row < StartWindow().grdName.Rows(); ++row)
            users << StartWindow().grdName.TextMatrix(row, 2) + "=" + StartWindow().grdName.TextMatrix(row, 1);
        return users;
    }
    // Starts a copy, lets it add the user `name` and save the roster, and
    // leaves it running with the folder held.
    pid_t StartCopyThatStaysOpen(const QString& name) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const auto folder = tolvik::ClaimDataFolder();
            if (!folder) ::_exit(1);
            tolvik::Main();
            StartWindow().txtName.SetText(name);
            StartWindow().btnAdd_Click();
            StartWindow().UserNameFileMake();
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        EXPECT_TRUE(started);
        return pid;
    }
    // Starts a copy that closes its start window at once, if it starts;
    // reports the messages it showed and the users it listed.
    QString StartCopyAndClose() {
        const ChildResult result = RunInChild({}, [this] {
            const auto folder = tolvik::ClaimDataFolder();
            QStringList report;
            if (folder) {
                tolvik::Main();
                report << Users().join(" ");
                StartWindow().btnEnd_Click();
            }
            report << Shown();
            return report.join("\n").toUtf8();
        });
        EXPECT_EQ(result.exitCode, 0);
        return QString::fromUtf8(result.report);
    }

    TempWorkDir dir;
    QTemporaryDir programs;
    ScriptedMessages messages;
};

// Every file of the current folder by its name's bytes, with its bytes.
std::map<QByteArray, QByteArray> FolderContent() {
    std::map<QByteArray, QByteArray> content;
    DIR* folder = ::opendir(".");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        content[entry->d_name] = ReadBytes(QFile::decodeName(entry->d_name));
    }
    if (folder) ::closedir(folder);
    return content;
}

// The users of the roster file among `content`.
QStringList ParseRosterUsers(const std::map<QByteArray, QByteArray>& content) {
    const auto roster = content.find(tolvik::kRosterFileName.toLatin1());
    QStringList users;
    if (roster == content.end()) return users;
    for (const auto& user : tolvik::roster::ParseRoster(roster->second).users) users << user.id + "=" + user.name;
    return users;
}

}  // namespace

// In a folder named in Shift-JIS bytes ("データ"), which are not UTF-8, so
// that the lock file's name and the saves are made there too.
TEST_F(DataFolderTest, ASecondCopyEndsWithItsMessageAndAKilledCopyLetsGo) {
    const QByteArray folder = "\x83\x66\x81\x5B\x83\x5E";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::chdir(folder.constData()), 0);

    const pid_t first = StartCopyThatStaysOpen("first");
    ASSERT_GT(first, 0);
    const std::map<QByteArray, QByteArray> before = FolderContent();
    EXPECT_EQ(ParseRosterUsers(before), QStringList({"001=わたし", "002=first"}));
    EXPECT_EQ(before.count(tolvik::kLockFileName.toLatin1()), 1u);

    EXPECT_EQ(StartCopyAndClose(), kAlreadyRunning + "|トルヴィク");
    EXPECT_EQ(FolderContent(), before);

    // A copy killed with its folder held: the next start takes it over.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_EQ(StartCopyAndClose(), "001=わたし 002=first");
    EXPECT_EQ(FolderContent(), before);

    ASSERT_EQ(::chdir(".."), 0);
}

// The lock is the system's, not the lock file's content: whatever a lock
// file left behind holds (nothing, as a full disk leaves it, or the process
// ID of a copy that runs no longer and whose number went to another
// process) never keeps the next copy from starting.
TEST_F(DataFolderTest, NoLockFileLeftBehindBlocksTheStart) {
    const QByteArray leftBehind[] = {
        "",
        QByteArray::number(qint64(::getpid())) + "\ntolvik\n" + QSysInfo::machineHostName().toUtf8() + "\n",
        "\xff\xfe garbage",
    };
    for (const QByteArray& content : leftBehind) {
        SCOPED_TRACE(content.toHex().toStdString());
        WriteBytes(tolvik::kLockFileName, content);
        EXPECT_EQ(StartCopyAndClose(), "001=わたし");
        QFile::remove(tolvik::kRosterFileName);
    }
}

// A lock file left in a folder that has since become read-only still locks:
// the copy starts, holds the folder, and its save fails with its message.
TEST_F(DataFolderTest, ALockFileInAReadOnlyFolderStillLocks) {
    WriteBytes(tolvik::kRosterFileName, Cp932("\"001\",\"a\"\r\nDataEnd,DataEnd\r\n"));
    WriteBytes(tolvik::kLockFileName, "");
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tolvik::kLockFileName).constData(), 0444), 0);
    const ChildResult result = RunInChild({.unprivileged = true}, [] {
        const auto folder = tolvik::ClaimDataFolder();
        if (!folder) return QByteArray("refused");
        const bool held = folder->Status() == platform::FolderLock::State::Held;
        const platform::FolderLock second(tolvik::kLockFileName);
        const bool secondRefused = second.Status() == platform::FolderLock::State::HeldElsewhere;
        return QByteArray(held ? "held" : "not held") + (secondRefused ? " refused" : " let in");
    });
    ::chmod(QFile::encodeName(dir.Path()).constData(), 0755);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.report, QByteArray("held refused"));
}

// No lock file can be made in a read-only folder: the copy starts as ever,
// and its save fails with its message.
TEST_F(DataFolderTest, AReadOnlyFolderStartsWithoutALock) {
    WriteBytes(tolvik::kRosterFileName, Cp932("\"001\",\"a\"\r\nDataEnd,DataEnd\r\n"));
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0555), 0);
    const ChildResult result = RunInChild({.unprivileged = true}, [this] {
        const auto folder = tolvik::ClaimDataFolder();
        if (!folder) return QByteArray("refused");
        tolvik::Main();
        const QString users = Users().join(" ");
        StartWindow().btnEnd_Click();
        return (QStringList{users} + Shown()).join("\n").toUtf8();
    });
    ::chmod(QFile::encodeName(dir.Path()).constData(), 0755);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.report),
              "001=a\n使用者の一覧（UserNameData.txt）を保存できませんでした。前に保存した一覧はそのまま残っています。|トルヴィク");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{tolvik::kRosterFileName});
}
