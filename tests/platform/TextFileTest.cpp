#include "common/FaultRun.h"
#include "common/TestSupport.h"
#include "platform/files/Cp932.h"
#include "platform/Errors.h"
#include "platform/files/FolderLock.h"
#include "platform/files/Fso.h"
#include "platform/files/FsoReplace.h"
#include "platform/files/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

using namespace testing_support;
namespace cp932 = platform::cp932;

TEST(Cp932, MapsTheWindowsCodePointsBothWays) {
    struct Case {
        const char16_t* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"～", QByteArray("\x81\x60")},   // wave dash as Windows writes it
        {u"①", QByteArray("\x87\x40")},   // NEC extension
        {u"髙", QByteArray("\xFB\xFC")},   // IBM extension
        {u"\\", QByteArray("\x5C")},       // backslash stays a backslash
        {u"ｱ", QByteArray("\xB1")},        // half-width katakana
        {u"〜", QByteArray("\x81\x60")},   // what input methods here type writes as "～"
        {u"わたし", QByteArray("\x82\xED\x82\xBD\x82\xB5")},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(cp932::Encode(text), c.bytes) << text.toStdString();
        if (text != u"〜") {
            EXPECT_EQ(cp932::Decode(c.bytes), text) << text.toStdString();
        }
    }
}

TEST(Cp932, RefusesWhatItCannotHold) {
    for (const char16_t* text : {u"😀", u"a\u00e9", u"한", u"\uFFFD"})
        EXPECT_FALSE(cp932::Encode(QString::fromUtf16(text)).has_value()) << QString::fromUtf16(text).toStdString();
}

TEST(Cp932, DecodesBadBytesAsReplacementAndKeepsTheRest) {
    EXPECT_EQ(cp932::Decode(QByteArray("a\x82", 2)), QString::fromUtf16(u"a\uFFFD"));
    EXPECT_EQ(cp932::Decode(QByteArray("\xA0" "b")), QString::fromUtf16(u"\uFFFDb"));
}

TEST(TextFile, SplitsCrLfLfAndLoneCrLines) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\rb\r", {"a", "b"}},
        {"\r", {""}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SplitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFile, WritesCp932WithCrLfAndReadsItBack) {
    TempWorkDir dir;
    platform::WriteTextFile("out.txt", {QStringLiteral("001, わたし"), QStringLiteral("～")});
    EXPECT_EQ(ReadBytes("out.txt"), Cp932(QStringLiteral("001, わたし\r\n～\r\n")));

    platform::TextReader reader("out.txt");
    EXPECT_EQ(reader.ReadLine(), QStringLiteral("001, わたし"));
    EXPECT_FALSE(reader.AtEndOfStream());
    EXPECT_EQ(reader.ReadLine(), QStringLiteral("～"));
    EXPECT_TRUE(reader.AtEndOfStream());
    EXPECT_THROW(reader.ReadLine(), platform::RuntimeError);
}

TEST(TextFile, FailedRewriteKeepsTheOldFile) {
    TempWorkDir dir;
    WriteBytes("keep.txt", "old\r\n");
    EXPECT_THROW(platform::WriteTextFile("keep.txt", {QStringLiteral("한 cannot be held")}), platform::EncodingError);
    EXPECT_EQ(ReadBytes("keep.txt"), QByteArray("old\r\n"));
    EXPECT_THROW(platform::WriteTextFile("no-such-dir/x.txt", {"x"}), platform::RuntimeError);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"keep.txt"});  // no temporary left behind
}

TEST(Fso, TestsAndDeletesFiles) {
    TempWorkDir dir;
    platform::FileSystemObject fso;
    WriteBytes("ro.txt", "x");
    QFile::setPermissions("ro.txt", QFileDevice::ReadOwner);
    EXPECT_TRUE(fso.FileExists("ro.txt"));
    EXPECT_FALSE(fso.FileExists("."));  // a folder is no file
    EXPECT_THROW(fso.DeleteFile("ro.txt"), platform::RuntimeError);
    EXPECT_TRUE(fso.FileExists("ro.txt"));
    fso.DeleteFile("ro.txt", true);
    EXPECT_FALSE(fso.FileExists("ro.txt"));
    EXPECT_THROW(fso.DeleteFile("ro.txt", true), platform::RuntimeError);
}

TEST(Fso, OpensMissingFileAsError) {
    TempWorkDir dir;
    EXPECT_THROW(platform::FileSystemObject().OpenTextFile("missing.txt"), platform::RuntimeError);
}

