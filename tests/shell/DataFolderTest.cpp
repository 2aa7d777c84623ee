#include "common/FaultRun.h"
#include "common/TestGuards.h"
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
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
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
    // Starts a copy (as `fault` says), lets it add the user `name` and save
    // the roster, and leaves it running with the folder held, until the
    // returned guard goes.
    RunningChild StartCopyThatStaysOpen(const QString& name, const ChildFault& fault = {}) {
        int ready[2];
        if (::pipe(ready) != 0) return RunningChild(-1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            if (const int failed = testing_support::detail::ApplyFault(fault)) ::_exit(failed);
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
        return RunningChild(pid);
    }
    // Starts a copy that closes its start window at once, if it starts;
    // reports the messages it showed and the users it listed.
    QString StartCopyAndClose(const ChildFault& fault = {}) {
        const ChildResult result = RunInChild(fault, [this] {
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

// In a folder named in Shift-JIS bytes ("データ"), which are not UTF-8: the
// lock and the saves work there as anywhere.
TEST_F(DataFolderTest, ASecondCopyEndsWithItsMessageAndAKilledCopyLetsGo) {
    const QByteArray folder = "\x83\x66\x81\x5B\x83\x5E";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::chdir(folder.constData()), 0);

    RunningChild first = StartCopyThatStaysOpen("first");
    ASSERT_TRUE(first.Started());
    const std::map<QByteArray, QByteArray> before = FolderContent();
    EXPECT_EQ(ParseRosterUsers(before), QStringList({"001=わたし", "002=first"}));
    EXPECT_EQ(before.size(), 1u);  // the roster alone: the lock needs no file

    EXPECT_EQ(StartCopyAndClose(), kAlreadyRunning + "|トルヴィク");
    EXPECT_EQ(FolderContent(), before);

    // A copy killed with its folder held: the next start takes it over.
    first.Kill();
    EXPECT_EQ(StartCopyAndClose(), "001=わたし 002=first");
    EXPECT_EQ(FolderContent(), before);

    ASSERT_EQ(::chdir(".."), 0);
}

// The file earlier versions locked, `.tolvik.lock`, whatever it is, is
// neither used nor touched: with each kind in the folder, a second copy
// started while the first holds the folder ends with its message, and the
// file is left as it was (a missing one is not made). The copies run as an
// unprivileged user, for whom a file of mode 000 cannot be opened.
TEST_F(DataFolderTest, NoFileInTheFolderSwitchesTheLockOff) {
    const QByteArray lockFile = ".tolvik.lock";
    QTemporaryDir elsewhere;
    const QString elsewhereFile = elsewhere.filePath("other.txt");
    WriteBytes(elsewhereFile, "x");
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"missing", [] { return true; }},
        {"empty", [&] { return ::close(::open(lockFile, O_WRONLY | O_CREAT, 0644)) == 0; }},
        {"holding the ID of a copy long gone",
         [&] {
             WriteBytes(lockFile, QByteArray::number(qint64(::getpid())) + "\ntolvik\n" +
                                      QSysInfo::machineHostName().toUtf8() + "\n");
             return true;
         }},
        {"a directory", [&] { return ::mkdir(lockFile, 0755) == 0; }},
        {"a FIFO", [&] { return ::mkfifo(lockFile, 0644) == 0; }},
        {"a symbolic link to /dev/null", [&] { return ::symlink("/dev/null", lockFile) == 0; }},
        {"a symbolic link to another folder's file",
         [&] { return ::symlink(QFile::encodeName(elsewhereFile).constData(), lockFile) == 0; }},
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, lockFile);
             const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
        // Made after the folder went to the copies' user, so that under root
        // it stays root's; a file of mode 000 cannot be opened by anyone else.
        {"mode 000, another user's", [&] { return ::close(::open(lockFile, O_WRONLY | O_CREAT, 0)) == 0; }},
    };
    const ChildFault unprivileged{.unprivileged = true};
    int folderNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = QByteArray::number(++folderNumber);
        ASSERT_EQ(::mkdir(folder, 0755), 0);
        ASSERT_TRUE(GiveToUnprivilegedUser(dir.File(folder)));
        ASSERT_EQ(::chdir(folder), 0);
        ASSERT_TRUE(c.make());
        struct stat made {};
        const bool exists = ::lstat(lockFile, &made) == 0;

        RunningChild first = StartCopyThatStaysOpen("first", unprivileged);
        ASSERT_TRUE(first.Started());
        const QByteArray roster = ReadBytes(tolvik::kRosterFileName);
        EXPECT_EQ(StartCopyAndClose(unprivileged), kAlreadyRunning + "|トルヴィク");
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), roster);
        first.Kill();

        struct stat after {};
        EXPECT_EQ(::lstat(lockFile, &after) == 0, exists);
        if (exists) {
            EXPECT_EQ(after.st_mode, made.st_mode);
            EXPECT_EQ(after.st_uid, made.st_uid);
            EXPECT_EQ(after.st_size, made.st_size);
        }
        ASSERT_EQ(::chdir(".."), 0);
    }
}

