#include "common/TestSupport.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Fso.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

TEST(TextFile, SplitsCrLfAndLfLines) {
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
