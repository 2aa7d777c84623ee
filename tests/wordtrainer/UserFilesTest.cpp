#include "common/FaultRun.h"
#include "common/TestSupport.h"
#include "platform/Process.h"
#include "platform/forms/Form.h"
#include "shell/Globals.h"
#include "shell/HelpFile.h"
#include "shell/frmStart.h"
#include "shell/Windows.h"
#include "wordtrainer/UserFiles.h"
#include "wordtrainer/frmGakushuGrid.h"
#include "wordtrainer/modEnglishData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace testing_support;

using tolvik::userfiles::FieldNumber;

TEST(UserFiles, FieldNumbersRoundHalfToEvenWithinSixteenBits) {
    struct Case {
        QString text;
        std::optional<int16_t> number;
    };
    const Case cases[] = {
        {"5", 5},        {"2.5", 2},       {"3.5", 4},         {"-2.5", -2},     {" 1 2", 12},
        {"7x", 7},       {"abc", 0},       {"", 0},            {"-", 0},         {"1e5", 1},
        {"0.4999", 0},   {"32767", 32767}, {"-32768", -32768}, {"40000", std::nullopt},
        {"32767.5", std::nullopt},         {"-32768.5", -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldNumber(c.text), c.number) << c.text.toStdString();
    // Beyond what a double holds: still a number out of range, never 0.
    EXPECT_EQ(FieldNumber("1" + QString(400, '0')), std::nullopt);
    EXPECT_EQ(FieldNumber("-" + QString(400, '9') + ".5"), std::nullopt);
    EXPECT_EQ(FieldNumber("0." + QString(400, '0') + "1"), 0);
}

TEST(UserFiles, SettingsLineQuotesEveryValue) {
    EXPECT_EQ(tolvik::userfiles::SettingsLine({1, 0, -1}), R"("1","0","-1")");
}

namespace {

const QString kCategoryFile = QStringLiteral("WordKbnData001.txt");
const QString kSettingsFile = QStringLiteral("OpTangoData001.txt");
const QString kCategoryNotSaved = QStringLiteral(
    "学習区分のファイル（WordKbnData001.txt）を保存できませんでした。前に保存した内容はそのまま残っています。");
const QString kSettingsNotSaved = QStringLiteral(
    "設定のファイル（OpTangoData001.txt）を保存できませんでした。前に保存した内容はそのまま残っています。");

// The trainer window over user 001's two files, for the faults of saving
// them when it closes.
class UserFilesSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::forms::Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        platform::SetProcessRecorder([](const QString&, const QStringList&) { return true; });
        tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<tolvik::frmGakushuGrid>(); });
        tolvik::WordKbnFileName = kCategoryFile;
        tolvik::OpTangoFileName = kSettingsFile;
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        platform::forms::Form::SetRunEndedHandler(nullptr);
        platform::SetProcessRecorder(nullptr);
    }
    tolvik::frmGakushuGrid& Trainer() {
        return *static_cast<tolvik::frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer));
    }

    // Writes both files as a closing trainer would, with every category
    // `digit` and the gloss box `gloss`.
    void WriteUserFiles(char digit, int gloss) {
        WriteBytes(kCategoryFile, QByteArray(4010, digit) + "\r\n");
        WriteBytes(kSettingsFile, QStringLiteral(R"("1","1","1","1","1","0","0","1","5","0","2","%1","0","0","0","0","0","0","0","0","0")")
                                          .arg(gloss)
                                          .toLatin1() +
                                      "\r\n");
    }
    // Opens the trainer, marks the first word "1", switches the gloss box
    // and closes the window in a child under `fault`; the child reports the
    // messages it showed.
    QString ChangeAndCloseInChild(const ChildFault& fault) {
        const ChildResult result = RunInChild(fault, [this] {
            Trainer().Show();
            tolvik::frmGakushuGrid& t = Trainer();
            t.optKubun(1).SetValue(true);
            t.chkImi.SetValue(t.chkImi.Value() ? 0 : 1);
            t.Unload();
            QStringList shown;
            for (const auto& call : messages.Shown()) shown << call.text;
            return shown.join("\n").toUtf8();
        });
        EXPECT_EQ(result.exitCode, 0);
        return QString::fromUtf8(result.report);
    }
    QStringList FolderEntries() {
        QStringList entries = QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(tolvik::kRosterFileName);  // the start window's, shown when the trainer closes
        entries.sort();
        return entries;
    }

    TempWorkDir dir;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(UserFilesSaveTest, AFullDiskKeepsBothFilesAndSaysSo) {
    struct Case {
        long long limit;
        QStringList shown;
    };
    // The category file is 4,012 bytes and the settings file 84: a limit
    // between them fails the first only, a smaller one both, each cut off
    // in its middle or at its first byte.
    const Case cases[] = {
        {2000, {kCategoryNotSaved}},
        {40, {kCategoryNotSaved, kSettingsNotSaved}},
        {0, {kCategoryNotSaved, kSettingsNotSaved}},
    };
    for (const Case& c : cases) {
        WriteUserFiles('2', 0);
        const QByteArray category = ReadBytes(kCategoryFile), settings = ReadBytes(kSettingsFile);
        EXPECT_EQ(ChangeAndCloseInChild({.fileSizeLimit = c.limit}), c.shown.join("\n")) << c.limit;
        EXPECT_EQ(ReadBytes(kCategoryFile), category) << c.limit;
        if (c.shown.size() == 2) EXPECT_EQ(ReadBytes(kSettingsFile), settings) << c.limit;
        else EXPECT_NE(ReadBytes(kSettingsFile), settings) << c.limit;
        EXPECT_EQ(FolderEntries(), QStringList({kSettingsFile, kCategoryFile})) << c.limit;
    }
}