// A folder reached through a symbolic link, or mounted a second time
// elsewhere (a bind mount), is the folder the first copy holds.
TEST_F(DataFolderTest, AFolderReachedAnotherWayIsTheSameFolder) {
    ASSERT_EQ(::mkdir("data", 0755), 0);
    ASSERT_EQ(::mkdir("mounted", 0755), 0);
    ASSERT_EQ(::symlink("data", "linked"), 0);
    const BindMount mounted("data", "mounted");
    EXPECT_TRUE(mounted.Mounted() || ::geteuid() != 0) << "root could not bind-mount the folder";
    ASSERT_EQ(::chdir("data"), 0);
    const RunningChild first = StartCopyThatStaysOpen("first");
    ASSERT_TRUE(first.Started());
    ASSERT_EQ(::chdir(".."), 0);
    for (const char* other : {"linked", "mounted"}) {
        SCOPED_TRACE(other);
        if (std::strcmp(other, "mounted") == 0 && !mounted.Mounted()) continue;  // needs root, as the printing tests
        ASSERT_EQ(::chdir(other), 0);
        EXPECT_EQ(StartCopyAndClose(), kAlreadyRunning + "|トルヴィク");
        ASSERT_EQ(::chdir(".."), 0);
    }
}

// A read-only folder is locked all the same: the copy holds it, and
// another copy is refused.
TEST_F(DataFolderTest, AReadOnlyFolderIsLocked) {
    WriteBytes(tolvik::kRosterFileName, Cp932("\"001\",\"a\"\r\nDataEnd,DataEnd\r\n"));
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0555), 0);
    const ChildResult result = RunInChild({.unprivileged = true}, [] {
        const auto folder = tolvik::ClaimDataFolder();
        if (!folder) return QByteArray("refused");
        const bool held = folder->Status() == platform::FolderLock::State::Held;
        const platform::FolderLock second(QStringLiteral("."));
        const bool secondRefused = second.Status() == platform::FolderLock::State::HeldElsewhere;
        return QByteArray(held ? "held" : "not held") + (secondRefused ? " refused" : " let in");
    });
    ::chmod(QFile::encodeName(dir.Path()).constData(), 0755);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.report, QByteArray("held refused"));
}

// A folder its user may not read cannot be locked: the copy starts as ever,
// makes no file there, and its save fails with its message.
TEST_F(DataFolderTest, AFolderThatCannotBeLockedStartsWithoutALock) {
    WriteBytes(tolvik::kRosterFileName, Cp932("\"001\",\"a\"\r\nDataEnd,DataEnd\r\n"));
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0311), 0);
    const ChildResult result = RunInChild({.unprivileged = true}, [this] {
        const auto folder = tolvik::ClaimDataFolder();
        if (!folder) return QByteArray("refused");
        const QByteArray state = folder->Status() == platform::FolderLock::State::Unavailable ? "unlocked" : "locked";
        tolvik::Main();
        const QString users = Users().join(" ");
        StartWindow().btnEnd_Click();
        return (QStringList{state, users} + Shown()).join("\n").toUtf8();
    });
    ::chmod(QFile::encodeName(dir.Path()).constData(), 0755);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.report),
              "unlocked\n001=a\n使用者の一覧（UserNameData.txt）を保存できませんでした。前に保存した一覧はそのまま残っています。|トルヴィク");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{tolvik::kRosterFileName});
}
