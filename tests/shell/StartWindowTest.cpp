/*
 * Drives the start window through its real controls and checks the roster file, the selected-user
 * globals and the message boxes it leaves behind. The fixture registers a factory for each window
 * the start window can open, so those windows become StandInWindow objects that record what they
 * saw at load and show the start window again when unloaded. Message boxes go to ScriptedMessages,
 * which answers them and keeps what they said, and each end of the run bumps a counter. Most tests
 * write a roster, call Show, act through clicks or typed text, then end with btnEnd or Unload so
 * the file is saved and the next Show reads it afresh.
 */
#include "common/TestSupport.h"
#include "platform/files/FolderLock.h"
#include "platform/Process.h"
#include "platform/forms/Form.h"
#include "shell/Globals.h"
#include "shell/HelpPanel.h"
#include "shell/Main.h"
#include "shell/Windows.h"
#include "shell/frmStart.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;
using platform::MsgBoxResult;
using platform::forms::Form;
using platform::forms::ScaleMode;
using tolvik::frmStart;
using tolvik::StartWindow;

namespace {

// Bytes of a literal that may hold NULs.
template <std::size_t N>
QByteArray Raw(const char (&bytes)[N]) {
    // N - 1 drops only the literal's terminating NUL, so NULs inside the literal stay in the
    // array: a char[4] for "a\0b" gives three bytes.
    return QByteArray(bytes, N - 1);
}

// The roster the window writes when none exists, unquoted with a space after each comma; the first
// save rewrites it with quoted fields, so the two byte forms differ.
const QByteArray kFirstStartBytes = Cp932("001, わたし\r\nDataEnd, DataEnd\r\n");

// Stands in for the windows the start window opens: records what it took
// at load and, like them, shows the start window again when it closes.
class StandInWindow : public Form {
public:
    explicit StandInWindow(const QString& name) : Form(name, ScaleMode::Twips) {}
    // Counts Form_Load calls, so a test can tell a window that was only brought to the front from
    // one that was loaded again.
    int loads = 0;
    // Stays -1 until a load copies the global, which keeps the value the window was opened with
    // even after a later button changes the global.
    int trainingType = -1;
    QString categoryFile, settingsFile;
    // Left empty when the roster cannot be opened; comparing it with the expected bytes proves the
    // roster was saved before this window loaded.
    QByteArray rosterAtLoad;

protected:
    void BuildControls() override { SetClientSize(3000, 3000); }
    void Form_Load() override {
        ++loads;
        trainingType = tolvik::TrainingType;
        categoryFile = tolvik::WordKbnFileName;
        settingsFile = tolvik::OpTangoFileName;
        QFile roster(tolvik::kRosterFileName);
        if (roster.open(QIODevice::ReadOnly)) rosterAtLoad = roster.readAll();
    }
    void Form_Unload() override { tolvik::ShowStartWindow(); }
};

class StartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // runEnds counts run-ended notifications; tests expect one only after the start window
        // closes with no other window open.
        Form::SetRunEndedHandler([this] { ++runEnds; });
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        // Each factory stores the window it builds in standIns under its id, so standIns.count(id)
        // == 0 means the start window never asked for that window.
        for (auto [id, name] : {std::pair{tolvik::WindowId::Trainer, "frmGakushuGrid"},
                                std::pair{tolvik::WindowId::Kanji, "frmSokudokuKanji"},
                                std::pair{tolvik::WindowId::Test, "frmReflexesTest1"}}) {
            tolvik::RegisterWindow(id, [this, id, name = QString(name)] {
                auto window = std::make_unique<StandInWindow>(name);
                standIns[id] = window.get();
                return window;
            });
        }
    }
    void TearDown() override {
        // The handler is cleared because its lambda captures this fixture, and the program
        // directory is reset because the Main test changes it.
        tolvik::DestroyWindows();
        Form::SetRunEndedHandler(nullptr);
        platform::SetProgramDirectoryForTest({});
    }

    frmStart& Start() { return StartWindow(); }
    // at() throws when the start window never created this window, so the test fails there instead
    // of dereferencing a missing pointer.
    StandInWindow& StandIn(tolvik::WindowId id) { return *standIns.at(id); }

    void WriteRoster(const QString& text) { WriteBytes(tolvik::kRosterFileName, Cp932(text)); }
    // Row 0 holds the headers (the first test reads "NO" there), so listing starts at row 1 and
    // joins number, name and ID as in "1:わたし:001".
    QStringList GridNames() {
        QStringList rows;
        for (int r = 1; r < Start().grdName.Rows(); ++r)
            rows << Start().grdName.TextMatrix(r, 0) + ":" + Start().grdName.TextMatrix(r, 1) + ":" +
                        Start().grdName.TextMatrix(r, 2);
        return rows;
    }
    void ClickRow(int row) {
        auto* view = static_cast<QTableView*>(Start().grdName.Widget());
        // Grid rows count the header as row 0 while the model's rows start at the first user,
        // hence row - 1; the click lands on the name column's centre.
        const QRect cell = view->visualRect(Start().grdName.Model()->index(row - 1, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void Click(platform::forms::CommandButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }
    // Types a name as an input method commits it.
    void TypeName(const QString& name) {
        // Cleared first, so the committed text becomes the whole content instead of being inserted
        // next to the old name.
        Start().txtName.SetText("");
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QApplication::sendEvent(Start().txtName.Widget(), &commit);
    }
    void ExpectMessage(const QString& text, const QString& title) {
        // ASSERT stops the test unless exactly one box was shown, and Forget empties the record so
        // later Count() checks start from zero.
        ASSERT_EQ(messages.Count(), 1) << text.toStdString();
        EXPECT_EQ(messages.Shown()[0].text, text);
        EXPECT_EQ(messages.Shown()[0].title, title);
        messages.Forget();
    }

    // The roster and user files are written with relative names; several tests list dir.Path() and
    // find exactly those files there.
    TempWorkDir dir;
    ScriptedMessages messages;
    std::map<tolvik::WindowId, StandInWindow*> standIns;
    int runEnds = 0;
};

}  // namespace

TEST_F(StartWindowTest, FirstStartCreatesTheRosterAndSelectsItsUser) {
    Start().Show();
    // No roster file exists yet, so Show writes the first-start roster and selects its only user.
    EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), kFirstStartBytes);
    EXPECT_EQ(GridNames(), QStringList{"1:わたし:001"});
    EXPECT_EQ(tolvik::SelectedUserRow, 1);
    EXPECT_EQ(tolvik::SelectedUserId, "001");
    EXPECT_EQ(tolvik::WordKbnFileName, "WordKbnData001.txt");
    EXPECT_EQ(tolvik::OpTangoFileName, "OpTangoData001.txt");
    EXPECT_EQ(Start().txtName.Text(), "わたし");
    EXPECT_EQ(Start().grdName.TextMatrix(0, 0), "NO");
    EXPECT_EQ(Start().grdName.TextMatrix(0, 1), "名　前");
    EXPECT_EQ(Start().lblMode.Caption(), "脳トレ　＋　ケルミナ");
    EXPECT_EQ(Start().Window()->focusWidget(), Start().Command4.Widget());

    Click(Start().btnEnd);
    // btnEnd saves the roster again, now with every field quoted.
    EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), Cp932("\"001\",\"わたし\"\r\n\"DataEnd\",\"DataEnd\"\r\n"));
    EXPECT_EQ(runEnds, 1);
    EXPECT_EQ(messages.Count(), 0);
}