// No file was ever saved, and the messages do not say there is one.
TEST_F(UserFilesSaveTest, AFirstCloseOnAFullDiskLeavesNoFilesAndTheNextOpenWorks) {
    EXPECT_EQ(ChangeAndCloseInChild({.fileSizeLimit = 0}),
              "学習区分のファイル（WordKbnData001.txt）を保存できませんでした。\n"
              "設定のファイル（OpTangoData001.txt）を保存できませんでした。");
    EXPECT_EQ(FolderEntries(), QStringList{});
    Trainer().Show();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(tolvik::WordTable[1].Kubun, "3");
}

TEST_F(UserFilesSaveTest, ReadOnlyFilesAreRewrittenAsAnUnprivilegedUser) {
    WriteUserFiles('2', 0);
    for (const QString& file : {kCategoryFile, kSettingsFile})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(GiveToUnprivilegedUser(dir.Path()));
    EXPECT_EQ(ChangeAndCloseInChild({.unprivileged = true}), "");
    const QByteArray category = ReadBytes(kCategoryFile);
    ASSERT_EQ(category.size(), 4012);
    EXPECT_EQ(category.count('1'), 1);  // the marked word
    EXPECT_EQ(ReadBytes(kSettingsFile),
              QByteArray(R"("1","1","1","1","1","0","0","1","5","0","2","1","0","0","0","0","0","0","0","0","0")") + "\r\n");
}

// Each of the program's text files read with lines ended by CR LF, LF or a
// lone CR: the same users, help topics, categories and settings.
TEST_F(UserFilesSaveTest, EveryFileKindReadsEachLineEnd) {
    for (const QString end : {"\r\n", "\n", "\r"}) {
        const std::string what = end == "\r\n" ? "CR LF" : end == "\n" ? "LF" : "CR";
        const auto file = [&end](const QStringList& lines) { return Cp932(lines.join(end) + end); };
        WriteBytes(tolvik::kRosterFileName, file({"\"001\",\"a\"", "\"002\",\"Bob\"", "\"003\",\"ケン\"", "DataEnd,DataEnd"}));
        WriteBytes(tolvik::kHelpFileName, file({"%%%%%%%%%%%%%%<frmStart>", "%%%%%%%使い方%%%%%%%", "---", "一行目",
                                                "二行目", "%END%", "%%%%%%%%%%%%%%<end>"}));
        WriteBytes(kCategoryFile, file({"01234"}));
        WriteBytes(kSettingsFile, file({R"("1","0","1","0","1","0","2")", R"("1","7","3","0","1","0","0")",
                                        R"("0","0","0","0","0","0","0")"}));

        tolvik::frmStart& start = tolvik::StartWindow();
        start.Show();
        QStringList users;
        for (int row = 1; row < start.grdName.Rows(); ++row)
            users << start.grdName.TextMatrix(row, 2) + "=" + start.grdName.TextMatrix(row, 1);
        EXPECT_EQ(users, QStringList({"001=a", "002=Bob", "003=ケン"})) << what;
        start.Unload();

        QStringList topics;
        EXPECT_TRUE(tolvik::HelpTopicsRead("frmStart", [&](const QString& topic) { topics << topic; })) << what;
        EXPECT_EQ(topics, QStringList{"使い方"}) << what;
        EXPECT_EQ(tolvik::HelpTextGet("使い方", "frmStart"), "一行目\r\n二行目\r\n") << what;

        tolvik::frmGakushuGrid& t = Trainer();
        t.Show();
        QString categories;
        for (int i = 1; i <= 6; ++i) categories += tolvik::WordTable[i].Kubun;
        EXPECT_EQ(categories, "012343") << what;
        EXPECT_EQ(messages.Count(), 0) << what;
        EXPECT_TRUE(QFile::exists(kSettingsFile)) << what;
        EXPECT_EQ(t.chkLevel(2).Value(), 0) << what;
        EXPECT_TRUE(t.optDisp(2).Value()) << what;
        EXPECT_EQ(t.cmbInterval.ListIndex(), 7) << what;
        EXPECT_EQ(t.cmbTango.ListIndex(), 3) << what;
        EXPECT_EQ(t.chkImi.Value(), 1) << what;
        t.Unload();
        tolvik::StartWindow().Unload();
    }
}

