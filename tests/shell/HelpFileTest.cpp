/*
 * Tests the help file readers by writing a help file in CP932 into the test's folder, then listing
 * a window section's topics through HelpTopicsRead and fetching one topic's text through
 * HelpTextGet. A section opens with a run of percent signs and the window name in angle brackets,
 * and closes with the same run and "<end>". A topic line puts its name between two runs of seven
 * percent signs, and its text runs from the second line after it up to "%END%". Each test also
 * checks the messages the scripted message boxes recorded.
 */
#include "common/TestSupport.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "shell/Globals.h"
#include "shell/HelpFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace testing_support;
using tolvik::HelpTextGet;

namespace {

// Opens the "frmStart" section; the cases show that text after it on the same line is allowed.
const QString kSectionStart = "%%%%%%%%%%%%%%<frmStart>";
const QString kSectionEnd = "%%%%%%%%%%%%%%<end>";
// The topic line for "Start"; the name is what lies between the two runs, with any blanks kept.
const QString kTopic = "%%%%%%%Start%%%%%%%";

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override { tolvik::Fso = std::make_unique<platform::FileSystemObject>(); }

    // Also ends the last line, so the file always finishes with a line end; AcceptsLfLineEnds
    // passes "\n" in place of CR LF.
    void WriteHelp(const QStringList& lines, const char* lineEnd = "\r\n") {
        WriteBytes(tolvik::kHelpFileName, Cp932(lines.join(lineEnd) + lineEnd));
    }
    // Collects the names in the order the callback gives them, so a repeated topic appears twice;
    // `ok` is false for a missing file and for a read past the end.
    QStringList Topics(const QString& section, bool* ok = nullptr) {
        QStringList topics;
        const bool read = tolvik::HelpTopicsRead(section, [&](const QString& t) { topics << t; });
        if (ok) *ok = read;
        return topics;
    }

    TempWorkDir dir;
    ScriptedMessages messages;
};

}  // namespace

// A second section follows, so the test shows that topics and texts do not leak from one section
// into the other.
TEST_F(HelpFileTest, ReadsTopicsAndTheirText) {
    WriteHelp({"header", kSectionStart, kTopic, "-----", "line one", "line two", "%END%", kSectionEnd,
               "%%%%%%%%%%%%%%<frmGakushuGrid>", "%%%%%%%Other%%%%%%%", "---", "x", "%END%", kSectionEnd});
    bool ok = false;
    EXPECT_EQ(Topics("frmStart", &ok), QStringList{"Start"});
    EXPECT_TRUE(ok);
    // The "-----" line right after the topic line is skipped, and each text line comes back ended
    // by CR LF.
    EXPECT_EQ(HelpTextGet("Start", "frmStart"), "line one\r\nline two\r\n");
    EXPECT_EQ(Topics("frmGakushuGrid"), QStringList{"Other"});
    EXPECT_EQ(HelpTextGet("Other", "frmStart"), "");  // another section's topic
    EXPECT_EQ(Topics("frmstart"), QStringList{});       // section names are case-sensitive
    EXPECT_EQ(messages.Count(), 0);
}

// Even with LF line ends in the file, the text still comes back with CR LF: "text" becomes
// "text\r\n".
TEST_F(HelpFileTest, AcceptsLfLineEnds) {
    WriteHelp({kSectionStart, kTopic, "-", "text", "%END%", kSectionEnd}, "\n");
    EXPECT_EQ(Topics("frmStart"), QStringList{"Start"});
    EXPECT_EQ(HelpTextGet("Start", "frmStart"), "text\r\n");
}