// The roster's rows and header fit its own font (12 pt) and its colour
// button shows exactly its colour.
TEST_F(StartWindowTest, RosterRowsFitTheirFontAndTheTrainerButtonItsColour) {
    Start().Show();
    // 16 pixels is 12 pt at 96 dots per inch (12 × 96 / 72).
    EXPECT_EQ(Start().grdName.View()->font().pixelSize(), 16);
    ExpectGridFitsItsFont(Start().grdName);
    const QImage face = Start().Command4.Widget()->grab().toImage();
    const int w = face.width(), h = face.height();
    // The three points sit 4 or 5 pixels inside the left, top-right and bottom edges, so the whole
    // face is sampled, not only its centre.
    for (QPoint at : {QPoint(4, h / 2), QPoint(w - 5, 4), QPoint(w / 2, h - 5)})
        EXPECT_EQ(face.pixelColor(at).name(), "#ffff80") << at.x() << "," << at.y();
}

TEST_F(StartWindowTest, ARosterWithoutUsersStartsOverWithTheFirstUser) {
    // An empty file and a file holding only the end marker both count as listing no users.
    for (const QString& content : {QString(""), QString("\"DataEnd\",\"DataEnd\"\r\n")}) {
        WriteRoster(content);
        Start().Show();
        EXPECT_EQ(GridNames(), QStringList{"1:わたし:001"}) << content.toStdString();
        EXPECT_EQ(tolvik::SelectedUserId, "001");
        // Unloading lets the next iteration's Show read the newly written file.
        Start().Unload();
        EXPECT_EQ(messages.Count(), 0);
    }
}

