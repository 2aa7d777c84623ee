#include "shell/frmStart.h"

#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/files/FsoReplace.h"
#include "platform/MsgBox.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

namespace tolvik {

using namespace platform;
using namespace platform::forms;

namespace {

const QString kModeCaption = QStringLiteral("脳トレ　＋　ケルミナ");

void Tell(const QString& text, const QString& title) { MsgBox(text, MsgBoxButtons::Ok, title); }

QString CategoryFileName(const QString& id) { return QStringLiteral("WordKbnData") + id + QStringLiteral(".txt"); }
QString SettingsFileName(const QString& id) { return QStringLiteral("OpTangoData") + id + QStringLiteral(".txt"); }

// An ID whose category or settings file is in the folder belongs to someone
// this window does not list: a user of a roster that could not be read, or
// one added in a run whose roster could not be saved. Giving it out would
// hand that user's files to another.
bool UserFilesPresent(const QString& id) {
    return Fso->FileExists(CategoryFileName(id)) || Fso->FileExists(SettingsFileName(id));
}

// Why no ID is left to give out, where fewer than 999 users are listed.
const QString kIdsUsedUp =
    QStringLiteral("001から999までの番号が、すべて使用者の一覧かこのフォルダーにある使用者のファイルで使われています。");

// The roster file as it reads, or nothing when it cannot be read: its name
// taken by a folder, a link that leads nowhere or anything else that is no
// file (never opened: a FIFO would wait for a writer), a file that cannot
// be opened, or content that yields no user.
std::optional<roster::RosterFile> ReadRosterFile() {
    if (!Fso->FileExists(kRosterFileName)) return std::nullopt;
    try {
        roster::RosterFile file = roster::ParseRoster(Fso->ReadAllBytes(kRosterFileName));
        if (file.Unreadable()) return std::nullopt;
        return file;
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The end of a message about a roster save that failed: the file, when
// there is one, is left as it was.
QString RosterKeptNote() {
    return Fso->FileExists(kRosterFileName) ? QStringLiteral("前に保存した一覧はそのまま残っています。") : QString();
}

}  // namespace

frmStart::frmStart() : Form(QStringLiteral("frmStart"), ScaleMode::Twips) {
    grdName.OnClick([this] { grdName_Click(); });
    btnAdd.OnClick([this] { btnAdd_Click(); });
    btnChange.OnClick([this] { btnChange_Click(); });
    btnDelete.OnClick([this] { btnDelete_Click(); });
    for (int i = 0; i < btnTraining.Count(); ++i) btnTraining(i).OnClick([this, i] { btnTraining_Click(i); });
    Command4.OnClick([this] { Command4_Click(); });
    btnEnd.OnClick([this] { btnEnd_Click(); });
}

void frmStart::BuildControls() {
    SetCaption(kAppTitle);
    SetBackColor(Rgb(192, 192, 255));
    SetClientSize(15240, 10695);

    help.Build(*this, {.panel = {4020, 8940, 7515, 5475},
                       .loadLeft = 3060,
                       .loadTop = 2280,
                       .button = {12840, 420, 975, 435},
                       .buttonPoints = 11.25,
                       .buttonVisible = false});

    Shape1.Create(*this, {5940, 180, 3255, 855}, Shape::Kind::RoundedRectangle);

    Label1.Create(*this, {6180, 300, 2775, 615}, kAppTitle);
    Label1.SetFont(MakeFont(kMaruGothic, 27.75));
    Label1.SetBackColor(Rgb(0, 192, 192));
    Label1.SetForeColor(SystemHighlightText());
    Label1.SetAlignment(Alignment::Center);

    Label4.Create(*this, {9360, 780, 675, 255}, QStringLiteral("Ver 1.0"));
    Label4.SetTransparent(true);

    lblMode.Create(*this, {5820, 1260, 3735, 315}, kModeCaption);
    lblMode.SetFont(MakeFont(kPGothic, 15.75, true));
    lblMode.SetAlignment(Alignment::Center);
    lblMode.SetTransparent(true);

    btnEnd.Create(*this, {13980, 60, 1215, 735}, QStringLiteral("終了"));
    btnEnd.SetFont(MakeFont(kMaruGothic, 18, true));

    const auto exerciseFrame = [this](Frame& frame, const Rect& rect, const QString& caption) {
        frame.Create(*this, rect, caption);
        frame.SetBackColor(Rgb(0, 192, 192));
        frame.SetForeColor(SystemHighlightText());
        frame.SetFont(MakeFont(kPGothic, 14.25, true));
    };

    exerciseFrame(Frame2, {840, 2040, 6375, 8175}, QStringLiteral("脳トレ"));
    const QString exercises[] = {QStringLiteral("漢字学習"), QStringLiteral("数字と計算"), QStringLiteral("判断と動作")};
    const double exerciseTops[] = {780, 3240, 5700};
    for (int i = 0; i < 3; ++i) {
        btnTraining(i).Create(Frame2, {780, exerciseTops[i], 4755, 1755}, exercises[i]);
        btnTraining(i).SetFont(MakeFont(kMaruGothic, 24, true));
    }

    exerciseFrame(Frame1, {8040, 2040, 6375, 8175}, kTrainerTitle);

    Label3.Create(Frame1, {900, 480, 4515, 315}, QStringLiteral("使用者の名前の一覧表"));
    Label3.SetFont(MakeFont(kPGothic, 12));
    Label3.SetAlignment(Alignment::Center);
    Label3.SetTransparent(true);

    grdName.Create(Frame1, {780, 840, 4755, 2415}, 3, 1);
    grdName.SetFont(MakeFont(kPGothic, 12));

    Label5.Create(Frame1, {1320, 3600, 3915, 255}, QStringLiteral("（カンマや \" など特殊文字は使えません）"));
    Label5.SetFont(MakeFont(kPGothic, 9.75));
    Label5.SetAlignment(Alignment::Center);
    Label5.SetTransparent(true);

    Label2.Create(Frame1, {660, 3900, 675, 315}, QStringLiteral("名前"));
    Label2.SetFont(MakeFont(kPGothic, 12, true));
    Label2.SetAlignment(Alignment::Center);
    Label2.SetTransparent(true);

    txtName.Create(Frame1, {1320, 3840, 3915, 375});
    txtName.SetFont(MakeFont(kPGothic, 12));

    const auto editButton = [this](CommandButton& button, double left, const QString& caption) {
        button.Create(Frame1, {left, 4380, 1215, 735}, caption);
        button.SetFont(MakeFont(kPGothic, 14.25, true));
    };
    editButton(btnAdd, 1380, QStringLiteral("追加"));
    editButton(btnChange, 2700, QStringLiteral("修正"));
    editButton(btnDelete, 4020, QStringLiteral("削除"));

    Command4.Create(Frame1, {780, 5640, 4755, 1035}, QStringLiteral("ケルミナ を開始"));
    Command4.SetFont(MakeFont(kMaruGothic, 24, true));
    Command4.SetBackColor(Rgb(255, 255, 128));

    SetTabOrder({&Command4, &btnTraining(0), &btnTraining(1), &btnTraining(2), &grdName, &txtName, &btnAdd,
                 &btnChange, &btnDelete, &btnEnd});
}

void frmStart::Form_Load() {
    MoveToTopEdge();
    lblMode.SetCaption(kModeCaption);
    if (!Fso->EntryExists(kRosterFileName)) {
        // Without a file the read below still yields the first user.
        try {
            WriteTextFile(kRosterFileName, roster::kFirstStartLines);
        } catch (const RuntimeError&) {
        }
    }
    SetUpRosterGrid();
    UserNameFileRead();
    if (grdName.Rows() > 1) {
        grdName.SetRow(1);
        grdName_Click();
    } else {
        SelectedUserRow = 0;
        SelectedUserId = QStringLiteral("000");
        UserFilesWritable = false;
    }
    help.LoadTopics(true);
    help.PlaceAtLoadPosition();
}

void frmStart::Form_Activate() { lblMode.SetCaption(kModeCaption); }

void frmStart::Form_Unload() { UserNameFileMake(); }

void frmStart::SetUpRosterGrid() {
    grdName.Clear();
    grdName.SetRows(1);
    grdName.SetColWidth(0, 800);
    grdName.SetColWidth(1, 3600);
    grdName.SetColWidth(2, 0);
    grdName.SetTextMatrix(0, 0, QStringLiteral("NO"));
    grdName.SetTextMatrix(0, 1, QStringLiteral("名　前"));
    grdName.SetColAlignment(0, CellAlignment::Center);
    grdName.SetCellAlignment(0, 1, CellAlignment::Center);
}

void frmStart::AppendUser(const roster::Entry& entry) {
    grdName.AddItem({QString::number(grdName.Rows()), entry.name, entry.id});
}

void frmStart::UserNameFileRead() {
    rosterUnreadable_ = false;
    roster::RosterFile file;
    // Only a name nothing takes is a first start; a link whose target is
    // gone (a drive not mounted now) is a roster that cannot be read.
    const bool rosterFound = Fso->EntryExists(kRosterFileName);
    if (rosterFound) {
        if (std::optional<roster::RosterFile> read = ReadRosterFile()) {
            file = std::move(*read);
        } else {
            rosterUnreadable_ = true;
            Tell(QStringLiteral("使用者の一覧（") + kRosterFileName +
                     QStringLiteral("）を読み込めませんでした。このファイルは変更しません。"),
                 kAppTitle);
        }
    }
    kept_ = std::move(file.kept);
    savedIds_.clear();
    for (const roster::Entry& entry : file.users) savedIds_.insert(entry.id);
    // The window needs a user; a roster that yields none starts over as at
    // the first start. Where a roster file is there (unreadable, or cut down
    // to no one), the stand-in takes a number none of the files of its
    // users has, and none at all when every number has such files.
    if (file.users.empty()) {
        const std::optional<QString> id = rosterFound ? FreeId() : roster::kFirstUserId;
        if (id)
            file.users.push_back({*id, roster::kFirstUserName});
        else
            Tell(kIdsUsedUp + QStringLiteral("そのため、使用者「") + roster::kFirstUserName +
                     QStringLiteral("」を一覧に加えられませんでした。"),
                 kAppTitle);
    }
    for (const roster::Entry& entry : file.users) AppendUser(entry);
}

std::optional<QString> frmStart::FreeId() const {
    std::vector<QString> ids;
    for (const roster::Entry& entry : GridEntries()) ids.push_back(entry.id);
    return roster::NextId(ids, kept_, UserFilesPresent);
}

std::vector<roster::Entry> frmStart::GridEntries() const {
    std::vector<roster::Entry> entries;
    for (int row = 1; row < grdName.Rows(); ++row)
        entries.push_back({grdName.TextMatrix(row, 2), grdName.TextMatrix(row, 1)});
    return entries;
}

void frmStart::UserNameFileMake() {
    if (rosterUnreadable_ || !grdName.IsCreated()) return;
    const std::vector<roster::Entry> entries = GridEntries();
    const std::optional<QByteArray> bytes = roster::FormatRoster(entries, kept_);
    // A name read with bytes that are not Shift-JIS cannot be written back
    // until the user renames it.
    if (!bytes) {
        const std::size_t index = *roster::FirstUnstorableName(entries);
        Tell(QStringLiteral("使用者の一覧（") + kRosterFileName + QStringLiteral("）を保存できませんでした。") +
                 QString::number(index + 1) + QStringLiteral("番の名前「") + entries[index].name +
                 QStringLiteral("」に保存できない文字があります。名前を修正してください。") + RosterKeptNote(),
             kAppTitle);
        return;
    }
    try {
        ReplaceFile(kRosterFileName, *bytes);
        savedIds_.clear();
        for (const roster::Entry& entry : entries) savedIds_.insert(entry.id);
    } catch (const RuntimeError&) {
        Tell(QStringLiteral("使用者の一覧（") + kRosterFileName + QStringLiteral("）を保存できませんでした。") +
                 RosterKeptNote(),
             kAppTitle);
    }
}

void frmStart::SelectUser(int row) {
    SelectedUserRow = static_cast<int16_t>(row);
    SelectedUserId = grdName.TextMatrix(row, 2);
    WordKbnFileName = CategoryFileName(SelectedUserId);
    OpTangoFileName = SettingsFileName(SelectedUserId);
    UserFilesWritable = savedIds_.contains(SelectedUserId);
}

void frmStart::grdName_Click() {
    const int row = grdName.Row();
    txtName.SetText(grdName.TextMatrix(row, 1));
    SelectUser(row);
}

bool frmStart::NameAccepted(const QString& trimmed, const QString& emptyTitle) {
    switch (roster::CheckName(trimmed)) {
    case roster::NameProblem::None: return true;
    case roster::NameProblem::Empty: Tell(QStringLiteral("名前を入力してください。"), emptyTitle); break;
    case roster::NameProblem::Comma: Tell(QStringLiteral("名前にカンマ( , )は使えません。"), kTrainerTitle); break;
    case roster::NameProblem::Quote:
        Tell(QStringLiteral("名前にクォーテーションマーク( \" )は使えません。"), kTrainerTitle);
        break;
    case roster::NameProblem::ControlCharacter:
        Tell(QStringLiteral("名前に改行やタブなどの制御文字は使えません。"), kTrainerTitle);
        break;
    case roster::NameProblem::NotStorable:
        Tell(QStringLiteral("名前に保存できない文字が含まれています。別の文字を使ってください。"), kTrainerTitle);
        break;
    }
    return false;
}

void frmStart::btnAdd_Click() {
    const QString name = roster::TrimName(txtName.Text());
    if (!NameAccepted(name, kTrainerTitle)) return;
    const std::optional<QString> id = FreeId();
    if (!id) {
        const bool rosterFull = GridEntries().size() + kept_.size() >= roster::kMaxUsers;
        Tell(QStringLiteral("これ以上名前を追加できません。") +
                 (rosterFull ? QStringLiteral("使用者は９９９人までです。") : kIdsUsedUp),
             kTrainerTitle);
        return;
    }
    AppendUser({*id, name});
    const int row = grdName.Rows() - 1;
    grdName.SetTopRow(row);
    SelectUser(row);
}

void frmStart::btnChange_Click() {
    const QString name = roster::TrimName(txtName.Text());
    if (SelectedUserRow < 1 || SelectedUserRow >= grdName.Rows()) {
        Tell(QStringLiteral("修正する名前を選んでください。"), kTrainerTitle);
        return;
    }
    if (!NameAccepted(name, kAppTitle)) return;
    grdName.SetTextMatrix(SelectedUserRow, 1, name);
}

void frmStart::btnDelete_Click() {
    if (grdName.Rows() < 3) {
        Tell(QStringLiteral("１つ以上の名前が必要です。"), kAppTitle);
        return;
    }
    // No user selected (as right after a removal): nothing to remove.
    if (SelectedUserRow < 1 || SelectedUserRow >= grdName.Rows()) return;
    // The trainer writes its user's files when it closes: removing that user
    // now would leave files for the next user given the same ID.
    if (!TrainerOpenFor.isEmpty() && TrainerOpenFor == WordKbnFileName) {
        Tell(QStringLiteral("この名前のケルミナが開いています。ケルミナを閉じてから削除してください。"), kTrainerTitle);
        return;
    }
    if (MsgBox(QStringLiteral("名前を削除してよろしいですか？"), MsgBoxButtons::YesNo, kTrainerTitle) != MsgBoxResult::Yes)
        return;
    grdName.RemoveItem(SelectedUserRow);
    // The roster file may still list the ID, but for a user now gone: one
    // added in its place is not saved until the file is written again.
    savedIds_.erase(SelectedUserId);
    SelectedUserRow = 0;
    SelectedUserId = QStringLiteral("000");
    txtName.SetText(QString());
    for (int row = 1; row < grdName.Rows(); ++row) grdName.SetTextMatrix(row, 0, QString::number(row));
    for (const QString& file : {WordKbnFileName, OpTangoFileName}) {
        // A save of a file already gone may still have left its temporary
        // file; deleting a file takes those along.
        if (!Fso->FileExists(file)) {
            RemoveReplaceLeftovers(file);
            continue;
        }
        try {
            Fso->DeleteFile(file, true);
        } catch (const RuntimeError&) {
            Tell(QStringLiteral("ファイル ") + file + QStringLiteral(" を削除できませんでした。"), kAppTitle);
        }
    }
}

void frmStart::btnTraining_Click(int index) {
    TrainingType = static_cast<int16_t>(index == 0 ? 10 : index);
    if (Form* window = tolvik::Window(index == 0 ? WindowId::Kanji : WindowId::Test)) window->Show();
}

void frmStart::Command4_Click() {
    if (grdName.Rows() < 2) {
        Tell(QStringLiteral("一覧に使用者がいないため、ケルミナを開始できません。"), kAppTitle);
        return;
    }
    if (SelectedUserRow < 1) {
        Tell(QStringLiteral("名前を選択してください。"), kAppTitle);
        return;
    }
    UserNameFileMake();
    UserFilesWritable = savedIds_.contains(SelectedUserId);
    Form* trainer = tolvik::Window(WindowId::Trainer);
    if (!trainer) return;
    trainer->Show();
    Hide();
}

void frmStart::btnEnd_Click() { Unload(); }

}  // namespace tolvik
