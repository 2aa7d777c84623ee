#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Runs the screenshot tool in the test's own working folder.
class ScreenshotToolTest : public ::testing::Test {
protected:
    int Run(const QStringList& args) {
        QProcess tool;
        tool.start(TOLVIK_SCREENSHOT_TOOL, args);
        EXPECT_TRUE(tool.waitForFinished(60000)) << args.join(' ').toStdString();
        errors = QString::fromUtf8(tool.readAllStandardError());
        return tool.exitCode();
    }
    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    TempWorkDir cwd;
    QString errors;
};

}  // namespace

// Without a data folder the tool runs in one of its own, with the help text
// (the help panel shows a topic), and leaves nothing behind but the picture.
TEST_F(ScreenshotToolTest, WorksInAFolderOfItsOwnWithTheHelpText) {
    ASSERT_TRUE(QDir().mkdir("shots"));
    ASSERT_EQ(Run({"frmGakushuGrid:help", "shots/trainer.png"}), 0) << errors.toStdString();
    EXPECT_EQ(Entries("."), QStringList{"shots"});
    const QImage shot("shots/trainer.png");
    ASSERT_EQ(shot.size(), QSize(1016, 711));
    // The help panel's text box, inside its border: text, not a blank box.
    int ink = 0;
    for (int y = 205; y < 490; ++y)
        for (int x = 230; x < 660; ++x) ink += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ink, 1000);
}

// A relative picture path is taken from where the tool was started, not
// from the data folder the program ran in.
TEST_F(ScreenshotToolTest, WritesThePictureWhereTheCallerAsked) {
    const QString data = cwd.File("data");
    ASSERT_TRUE(QDir().mkdir(data));
    ASSERT_EQ(Run({"frmStart", "start.png", data}), 0) << errors.toStdString();
    EXPECT_FALSE(QImage("start.png").isNull());
    EXPECT_EQ(Entries(data), QStringList{"UserNameData.txt"});
}

TEST_F(ScreenshotToolTest, TheKanjiWindowsValuesAreListedAndCheckedAndTheUsageToo) {
    for (const char* window : {"frmSokudokuKanji:14,1,0", "frmSokudokuKanji:0,1,0", "frmSokudokuKanji:1,3,0",
                               "frmSokudokuKanji:1,1,2", "frmSokudokuKanji:x,1,0", "frmSokudokuKanji:5"}) {
        EXPECT_EQ(Run({window, "kanji.png"}), 2) << window;
        EXPECT_TRUE(errors.contains("SET  1-13")) << errors.toStdString();
        EXPECT_TRUE(errors.contains("SIZE 0 小, 1 中, 2 大")) << errors.toStdString();
        EXPECT_TRUE(errors.contains("FONT 0 明朝体, 1 ゴシック体")) << errors.toStdString();
        EXPECT_FALSE(QFile::exists("kanji.png"));
    }
    EXPECT_EQ(Run({"frmSokudokuKanji:13,2,1", "kanji.png"}), 0) << errors.toStdString();
    EXPECT_FALSE(QImage("kanji.png").isNull());
}