// A file with content but no user the window can list is not understood:
// it is never replaced, neither by the first-start roster nor by a save.
TEST_F(StartWindowTest, ARosterThatYieldsNoUserIsNeverReplaced) {
    const QString text = "\"001\",\"a\"\r\n\"002\",\"b\"\r\nDataEnd,DataEnd\r\n";
    // A UTF-16 little-endian file behind its byte-order mark; the window reads the roster as
    // Cp932, so it finds no user in it.
    const QByteArray utf16 = "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Three files with content but no listable user: UTF-16 text, an ID that is a path, and a line
    // with a single field.
    for (const QByteArray& content : {utf16, QByteArray("\"../x\",\"a\"\r\n"), QByteArray("only one field\r\n")}) {
        WriteBytes(tolvik::kRosterFileName, content);
        Start().Show();
        ExpectMessage("使用者の一覧（UserNameData.txt）を読み込めませんでした。このファイルは変更しません。", "トルヴィク");
        EXPECT_EQ(GridNames(), QStringList{"1:わたし:001"});
        TypeName("new");
        Click(Start().btnAdd);
        // Add and the trainer button both would write the roster, yet the bytes checked below are
        // still the original ones.
        Click(Start().Command4);  // saves the roster before it opens the trainer
        StandIn(tolvik::WindowId::Trainer).Unload();
        Click(Start().btnEnd);
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), content);
        EXPECT_EQ(messages.Count(), 0);
    }
}

// Pairs whose ID cannot name a file are not listed, but each is written back
// at every save byte for byte, after the users, and holds its number.
TEST_F(StartWindowTest, UnlistedPairsAreWrittenBackAsReadAndHoldTheirNumbers) {
    struct Case {
        const char* what;
        QByteArray before;     // listed: "001" a (or わたし)
        QByteArray keptLines;  // what is written back, after the users
        QString newId;
    };
    const QByteArray a = "\"001\",\"a\"\r\n";
    // An unlisted pair still holds the number its ID names: "../002" keeps 002 taken, so the new
    // user gets 003, while "/" holds nothing and 002 is given out.
    const Case cases[] = {
        {"a path", a + "\"../002\",\"x\"\r\n", "\"../002\",\"x\"\r\n", "003"},
        {"a slash", a + "\"/\",\"x\"\r\n", "\"/\",\"x\"\r\n", "002"},
        {"a NUL", a + Raw("\"002\0\",\"x\"\r\n"), Raw("\"002\0\",\"x\"\r\n"), "003"},
        {"bytes that do not decode", a + "\"002\x82\",\"\x82\xED\"\r\n", "\"002\x82\",\"\x82\xED\"\r\n", "003"},
        {"a byte-order mark in front of the first ID", "\xEF\xBB\xBF\"002\",\"x\"\r\n" + a,
         "\xEF\xBB\xBF\"002\",\"x\"\r\n", "003"},
        {"several between users",
         a + "\"../002\",\"x\"\r\n" + Raw("003\0, y\r\n") + "\"005\",\"e\"\r\n\"\xA0" "4\", z\r\n\"/\",\"w\"\r\n",
         "\"../002\",\"x\"\r\n" + Raw("\"003\0\",\"y\"\r\n") + "\"\xA0" "4\",\"z\"\r\n\"/\",\"w\"\r\n", "006"},
    };
    for (const Case& c : cases) {
        WriteBytes(tolvik::kRosterFileName, c.before + "DataEnd,DataEnd\r\n");
        Start().Show();
        const QString listed = GridNames().join(" ");
        TypeName("new");
        Click(Start().btnAdd);
        EXPECT_EQ(tolvik::SelectedUserId, c.newId) << c.what;
        Click(Start().btnEnd);
        // Only the last case lists 005, and listed users are saved before the new one and the kept
        // lines.
        const QByteArray users = c.before.contains("\"005\"") ? a + "\"005\",\"e\"\r\n" : a;
        const QByteArray saved = users + "\"" + c.newId.toLatin1() + "\",\"new\"\r\n" + c.keptLines +
                                 "\"DataEnd\",\"DataEnd\"\r\n";
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), saved) << c.what;
        // Read again, the same users are listed and the next save is the same.
        Start().Show();
        // After rereading, the new user comes last, numbered by the grid's row count.
        EXPECT_EQ(GridNames().join(" "), listed + " " + QString::number(GridNames().size()) + ":new:" + c.newId) << c.what;
        Click(Start().btnEnd);
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), saved) << c.what;
        EXPECT_EQ(messages.Count(), 0) << c.what;
    }
}