TEST_F(HelpFileTest, EdgesOfTheGrammar) {
    struct Case {
        const char* what;
        QStringList lines;
        QStringList topics;
        QString text;  // of the topic "Start"
    };
    const Case cases[] = {
        {"same topic twice: listed twice, texts joined",
         {kSectionStart, kTopic, "-", "a", "%END%", kTopic, "-", "b", "%END%", kSectionEnd},
         {"Start", "Start"}, "a\r\nb\r\n"},
        {"missing %END% takes everything to the end of the file",
         {kSectionStart, kTopic, "-", "a", kSectionEnd, "%%%%%%%%%%%%%%<frmKanji>", "z"},
         {"Start"}, "a\r\n" + kSectionEnd + "\r\n%%%%%%%%%%%%%%<frmKanji>\r\nz\r\n"},
        {"a text line with seven percent signs is a topic too",
         {kSectionStart, kTopic, "-", "%%%%%%%Inner", "%END%", kSectionEnd},
         {"Start", "Inner"}, "%%%%%%%Inner\r\n"},
        {"blanks in a topic name count",
         {kSectionStart, "%%%%%%% Start %%%%%%%", "-", "a", "%END%", kSectionEnd}, {" Start "}, ""},
        {"a section that occurs twice counts twice",
         {kSectionStart, kTopic, "-", "a", "%END%", kSectionEnd, kSectionStart, "%%%%%%%B%%%%%%%", "-", "b", "%END%",
          kSectionEnd},
         {"Start", "B"}, "a\r\n"},
        {"marker lines ignore what follows them",
         {kSectionStart + " comment", kTopic, "- shown never", "a", "%END% trailing", kSectionEnd + "x", "%%%%%%%Late%%%%%%%"},
         {"Start"}, "a\r\n"},
        {"missing section", {"%%%%%%%%%%%%%%<frmOther>", kTopic, "-", "a", "%END%", kSectionEnd}, {}, ""},
    };
    // Each case overwrites the same file, so both readers see only that case's lines.
    for (const Case& c : cases) {
        WriteHelp(c.lines);
        EXPECT_EQ(Topics("frmStart"), c.topics) << c.what;
        EXPECT_EQ(HelpTextGet("Start", "frmStart"), c.text) << c.what;
    }
    EXPECT_EQ(messages.Count(), 0);
}

// A missing file gives empty results and no message, unlike a file that ends too early.
TEST_F(HelpFileTest, MissingFileIsSilentlyEmpty) {
    bool ok = true;
    EXPECT_EQ(Topics("frmStart", &ok), QStringList{});
    EXPECT_FALSE(ok);
    EXPECT_EQ(HelpTextGet("Start", "frmStart"), "");
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(HelpFileTest, ReadPastTheEndGivesTheReadersMessages) {
    // The file ends on the line right after a matching topic line.
    WriteHelp({kSectionStart, kTopic, "-"});
    // The reader wants a text line after "-", finds the end of the file, and shows its own
    // message.
    EXPECT_EQ(HelpTextGet("Start", "frmStart"), "");
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "ヘルプデータの読み込みに失敗しました。");
    EXPECT_EQ(messages.Shown()[0].title, "トルヴィク");

    // The last line is the wanted section's start: topics read before stay.
    messages.Forget();
    // The file ends on a second start line of the wanted section, so the topic reader runs past
    // the end after "Start" has been collected.
    WriteHelp({kSectionStart, kTopic, "-", "a", "%END%", kSectionEnd, kSectionStart});
    bool ok = true;
    EXPECT_EQ(Topics("frmStart", &ok), QStringList{"Start"});
    // "Start" is still listed while `ok` is false: the topics gathered before the failure are
    // kept.
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Shown()[0].text, "オペレーション・ファイルの読み込みに失敗しました。");
    EXPECT_EQ(messages.Shown()[0].title, "トルヴィク");
}

// The help text file that ships: every window's section reads without a
// message, and every topic has a text.
TEST_F(HelpFileTest, TheShippedFileHasTextForEveryTopic) {
    // The shipped file is copied under the name the readers open, into the test's folder.
    QFile::copy(TOLVIK_SHIPPED_HELP_FILE, tolvik::kHelpFileName);
    for (const char* section : {"frmStart", "frmGakushuGrid", "frmSokudokuKanji"}) {
        bool ok = false;
        QStringList topics = Topics(section, &ok);
        EXPECT_TRUE(ok) << section;
        EXPECT_GE(topics.size(), 3) << section;
        // removeDuplicates works on a copy and returns how many entries it removed, so zero means
        // no topic is listed twice; a repeated topic would have its texts joined.
        EXPECT_EQ(QStringList(topics).removeDuplicates(), 0) << section;
        for (const QString& topic : topics)
            EXPECT_FALSE(HelpTextGet(topic, section).isEmpty()) << section << " " << topic.toStdString();
    }
    EXPECT_EQ(messages.Count(), 0);
}