namespace {

// Lines of about `size` bytes once written (CP932 with CR LF).
QStringList LinesOfSize(int size, char fill) {
    QStringList lines;
    for (int written = 0; written < size; written += 42) lines << QString(40, QChar(fill));
    return lines;
}

// Writes `lines` in a child under `fault`; reports "written" or "failed".
QByteArray WriteInChild(const ChildFault& fault, const QString& path, const QStringList& lines) {
    const ChildResult result = RunInChild(fault, [&] {
        try {
            platform::WriteTextFile(path, lines);
            return QByteArray("written");
        } catch (const platform::RuntimeError&) {
            return QByteArray("failed");
        }
    });
    EXPECT_EQ(result.exitCode, 0);
    return result.report;
}

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(TextFile, AFullDiskKeepsTheOldFileByteForByte) {
    TempWorkDir dir;
    // Below and above the size a buffered writer would keep in memory until
    // the end; the limit cuts the new file off at its first byte, in the
    // middle and just before its end.
    for (const int size : {420, 42000}) {
        const QStringList oldLines = LinesOfSize(size, 'o'), newLines = LinesOfSize(size, 'n');
        for (const double cut : {0.0, 0.5, 0.999}) {
            const QString what = QStringLiteral("size %1, cut at %2").arg(size).arg(cut);
            platform::WriteTextFile("user.txt", oldLines);
            const QByteArray before = ReadBytes("user.txt");
            const long long limit = static_cast<long long>(before.size() * cut);
            EXPECT_EQ(WriteInChild({.fileSizeLimit = limit}, "user.txt", newLines), "failed") << what.toStdString();
            EXPECT_EQ(ReadBytes("user.txt"), before) << what.toStdString();
            EXPECT_EQ(FolderEntries(dir.Path()), QStringList{"user.txt"}) << what.toStdString();
        }
        // Room enough: the new file is written whole.
        EXPECT_EQ(WriteInChild({.fileSizeLimit = 100000}, "user.txt", newLines), "written");
        EXPECT_EQ(ReadBytes("user.txt").size(), newLines.size() * 42);
    }
}

TEST(TextFile, AFullDiskOnAFirstWriteLeavesNoFile) {
    TempWorkDir dir;
    EXPECT_EQ(WriteInChild({.fileSizeLimit = 0}, "new.txt", {"a"}), "failed");
    EXPECT_EQ(FolderEntries(dir.Path()), QStringList{});
}

TEST(TextFile, ReadOnlyFilesAreReplacedAndReadOnlyFoldersRefused) {
    TempWorkDir dir;
    QDir().mkdir("locked");
    WriteBytes("ro.txt", "old\r\n");
    WriteBytes("locked/user.txt", "old\r\n");
    QFile::setPermissions("ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    ASSERT_EQ(::chmod("locked", 0555), 0);

    // The file's own mode does not stop a rewrite: it is replaced, as if
    // deleted with force and created anew.
    EXPECT_EQ(WriteInChild({.unprivileged = true}, "ro.txt", {"new"}), "written");
    EXPECT_EQ(ReadBytes("ro.txt"), QByteArray("new\r\n"));
    EXPECT_TRUE(QFileInfo("ro.txt").permissions() & QFileDevice::WriteOwner);

    // A folder that cannot be written keeps its file as it was.
    EXPECT_EQ(WriteInChild({.unprivileged = true}, "locked/user.txt", {"new"}), "failed");
    EXPECT_EQ(ReadBytes("locked/user.txt"), QByteArray("old\r\n"));
    EXPECT_EQ(FolderEntries("locked"), QStringList{"user.txt"});
    ::chmod("locked", 0755);
}

TEST(TextFile, ASymlinkIsReplacedItselfNeverItsTarget) {
    TempWorkDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target.txt");
    WriteBytes(target, "outside\r\n");
    ASSERT_TRUE(QFile::link(target, "user.txt"));
    platform::WriteTextFile("user.txt", {"new"});
    EXPECT_EQ(ReadBytes(target), QByteArray("outside\r\n"));
    EXPECT_FALSE(QFileInfo("user.txt").isSymLink());
    EXPECT_EQ(ReadBytes("user.txt"), QByteArray("new\r\n"));
}

TEST(TextFile, OnlyOurOwnLeftoversOfTheWrittenFileAreRemoved) {
    TempWorkDir dir;
    const QStringList kept = {
        ".user.txt.tolvik-abc12",    // too short
        ".user.txt.tolvik-abc1234",  // too long
        ".user.txt.tolvik-abc-12",   // not letters and digits
        "user.txt.tolvik-abc123",    // no leading dot
        ".other.txt.tolvik-abc123",  // another file's: removed when that one is written
        ".user.txt.XXXXXX",
    };
    for (const QString& name : kept) WriteBytes(name, "keep");
    WriteBytes(".user.txt.tolvik-abc123", "leftover");
    WriteBytes(".user.txt.tolvik-ZZZZZZ", "leftover");
    QDir().mkdir(".user.txt.tolvik-folder");  // six letters, but a folder
    ASSERT_TRUE(QFile::link("user.txt", ".user.txt.tolvik-link00"));
    // Without the folder's lock another copy may be writing: nothing goes.
    platform::WriteTextFile("user.txt", {"new"});
    EXPECT_TRUE(QFile::exists(".user.txt.tolvik-abc123"));
    EXPECT_TRUE(QFile::exists(".user.txt.tolvik-ZZZZZZ"));

    const platform::FolderLock lock(".");
    ASSERT_EQ(lock.Status(), platform::FolderLock::State::Held);
    platform::WriteTextFile("user.txt", {"new"});
    QStringList expected = kept;
    expected << ".user.txt.tolvik-folder" << ".user.txt.tolvik-link00" << "user.txt";
    expected.sort();
    QStringList entries = FolderEntries(dir.Path());
    entries.sort();
    EXPECT_EQ(entries, expected);

    // Deleting a file takes its leftovers along.
    WriteBytes(".other.txt.tolvik-abc123", "leftover");
    WriteBytes("other.txt", "x");
    platform::FileSystemObject().DeleteFile("other.txt", true);
    EXPECT_FALSE(QFile::exists(".other.txt.tolvik-abc123"));
    EXPECT_TRUE(QFile::exists(".user.txt.tolvik-abc12"));
}

TEST(TextFile, AKillDuringSavesLeavesTheOldOrTheNewFileWhole) {
    TempWorkDir dir;
    const platform::FolderLock lock(".");
    const QStringList versionA = LinesOfSize(42000, 'a'), versionB = LinesOfSize(42000, 'b');
    platform::WriteTextFile("user.txt", versionA);
    const QByteArray bytesA = ReadBytes("user.txt");
    platform::WriteTextFile("user.txt", versionB);
    const QByteArray bytesB = ReadBytes("user.txt");

    int leftoversSeen = 0;
    for (int kill = 0; kill < 150; ++kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0;; ++i) platform::WriteTextFile("user.txt", i % 2 ? versionA : versionB);
        }
        ASSERT_GT(pid, 0);
        ::usleep(1000 + QRandomGenerator::global()->bounded(4000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const QByteArray now = ReadBytes("user.txt");
        ASSERT_TRUE(now == bytesA || now == bytesB) << "kill " << kill << ": " << now.size() << " bytes";
        leftoversSeen += FolderEntries(dir.Path()).size() - 1;
    }
    RecordProperty("leftovers_seen", leftoversSeen);
    // The next save of the copy that holds the folder clears what the kills
    // left.
    platform::WriteTextFile("user.txt", versionA);
    EXPECT_EQ(FolderEntries(dir.Path()), QStringList({"user.txt"}));
}

namespace {

// The names in a folder given by its bytes.
QList<QByteArray> FolderEntryBytes(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names << entry->d_name;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A folder named in Shift-JIS bytes ("トルヴィク"), which are not UTF-8: files
// are written, replaced, read and deleted in it, and it can be locked.
TEST(TextFile, AFolderWhoseNameIsNotUtf8WorksLikeAnyOther) {
    TempWorkDir dir;
    const QByteArray folder = "\x83\x67\x83\x8B\x83\x94\x83\x42\x83\x4E";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::chdir(folder.constData()), 0);
    {
        const platform::FolderLock lock(".");
        EXPECT_EQ(lock.Status(), platform::FolderLock::State::Held);
        WriteBytes(".user.txt.tolvik-abc123", "leftover");
        platform::FileSystemObject fso;
        EXPECT_NO_THROW(platform::WriteTextFile("user.txt", {"一"}));
        EXPECT_NO_THROW(platform::WriteTextFile("user.txt", {"二"}));
        EXPECT_EQ(fso.ReadAllLines("user.txt"), QStringList{"二"});
        EXPECT_EQ(FolderEntryBytes("."), QList<QByteArray>({"user.txt"}));
        EXPECT_NO_THROW(platform::WriteTextFile("other.txt", {"x"}));
        fso.DeleteFile("other.txt", true);
        EXPECT_FALSE(fso.FileExists("other.txt"));
    }
    // The lock went with its holder: the folder can be locked again.
    EXPECT_EQ(platform::FolderLock(".").Status(), platform::FolderLock::State::Held);
    ASSERT_EQ(::chdir(".."), 0);
    EXPECT_EQ(FolderEntryBytes(folder), QList<QByteArray>({"user.txt"}));
}