TEST_F(StartWindowTest, AddingGivesTheLowestFreeIdAndSelectsTheNewUser) {
    // IDs 001, 002 and 004 leave 003 as the lowest free number, and the new user is appended, not
    // sorted in.
    WriteRoster("\"001\",\"a\"\r\n\"002\",\"b\"\r\n\"004\",\"d\"\r\nDataEnd,DataEnd\r\n");
    Start().Show();
    ClickRow(2);
    EXPECT_EQ(tolvik::SelectedUserId, "002");
    // The grid keeps the inner space and drops the outer ones, while the text box keeps them all.
    TypeName("  新しい 人  ");
    Click(Start().btnAdd);
    EXPECT_EQ(GridNames().last(), "4:新しい 人:003");
    // The selection moves to the new row 4 although the highlight stays on row 2.
    EXPECT_EQ(tolvik::SelectedUserRow, 4);
    EXPECT_EQ(tolvik::SelectedUserId, "003");
    EXPECT_EQ(tolvik::WordKbnFileName, "WordKbnData003.txt");
    EXPECT_EQ(Start().grdName.Row(), 2);  // the highlighted row stays
    EXPECT_EQ(Start().txtName.Text(), "  新しい 人  ");

    // Right after the addition, Change applies to the added user.
    TypeName("改名");
    // Change acts on the selected user, here the new row 4, not on the highlighted row 2.
    Click(Start().btnChange);
    EXPECT_EQ(GridNames().last(), "4:改名:003");
    EXPECT_EQ(GridNames()[1], "2:b:002");
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(StartWindowTest, AddScrollsTheNewRowToTheTop) {
    QString roster;
    // Twenty users 001 to 020 fill more rows than the grid shows, so the new user 021 can only be
    // seen after scrolling.
    for (int i = 1; i <= 20; ++i) roster += QString("\"%1\",\"n%1\"\r\n").arg(i, 3, 10, QChar('0'));
    WriteRoster(roster);
    Start().Show();
    TypeName("x");
    Click(Start().btnAdd);
    EXPECT_GT(Start().grdName.TopRow(), 10);
    EXPECT_EQ(GridNames().last(), "21:x:021");
}

// Every name through 追加 and 修正: a refused one changes nothing, an
// accepted one comes back from the file exactly as it was typed.
TEST_F(StartWindowTest, NamesThroughAddAndChange) {
    const QString control = "名前に改行やタブなどの制御文字は使えません。";
    const QString notStorable = "名前に保存できない文字が含まれています。別の文字を使ってください。";
    struct Case {
        QString name;
        bool change;
        QString text, title;  // the refusal; none: accepted
    };
    // An ideographic space alone counts as empty, and full-width commas are accepted where the
    // ASCII comma is refused; the message titles differ by case as listed.
    const Case cases[] = {
        {"   ", false, "名前を入力してください。", "ケルミナ"},
        {"\u3000", true, "名前を入力してください。", "トルヴィク"},
        {"a,b", false, "名前にカンマ( , )は使えません。", "ケルミナ"},
        {"a,b", true, "名前にカンマ( , )は使えません。", "ケルミナ"},
        {"a\"b", false, "名前にクォーテーションマーク( \" )は使えません。", "ケルミナ"},
        {"a\"b", true, "名前にクォーテーションマーク( \" )は使えません。", "ケルミナ"},
        {"Eve\nX", false, control, "ケルミナ"},
        {"Eve\nX", true, control, "ケルミナ"},
        {"Eve\rX", false, control, "ケルミナ"},
        {"a\tb", true, control, "ケルミナ"},
        {QString("a") + QChar(0) + "b", false, control, "ケルミナ"},
        {"a\x7f", true, control, "ケルミナ"},
        {"한", false, notStorable, "ケルミナ"},
        {"한", true, notStorable, "ケルミナ"},
        {"山田¥", false, notStorable, "ケルミナ"},
        {"山田‖", true, notStorable, "ケルミナ"},
        {"山田−", false, notStorable, "ケルミナ"},
        {"Ａ，Ｂ", false, "", ""},
        {"Ａ，Ｂ", true, "", ""},
        {"山田 太郎\\－∥～", false, "", ""},
        {"山田 太郎\\－∥～", true, "", ""},
    };
    for (const Case& c : cases) {
        const std::string what = c.name.toStdString() + (c.change ? " 修正" : " 追加");
        WriteRoster("\"001\",\"わたし\"\r\nDataEnd,DataEnd\r\n");
        Start().Show();
        // Pasted, as a line break gets into the box.
        QApplication::clipboard()->setText(c.name);
        Start().txtName.SetText("");
        QTest::keyClick(Start().txtName.Widget(), Qt::Key_V, Qt::ControlModifier);
        // Checked before clicking, so a refusal below is the button's and not a name that never
        // reached the box.
        ASSERT_EQ(Start().txtName.Text(), c.name) << what;
        Click(c.change ? Start().btnChange : Start().btnAdd);
        // Change renames row 1 and keeps ID 001; Add appends row 2 with the next ID 002.
        const QString stored = c.change ? "1:" + c.name + ":001" : "2:" + c.name + ":002";
        if (c.text.isEmpty()) {
            EXPECT_EQ(messages.Count(), 0) << what;
            EXPECT_EQ(GridNames().last(), stored) << what;
            // Saving and reading again proves the accepted name survives the file unchanged.
            Click(Start().btnEnd);
            Start().Show();
            EXPECT_EQ(GridNames().last(), stored) << what;
        } else {
            ExpectMessage(c.text, c.title);
            EXPECT_EQ(GridNames(), QStringList{"1:わたし:001"}) << what;
            EXPECT_EQ(Start().txtName.Text(), c.name) << what;
            EXPECT_EQ(tolvik::SelectedUserRow, 1) << what;
        }
        // Unloading before the next case lets its freshly written roster be read by the next Show.
        Start().Unload();
        EXPECT_EQ(messages.Count(), 0) << what;
    }
}

// Every number is taken by a listed user or by a user's files in the
// folder: the refusal says which, and nothing changes.
TEST_F(StartWindowTest, AddIsRefusedWhenEveryIdIsInUse) {
    const QString usedUp =
        "これ以上名前を追加できません。001から999までの番号が、すべて使用者の一覧かこのフォルダーにある使用者のファイルで使われています。";
    struct Case {
        int listed;             // users 001.. in the roster
        const char* fileKind;   // the others' file, if any
        QString refusal;
    };
    const Case cases[] = {
        {999, nullptr, "これ以上名前を追加できません。使用者は９９９人までです。"},
        {1, "WordKbnData", usedUp},
        {500, "OpTangoData", usedUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        // Removes the previous case's files, so each case sees only its own.
        for (const QString& file : QDir().entryList(QDir::Files)) QFile::remove(file);
        QString roster;
        for (int i = 1; i <= c.listed; ++i) roster += QString("\"%1\",\"n\"\r\n").arg(i, 3, 10, QChar('0'));
        WriteRoster(roster + "\"DataEnd\",\"DataEnd\"\r\n");
        // Fills every number after the listed users with a file of the given kind: with 500
        // listed, files 501 to 999 are written.
        for (int i = c.listed + 1; c.fileKind && i <= 999; ++i)
            WriteBytes(QString("%1%2.txt").arg(c.fileKind).arg(i, 3, 10, QChar('0')), "x");
        // Snapshot of the folder before Show, compared after the refused add and the save.
        const QStringList files = QDir().entryList(QDir::Files);
        Start().Show();
        TypeName("one more");
        Click(Start().btnAdd);
        ExpectMessage(c.refusal, "ケルミナ");
        // Rows counts the header too, so the grid still holds exactly the listed users.
        EXPECT_EQ(Start().grdName.Rows(), c.listed + 1);
        Click(Start().btnEnd);
        EXPECT_EQ(QDir().entryList(QDir::Files), files);
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), Cp932(roster + "\"DataEnd\",\"DataEnd\"\r\n"));
    }
}

