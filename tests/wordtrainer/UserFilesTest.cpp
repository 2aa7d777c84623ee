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

TEST_F(UserFilesSaveTest, AFirstCloseOnAFullDiskLeavesNoFilesAndTheNextOpenWorks) {
    EXPECT_EQ(ChangeAndCloseInChild({.fileSizeLimit = 0}), kCategoryNotSaved + "\n" + kSettingsNotSaved);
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
