/*
 * Tests the user roster: ParseRoster turns CP932 bytes into listed users plus kept entries,
 * FormatRoster writes them back, NextId picks a free three-digit ID, and TrimName and CheckName
 * vet a new name. The plain TEST cases call these functions directly. RosterFileTest drives the
 * start window in a temporary folder, sometimes in a child process under a fault such as a file
 * size limit or an unprivileged user. Those tests check that a failed save shows its message and
 * leaves the earlier file byte for byte as it was.
 */
#include "common/FaultRun.h"
#include "common/TestSupport.h"
#include "platform/files/Cp932.h"
#include "platform/forms/Form.h"
#include "shell/Globals.h"
#include "shell/Roster.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tolvik::roster;
using namespace testing_support;

namespace {

// Renders each entry as "id=name" and keeps the order, so a failed comparison prints readable
// lists.
QStringList Ids(const std::vector<Entry>& entries) {
    QStringList ids;
    for (const Entry& e : entries) ids << e.id + "=" + e.name;
    return ids;
}

// A roster file of `lines`, each ended by CR LF.
QByteArray FileOf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += Cp932(line + "\r\n");
    return bytes;
}

// Keeps only the listed users and drops the entries ParseRoster sets aside as kept.
std::vector<Entry> Users(const QStringList& lines) { return ParseRoster(FileOf(lines)).users; }

// FormatRoster gives no value when it refuses to write, as the name check at the end of the file
// shows; "not saved" turns that refusal into bytes that no expectation matches.
QByteArray Saved(const std::vector<Entry>& users, const std::vector<KeptEntry>& kept = {}) {
    return FormatRoster(users, kept).value_or("not saved");
}

}  // namespace