// A roster file that lists no one, or cannot be read, while every number
// has a user's files: no stand-in is listed (any number would be another
// user's) and the start says so; the trainer is not opened, 追加 says why,
// and no file is touched.
TEST_F(StartWindowTest, NoStandInWithoutAFreeNumber) {
    const QString text = "\"001\",\"a\"\r\nDataEnd,DataEnd\r\n";
    const QByteArray utf16 = "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString unreadable = "使用者の一覧（UserNameData.txt）を読み込めませんでした。このファイルは変更しません。";
    const QString usedUp = "001から999までの番号が、すべて使用者の一覧かこのフォルダーにある使用者のファイルで使われています。";
    // One file for each number from 001 to 999 leaves no number free for the first-start user.
    for (int i = 1; i <= 999; ++i) WriteBytes(QString("WordKbnData%1.txt").arg(i, 3, 10, QChar('0')), "12\r\n");
    for (const QByteArray& roster : {QByteArray("\"DataEnd\",\"DataEnd\"\r\n"), utf16}) {
        SCOPED_TRACE(roster.size());
        WriteBytes(tolvik::kRosterFileName, roster);
        Start().Show();
        QStringList shown;
        for (const auto& call : messages.Shown()) shown << call.text + "|" + call.title;
        messages.Forget();
        // The UTF-16 file adds the unreadable-roster message in front; both files end with the
        // message that the first-start user could not be listed.
        EXPECT_EQ(shown, (roster == utf16 ? QStringList{unreadable + "|トルヴィク"} : QStringList{}) +
                             QStringList{usedUp + "そのため、使用者「わたし」を一覧に加えられませんでした。|トルヴィク"});
        EXPECT_EQ(GridNames(), QStringList{});
        EXPECT_EQ(tolvik::SelectedUserRow, 0);
        EXPECT_EQ(Start().txtName.Text(), "");
        Click(Start().Command4);
        ExpectMessage("一覧に使用者がいないため、ケルミナを開始できません。", "トルヴィク");
        EXPECT_EQ(standIns.count(tolvik::WindowId::Trainer), 0u);
        TypeName("new");
        Click(Start().btnAdd);
        ExpectMessage("これ以上名前を追加できません。" + usedUp, "ケルミナ");
        Click(Start().btnEnd);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), roster);
        // The 999 user files plus the roster.
        EXPECT_EQ(QDir().entryList(QDir::Files).size(), 1000);
        EXPECT_EQ(ReadBytes("WordKbnData001.txt"), "12\r\n");
    }
}