namespace {

// The category and settings files in the current folder, by name.
std::map<QString, QByteArray> PerUserFiles() {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir().entryList({"WordKbnData*.txt", "OpTangoData*.txt"}, QDir::Files))
        files[name] = ReadBytes(name);
    return files;
}

}  // namespace

// With a roster the window cannot read (a stand-in user is listed) or cannot
// save (a user added is lost at the end of the run), no ID the window gives
// out is one whose files are in the folder: they belong to a user it does
// not list. Two runs each add a user and open the trainer for it, add and
// remove another, and open the trainer for the first listed user; every
// per-user file there before the run is left byte for byte.
TEST_F(UserFilesSaveTest, NoIdGivenOutTakesTheFilesOfAUserNotListed) {
    const QString unreadable = "\"001\",\"たろう\"\r\n\"002\",\"はなこ\"\r\nDataEnd,DataEnd\r\n";
    struct Case {
        const char* what;
        QByteArray roster;
        QStringList usersWithFiles;
        bool rosterKept = true;  // the window must never rewrite it
    };
    const Case cases[] = {
        {"unreadable (UTF-16)",
         "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(unreadable.utf16()), unreadable.size() * 2),
         {"001", "002"}},
        {"unsavable (a name that is not Shift-JIS)", "\"001\",\"a\xA0\"\r\nDataEnd,DataEnd\r\n", {}},
        // Cut down to its end line while a user's files stayed.
        {"listing no one", "DataEnd,DataEnd\r\n", {"001"}, false},
    };
    tolvik::frmStart& start = tolvik::StartWindow();
    const auto add = [&start](const QString& name) {
        start.txtName.SetText(name);
        start.btnAdd_Click();
        EXPECT_FALSE(QFile::exists(tolvik::WordKbnFileName)) << name.toStdString() << " " << tolvik::SelectedUserId.toStdString();
        EXPECT_FALSE(QFile::exists(tolvik::OpTangoFileName)) << name.toStdString();
    };
    const auto openAndCloseTrainer = [&start, this] {
        start.Command4_Click();
        Trainer().Unload();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& file : QDir().entryList(QDir::Files | QDir::Hidden)) QFile::remove(file);
        WriteBytes(tolvik::kRosterFileName, c.roster);
        // Lines the trainer never writes, so that any rewrite shows.
        for (const QString& id : c.usersWithFiles) {
            WriteBytes("WordKbnData" + id + ".txt", "12\r\n");
            WriteBytes("OpTangoData" + id + ".txt", R"("1","1","1","1","1","0","0","1","5","0","2","0","7","7","7","7")" "\r\n");
        }
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const std::map<QString, QByteArray> before = PerUserFiles();
            start.Show();
            add("x");
            openAndCloseTrainer();
            add("y");
            messages.Answer(platform::MsgBoxResult::Yes);
            start.btnDelete_Click();
            start.grdName.SetRow(1);
            start.grdName_Click();
            openAndCloseTrainer();
            start.Unload();
            for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(name), bytes) << name.toStdString();
            if (c.rosterKept) {
                EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), c.roster);
            }
            messages.Forget();
        }
    }
}