TEST(Roster, ReadsPairsAsTheFileGrammarSays) {
    struct Case {
        const char* what;
        QStringList lines;
        QStringList users;
    };
    const Case cases[] = {
        {"first start, unquoted", {"001, わたし", "DataEnd, DataEnd"}, {"001=わたし"}},
        {"quoted", {"\"001\",\"わたし\"", "\"002\",\"山田 太郎\"", "\"DataEnd\",\"DataEnd\""},
         {"001=わたし", "002=山田 太郎"}},
        {"blanks after the comma and inside quotes", {"\"003\",   \"  a b \""}, {"003=  a b "}},
        {"a comma inside quotes", {"\"004\",\"x,y\""}, {"004=x,y"}},
        {"missing end line", {"\"001\",\"a\"", "\"002\",\"b\""}, {"001=a", "002=b"}},
        {"lines after the end line", {"\"001\",\"a\"", "DataEnd,DataEnd", "\"002\",\"b\""}, {"001=a"}},
        {"end line is case-sensitive", {"\"001\",\"a\"", "dataend,x"}, {"001=a", "dataend=x"}},
        {"a pair across lines", {"\"001\"", "\"a\"", "DataEnd"}, {"001=a"}},
        {"odd field count drops the lone field", {"\"001\",\"a\",\"002\""}, {"001=a"}},
        {"blank lines are skipped", {"", "\"001\",\"a\"", "   ", "\"002\",\"b\""}, {"001=a", "002=b"}},
        {"unsafe IDs are not listed",
         {"\"../x\",\"a\"", "\"..\",\"b\"", "\".\",\"c\"", "\"\",\"d\"", "\"a\\b\",\"e\"", "\"a\tb\",\"f\"",
          "\"007\",\"g\""},
         {"007=g"}},
        {"empty file", {}, {}},
        {"only the end line", {"\"DataEnd\",\"DataEnd\""}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ids(Users(c.lines)), c.users) << c.what;
}

// Every field is quoted and the file is closed by a quoted DataEnd pair; the round trip shows that
// leading and trailing blanks and the ideographic space in names survive writing.
TEST(Roster, WritesQuotedPairsAndTheEndLine) {
    EXPECT_EQ(Saved({{"001", "わたし"}, {"012", "a b"}}),
              FileOf({"\"001\",\"わたし\"", "\"012\",\"a b\"", "\"DataEnd\",\"DataEnd\""}));
    const std::vector<Entry> entries{{"001", "全角　名前"}, {"002", " x "}};
    EXPECT_EQ(Ids(ParseRoster(Saved(entries)).users), Ids(entries));
}

// NextId returns the lowest free number from 1 to 999, written with three digits; an ID counts by
// the number its digits give, not by its text.
TEST(Roster, ChoosesTheLowestFreeNumber) {
    struct Case {
        std::vector<QString> ids;
        std::vector<KeptEntry> kept;
        QString next;
    };
    // "12" holds 12, so with 001 to 011 also taken the next ID is 013. "7x" holds 7, so after 001
    // to 006 the next is 008.
    const Case cases[] = {
        {{}, {}, "001"},
        {{"001", "002", "004"}, {}, "003"},
        {{"002"}, {}, "001"},
        {{"12", "001", "002", "003", "004", "005", "006", "007", "008", "009", "010", "011"}, {}, "013"},
        {{"abc", "001"}, {}, "002"},  // no digits: counts as 0
        {{"7x", "001", "002", "003", "004", "005", "006"}, {}, "008"},
        // Unlisted pairs hold their numbers, also behind what is in front.
        {{"002"}, {{"../001", "x"}}, "003"},
        {{"001"}, {{"\xEF\xBB\xBF\"002\"", "x"}, {QByteArray("003\0", 4), "y"}}, "004"},
        {{"001"}, {{"002\x82", "x"}, {"/", "y"}, {"", "z"}}, "003"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextId(c.ids, c.kept).value_or("none"), c.next);

    std::vector<QString> all;
    // These IDs are plain numbers without leading zeros; they still fill every number from 1 to
    // 999, so nothing is left.
    for (int n = 1; n <= 999; ++n) all.push_back(QString::number(n));
    EXPECT_FALSE(NextId(all).has_value());
    // This removes index 499, the number 500, which then becomes the only free number.
    all.erase(all.begin() + 499);
    EXPECT_EQ(NextId(all).value_or("none"), "500");
    // A kept entry "x/500" holds 500 again, and so does a third-argument check that reports "500"
    // as taken; either way no ID is returned.
    EXPECT_FALSE(NextId(all, {{"x/500", "y"}}).has_value());
    EXPECT_FALSE(NextId(all, {}, [](const QString& id) { return id == "500"; }).has_value());

    // A number something else claims (its files are there) is passed over.
    const auto claimed = [](const QString& id) { return id == "002" || id == "003"; };
    // With 001 listed and 002 and 003 claimed, the lowest free number is 004.
    EXPECT_EQ(NextId({"001"}, {}, claimed).value_or("none"), "004");
}

TEST(Roster, TrimsAndChecksNames) {
    // Trimming removes ASCII blanks and ideographic spaces at both ends but keeps the blank
    // between the two parts of the name.
    EXPECT_EQ(TrimName("  山田 太郎 "), "山田 太郎");
    EXPECT_EQ(TrimName("\u3000山田\u3000"), "山田");
    struct Case {
        QString name;
        NameProblem problem;
    };
    // A name with both a comma and a quote reports Comma. NotStorable covers characters the CP932
    // file cannot hold, while full-width punctuation and characters such as the circled digit
    // still pass.
    const Case cases[] = {
        {"", NameProblem::Empty},          {"a,b", NameProblem::Comma},
        {"a\"b", NameProblem::Quote},      {"a,\"b", NameProblem::Comma},
        {"Eve\nX", NameProblem::ControlCharacter},
        {"a\rb", NameProblem::ControlCharacter},
        {"a\tb", NameProblem::ControlCharacter},
        {QString(QChar(0)) + "a", NameProblem::ControlCharacter},
        {"a\x7f", NameProblem::ControlCharacter},
        {"\x1f", NameProblem::ControlCharacter},
        {"한", NameProblem::NotStorable},   {"😀", NameProblem::NotStorable},
        {"山田¥", NameProblem::NotStorable}, {"‖", NameProblem::NotStorable},
        {"−", NameProblem::NotStorable},   {"〜", NameProblem::NotStorable},
        {"Ａ，Ｂ", NameProblem::None},     {"～①髙\\－∥", NameProblem::None},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckName(c.name), c.problem) << c.name.toStdString();
}

// A field read bare, even with quotes inside it, must be written bare again, so a second read
// gives the same users.
TEST(Roster, EveryRosterReadIsWrittenBackTheSame) {
    struct Case {
        const char* what;
        QStringList lines;
        QStringList users;
    };
    const Case cases[] = {
        {"a quote inside a bare ID", {"1\", x"}, {"1\"=x"}},
        {"a quote inside a bare name", {"001, a\"b", "002, c"}, {"001=a\"b", "002=c"}},
        {"a bare name ending in a quote", {"001, a\"", "002, b\""}, {"001=a\"", "002=b\""}},
        {"quotes in both", {"x\"y\"z, \"q\"", "\"003\",p\"\"\""}, {"x\"y\"z=q", "003=p\"\"\""}},
        {"a tab before a quote", {"001,\t\"a"}, {"001=\t\"a"}},
        {"an empty name", {"001,", "002,\"\""}, {"001=", "002="}},
        {"a name that is the end word", {"001,DataEnd"}, {"001=DataEnd"}},
    };
    for (const Case& c : cases) {
        const std::vector<Entry> read = Users(c.lines);
        EXPECT_EQ(Ids(read), c.users) << c.what;
        EXPECT_EQ(Ids(ParseRoster(Saved(read)).users), c.users) << c.what;
    }
    // The ID and name that contain quotes are written bare, while the plain pair "002","c" is
    // quoted.
    EXPECT_EQ(Saved({{"1\"", "a\"b"}, {"002", "c"}}), FileOf({"1\",a\"b", "\"002\",\"c\"", "\"DataEnd\",\"DataEnd\""}));
}

// An ID whose bytes do not decode goes into `kept` unchanged. A name with a stray byte is listed
// with U+FFFD in place of that byte.
TEST(Roster, AnIdThatDidNotDecodeIsKeptAsReadANameIsListed) {
    const QByteArray bytes("\"0\x82" "1\",\"a\"\r\n"         // lead byte with a bad trail byte in the ID
                           "\"002\",\"b\xA0\"\r\n"           // a stray byte in the name
                           "\"003\",\"\x82\xED\"\r\n");      // わ
    const RosterFile read = ParseRoster(bytes);
    EXPECT_EQ(Ids(read.users), QStringList({QString::fromUtf16(u"002=b\uFFFD"), "003=わ"}));
    EXPECT_EQ(read.kept, std::vector<KeptEntry>({{"0\x82" "1", "a"}}));
    // Index 0 is user 002, since the kept entry is not among the users. Its U+FFFD cannot be
    // written in CP932, so FormatRoster refuses the whole file.
    EXPECT_EQ(FirstUnstorableName(read.users), std::optional<std::size_t>(0));
    EXPECT_EQ(FormatRoster(read.users, read.kept), std::nullopt);
    EXPECT_EQ(FirstUnstorableName({{"002", "b"}, {"003", "わ"}}), std::nullopt);
}

namespace {

// The message for a failed save when an earlier roster exists; on a first start only its first
// sentence is shown.
const QString kSaveFailed = QStringLiteral(
    "使用者の一覧（UserNameData.txt）を保存できませんでした。前に保存した一覧はそのまま残っています。");

// The start window with its roster file, for the faults of saving it.
class RosterFileTest : public ::testing::Test {
protected:
    // The run-ended handler is replaced by one that does nothing and is removed again in TearDown;
    // destroying the windows gives every test a new start window.
    void SetUp() override {
        platform::forms::Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        platform::forms::Form::SetRunEndedHandler(nullptr);
    }
    tolvik::frmStart& Start() { return tolvik::StartWindow(); }

    // A roster of `users` users of 42 bytes a line, written as the window
    // writes it.
    static QByteArray RosterOf(int users) {
        std::vector<Entry> entries;
        for (int n = 1; n <= users; ++n)
            entries.push_back({QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
                               QStringLiteral("名前%1").arg(n, 4, 10, QLatin1Char('0')) + QString(12, QChar(u'あ'))});
        return Saved(entries);
    }
    // Opens the start window, adds a user and closes it in a child under
    // `fault`; the child reports the messages it showed.
    QString AddAndCloseInChild(const ChildFault& fault) {
        const ChildResult result = RunInChild(fault, [this] {
            Start().Show();
            Start().txtName.SetText("new");
            Start().btnAdd_Click();
            Start().btnEnd_Click();
            QStringList shown;
            for (const auto& call : messages.Shown()) shown << call.text;
            return shown.join("\n").toUtf8();
        });
        EXPECT_EQ(result.exitCode, 0);
        return QString::fromUtf8(result.report);
    }
    // Hidden entries are included, so any file left beside the roster would show up here.
    QStringList FolderEntries() {
        return QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempWorkDir dir;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(RosterFileTest, AFullDiskKeepsTheRosterAndSaysSo) {
    // About 420 and 42,000 bytes: below and above what a buffered writer
    // holds back until the end; the limit cuts the new roster in its middle.
    for (const int users : {9, 998}) {
        const QByteArray before = RosterOf(users);
        // The 21 bytes are the end line: two quoted "DataEnd" fields of 9 bytes each, a comma and
        // CR LF. So 9 users give 378 + 21 = 399 bytes.
        EXPECT_EQ(before.size(), users * 42 + 21);  // 399 and 41,937 bytes
        WriteBytes(tolvik::kRosterFileName, before);
        // The limits are 399 / 2 = 199 and 41,937 / 2 = 20,968 bytes.
        EXPECT_EQ(AddAndCloseInChild({.fileSizeLimit = before.size() / 2}), kSaveFailed) << users;
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), before) << users;
        EXPECT_EQ(FolderEntries(), QStringList{tolvik::kRosterFileName});
    }
}

// No list was ever saved, and the message does not say there is one.
TEST_F(RosterFileTest, AFirstStartOnAFullDiskLeavesNoEmptyRoster) {
    // A limit of 0 lets no byte be written; with no earlier list, the message stops after its
    // first sentence and the folder stays empty.
    EXPECT_EQ(AddAndCloseInChild({.fileSizeLimit = 0}), "使用者の一覧（UserNameData.txt）を保存できませんでした。");
    EXPECT_EQ(FolderEntries(), QStringList{});
}

TEST_F(RosterFileTest, AReadOnlyRosterIsSavedAsAnUnprivilegedUser) {
    WriteBytes(tolvik::kRosterFileName, RosterOf(2));
    // Only the owner and others may read the file, yet the unprivileged user, who owns the folder,
    // still saves the new user without a message.
    QFile::setPermissions(tolvik::kRosterFileName, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    EXPECT_EQ(AddAndCloseInChild({.unprivileged = true}), "");
    const std::vector<Entry> saved = ParseRoster(ReadBytes(tolvik::kRosterFileName)).users;
    ASSERT_EQ(saved.size(), 3u);
    // 001 and 002 are taken, so the added user gets 003.
    EXPECT_EQ(saved[2].id + "=" + saved[2].name, "003=new");
}

TEST_F(RosterFileTest, ANameThatDidNotDecodeIsSavedOnceRenamed) {
    const QByteArray before = Cp932("\"001\",\"わたし\"\r\n") + QByteArray("\"002\",\"b\xA0\"\r\n\"0\x82" "3\",\"c\"\r\n");
    WriteBytes(tolvik::kRosterFileName, before);
    Start().Show();
    // Three rows: row 0 holds the headings, then users 001 and 002.
    EXPECT_EQ(Start().grdName.Rows(), 3);  // the ID that did not decode is not listed
    Start().UserNameFileMake();
    ASSERT_EQ(messages.Count(), 1);
    // The save is refused and the message names the user's number and name as they are listed.
    EXPECT_EQ(messages.Shown()[0].text,
              QString::fromUtf16(u"使用者の一覧（UserNameData.txt）を保存できませんでした。2番の名前「b\uFFFD」に"
                                 u"保存できない文字があります。名前を修正してください。前に保存した一覧はそのまま残っています。"))
        << messages.Shown()[0].text.toStdString();
    EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), before);

    messages.Forget();
    // Row 2 is user 002, whose name is replaced here by "b".
    Start().grdName.SetRow(2);
    Start().grdName_Click();
    Start().txtName.SetText("b");
    Start().btnChange_Click();
    Start().btnEnd_Click();
    EXPECT_EQ(messages.Count(), 0);
    // Once the name can be stored, the save succeeds; the kept entry is written back with its raw
    // bytes after the listed users and before the end line.
    EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), Cp932("\"001\",\"わたし\"\r\n\"002\",\"b\"\r\n") +
                                                      QByteArray("\"0\x82" "3\",\"c\"\r\n") +
                                                      Cp932("\"DataEnd\",\"DataEnd\"\r\n"));
}