TEST_F(StartWindowTest, RemovingRenumbersDeletesTheUsersFilesAndClearsTheSelection) {
    WriteRoster("\"001\",\"a\"\r\n\"002\",\"b\"\r\n\"005\",\"c\"\r\nDataEnd,DataEnd\r\n");
    for (const char* file : {"WordKbnData002.txt", "OpTangoData002.txt", "WordKbnData001.txt"})
        WriteBytes(file, "x");
    // Read-only for its owner; the test still expects the file to be gone after removal.
    QFile::setPermissions("OpTangoData002.txt", QFileDevice::ReadOwner);  // deleted with force
    Start().Show();
    ClickRow(2);

    // Answering No leaves every row in place.
    messages.Answer(MsgBoxResult::No);
    Click(Start().btnDelete);
    EXPECT_EQ(GridNames().size(), 3);
    ExpectMessage("名前を削除してよろしいですか？", "ケルミナ");
    EXPECT_EQ(messages.Count(), 0);

    messages.Answer(MsgBoxResult::Yes);
    Click(Start().btnDelete);
    messages.Forget();
    // IDs are not renumbered: c keeps 005, only the row numbers close up.
    EXPECT_EQ(GridNames(), QStringList({"1:a:001", "2:c:005"}));
    EXPECT_EQ(tolvik::SelectedUserRow, 0);
    // With nobody selected the ID reads "000", while the file names still point at the removed
    // user.
    EXPECT_EQ(tolvik::SelectedUserId, "000");
    EXPECT_EQ(tolvik::WordKbnFileName, "WordKbnData002.txt");  // still the removed user's
    EXPECT_EQ(Start().txtName.Text(), "");
    EXPECT_FALSE(QFile::exists("WordKbnData002.txt"));
    EXPECT_FALSE(QFile::exists("OpTangoData002.txt"));
    EXPECT_TRUE(QFile::exists("WordKbnData001.txt"));

    // With nobody selected: Change asks for a choice, Delete does nothing,
    // the trainer button asks for a name.
    Click(Start().btnChange);
    ExpectMessage("修正する名前を選んでください。", "ケルミナ");
    Click(Start().btnDelete);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(GridNames().size(), 2);
    Click(Start().Command4);
    ExpectMessage("名前を選択してください。", "トルヴィク");
    EXPECT_EQ(standIns.count(tolvik::WindowId::Trainer), 0u);

    // Removing the user added last is allowed right after the addition.
    TypeName("d");
    Click(Start().btnAdd);
    // 002 is free again after its removal, so the new user takes it.
    EXPECT_EQ(GridNames().last(), "3:d:002");
    messages.Answer(MsgBoxResult::Yes);
    Click(Start().btnDelete);
    messages.Forget();
    EXPECT_EQ(GridNames(), QStringList({"1:a:001", "2:c:005"}));
}

// Removing a user takes along what interrupted saves of its files left in
// the folder, whether the file itself is still there or already gone.
TEST_F(StartWindowTest, RemovingAUserTakesTheLeftoversOfItsFiles) {
    const platform::FolderLock lock(QStringLiteral("."));  // leftovers go only while the folder is held
    ASSERT_EQ(lock.Status(), platform::FolderLock::State::Held);
    WriteRoster("\"001\",\"a\"\r\n\"002\",\"b\"\r\n\"003\",\"c\"\r\nDataEnd,DataEnd\r\n");
    // Leftovers are named from the file with a leading dot and a suffix, and exist here both
    // beside a present file and for files already gone.
    WriteBytes("WordKbnData002.txt", "x");  // 002's settings file and both of 003's are gone
    for (const char* file : {"WordKbnData002.txt", "OpTangoData002.txt", "WordKbnData003.txt", "OpTangoData003.txt"})
        WriteBytes(QStringLiteral(".%1.tolvik-abc123").arg(file), "leftover");
    Start().Show();
    // Row 3 goes first, so user 002 is still on row 2 when it is clicked.
    for (const int row : {3, 2}) {
        ClickRow(row);
        messages.Answer(MsgBoxResult::Yes);
        Click(Start().btnDelete);
    }
    messages.Forget();
    EXPECT_EQ(GridNames(), QStringList{"1:a:001"});
    // Hidden entries are listed too, so no leftover escapes the check; only the roster remains.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{tolvik::kRosterFileName});
}

TEST_F(StartWindowTest, TheLastUserCannotBeRemoved) {
    Start().Show();
    Click(Start().btnDelete);
    // The only user is the first-start user, so removal is refused.
    ExpectMessage("１つ以上の名前が必要です。", "トルヴィク");
    EXPECT_EQ(GridNames(), QStringList{"1:わたし:001"});
}

TEST_F(StartWindowTest, TrainerButtonSavesTheRosterShowsTheTrainerAndHides) {
    Start().Show();
    TypeName("花子");
    Click(Start().btnAdd);
    // Selects 花子, so the trainer gets the files of ID 002.
    ClickRow(2);
    Click(Start().Command4);
    StandInWindow& trainer = StandIn(tolvik::WindowId::Trainer);
    EXPECT_EQ(trainer.rosterAtLoad, Cp932("\"001\",\"わたし\"\r\n\"002\",\"花子\"\r\n\"DataEnd\",\"DataEnd\"\r\n"));
    EXPECT_EQ(trainer.categoryFile, "WordKbnData002.txt");
    EXPECT_EQ(trainer.settingsFile, "OpTangoData002.txt");
    EXPECT_TRUE(trainer.IsVisible());
    EXPECT_TRUE(Start().IsLoaded());
    EXPECT_FALSE(Start().IsVisible());

    // Closing the trainer shows the hidden start window as it was.
    ClickRow(1);  // no effect while hidden; the state below is from before
    // The trainer's unload shows the start window again without a second load of the trainer.
    trainer.Unload();
    EXPECT_TRUE(Start().IsVisible());
    EXPECT_EQ(trainer.loads, 1);
    EXPECT_EQ(GridNames(), QStringList({"1:わたし:001", "2:花子:002"}));
    EXPECT_EQ(runEnds, 0);
}

TEST_F(StartWindowTest, ExerciseButtonsHandOverTheExercise) {
    Start().Show();
    // Each exercise button sets TrainingType before its window loads; button 0 gives 10 and opens
    // the Kanji window.
    Click(Start().btnTraining(0));
    EXPECT_EQ(tolvik::TrainingType, 10);
    EXPECT_EQ(StandIn(tolvik::WindowId::Kanji).trainingType, 10);
    Click(Start().btnTraining(1));
    Click(Start().btnTraining(2));  // already open: only brought to the front
    StandInWindow& test = StandIn(tolvik::WindowId::Test);
    // The global holds the last button's value, while the Test window kept the value from its only
    // load by button 1.
    EXPECT_EQ(tolvik::TrainingType, 2);
    EXPECT_EQ(test.trainingType, 1);
    EXPECT_EQ(test.loads, 1);
    EXPECT_TRUE(Start().IsVisible());
}

TEST_F(StartWindowTest, ClosingTheStartWindowEndsTheRunOnlyWhenNothingElseIsOpen) {
    WriteRoster("\"001\",\"a\"\r\n\"002\",\"b\"\r\nDataEnd,DataEnd\r\n");
    Start().Show();
    Click(Start().btnTraining(0));
    TypeName("c");
    Click(Start().btnAdd);
    Start().Unload();  // saves c
    EXPECT_EQ(runEnds, 0);

    // Closing the exercise window loads the start window afresh.
    StandIn(tolvik::WindowId::Kanji).Unload();
    EXPECT_TRUE(Start().IsVisible());
    EXPECT_EQ(GridNames(), QStringList({"1:a:001", "2:b:002", "3:c:003"}));
    // After the fresh load the first row is selected again.
    EXPECT_EQ(tolvik::SelectedUserRow, 1);
    EXPECT_EQ(runEnds, 0);

    Click(Start().btnEnd);
    EXPECT_EQ(runEnds, 1);
}

TEST_F(StartWindowTest, FailedRosterWriteKeepsTheOldFileAndClosingGoesOn) {
    // A byte that is no character reads as U+FFFD, which cannot be written
    // back: the rewrite is refused until the user is renamed.
    const QByteArray old = "\"001\",\"a\xA0\"\r\n\"DataEnd\",\"DataEnd\"\r\n";
    WriteBytes(tolvik::kRosterFileName, old);
    Start().Show();
    TypeName("b");
    Click(Start().btnAdd);
    // The save fails on the unwritable name, yet the window unloads and the run still ends.
    Click(Start().btnEnd);
    EXPECT_FALSE(Start().IsLoaded());
    EXPECT_EQ(runEnds, 1);
    EXPECT_EQ(ReadBytes(tolvik::kRosterFileName), old);
    ExpectMessage(QString::fromUtf16(u"使用者の一覧（UserNameData.txt）を保存できませんでした。1番の名前「a\uFFFD」に"
                                     u"保存できない文字があります。名前を修正してください。前に保存した一覧はそのまま残っています。"),
                  "トルヴィク");
    // The failed save leaves no other file behind in the folder.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{tolvik::kRosterFileName});
}

TEST_F(StartWindowTest, MainLooksForBothSpeechProgramsBesideTheProgram) {
    struct Case {
        bool newOne, oldOne;
    };
    QTemporaryDir programs;
    // Only this directory counts as the program's own, which the copies in the working directory
    // test.
    platform::SetProgramDirectoryForTest(programs.path());
    // Programs planted in the working directory never count.
    WriteBytes("Vasktor.exe", "x");
    WriteBytes("Orvane.exe", "x");
    // Speech is available only when both programs are found; the three other cases show the same
    // message.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        QFile::remove(programs.filePath("Vasktor.exe"));
        QFile::remove(programs.filePath("Orvane.exe"));
        if (c.newOne) WriteBytes(programs.filePath("Vasktor.exe"), "x");
        if (c.oldOne) WriteBytes(programs.filePath("Orvane.exe"), "x");
        // Main shows the start window each time; it is unloaded at the end of each case so the
        // next Main starts it again.
        tolvik::Main();
        EXPECT_TRUE(Start().IsVisible());
        if (c.newOne && c.oldOne) {
            EXPECT_EQ(tolvik::SpeechAvailable, 1);
            EXPECT_EQ(messages.Count(), 0);
        } else {
            EXPECT_EQ(tolvik::SpeechAvailable, 0);
            ExpectMessage("音声合成機能がありません。発音機能を使うためには、\r\nトルヴィクをもう一度インストールしてください。",
                          "トルヴィク");
        }
        Start().Unload();
    }
}

TEST_F(StartWindowTest, HelpPanelIsFilledHiddenAndFollowsTheDrag) {
    WriteBytes(tolvik::kHelpFileName,
               Cp932("%%%%%%%%%%%%%%<frmStart>\r\n%%%%%%%使い方%%%%%%%\r\n---\r\n最初の行\r\n%END%\r\n"
                     "%%%%%%%キー%%%%%%%\r\n---\r\nなし\r\n%END%\r\n%%%%%%%%%%%%%%<end>\r\n"));
    Start().Show();
    tolvik::HelpPanel& help = Start().help;
    EXPECT_FALSE(help.fraHelp.Visible());
    EXPECT_FALSE(help.btnHelp(0).Visible());
    EXPECT_EQ(help.cmbHelp.ListCount(), 2);
    EXPECT_EQ(help.cmbHelp.ListIndex(), 0);
    EXPECT_EQ(help.rtfSetumei.Text(), "最初の行\r\n");
    // Left and top are in twips, the unit the drag values below also use.
    EXPECT_EQ(help.fraHelp.Left(), 3060);
    EXPECT_EQ(help.fraHelp.Top(), 2280);

    // The panel's own buttons and drag, as in the windows that show it.
    help.btnHelp_Click(0);
    EXPECT_TRUE(help.fraHelp.Visible());
    help.cmbHelp.SetListIndex(1);
    EXPECT_EQ(help.rtfSetumei.Text(), "なし\r\n");

    QWidget* frame = help.fraHelp.Widget();
    const QPoint start = frame->pos();
    QTest::mousePress(frame, Qt::RightButton, {}, QPoint(40, 10));  // any button drags
    EXPECT_EQ(tolvik::HelpDragState, 10);
    EXPECT_FLOAT_EQ(tolvik::HelpDragGrabX, 600);
    // Grab and move values assume 15 twips per pixel: the press at (40, 10) gives 600 and 150, and
    // the 30-pixel move below adds 450 to Left.
    EXPECT_FLOAT_EQ(tolvik::HelpDragGrabY, 150);
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 30), frame->mapToGlobal(QPointF(70, 30)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    // The frame follows the pointer by the move's offset from the press point, (70, 30) minus (40,
    // 10).
    EXPECT_EQ(frame->pos(), start + QPoint(30, 20));
    EXPECT_EQ(help.fraHelp.Left(), 3060 + 450);
    QTest::mouseRelease(frame, Qt::RightButton, {}, QPoint(40, 10));
    EXPECT_EQ(tolvik::HelpDragState, 0);
    QApplication::sendEvent(frame, &move);  // no drag without a press
    EXPECT_EQ(frame->pos(), start + QPoint(30, 20));

    help.btnHelp_Click(1);
    EXPECT_FALSE(help.fraHelp.Visible());

    // Choosing a topic the file no longer holds empties the text.
    WriteBytes(tolvik::kHelpFileName, Cp932("%%%%%%%%%%%%%%<frmStart>\r\n%%%%%%%%%%%%%%<end>\r\n"));
    // Choosing a topic reads the file again, so a topic it no longer holds leaves the text empty.
    help.cmbHelp.SetListIndex(0);
    EXPECT_EQ(help.rtfSetumei.Text(), "");
}

TEST_F(StartWindowTest, WithoutAHelpFileTheWindowLoadsWithAnEmptyList) {
    // The fresh folder has no help file, and loading goes on without a message.
    Start().Show();
    EXPECT_EQ(Start().help.cmbHelp.ListCount(), 0);
    EXPECT_EQ(Start().help.rtfSetumei.Text(), "");
    EXPECT_EQ(messages.Count(), 0);
}
