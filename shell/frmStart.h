#pragma once
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "shell/HelpPanel.h"
#include "shell/Roster.h"

#include <optional>
#include <set>
#include <vector>

namespace tolvik {

// The start window: the brain-training buttons on the left, the roster of
// the word trainer's users and the button that opens the trainer on the
// right.
class frmStart : public platform::forms::Form {
public:
    frmStart();

    // Rewrites the roster file from the grid.
    void UserNameFileMake();

    platform::forms::Label Label1;
    platform::forms::Shape Shape1;
    platform::forms::Label Label4;
    platform::forms::Label lblMode;
    platform::forms::CommandButton btnEnd;
    platform::forms::Frame Frame2;
    platform::forms::ControlArray<platform::forms::CommandButton> btnTraining{3};
    platform::forms::Frame Frame1;
    platform::forms::Label Label3;
    platform::forms::Grid grdName;
    platform::forms::Label Label5;
    platform::forms::Label Label2;
    platform::forms::TextBox txtName;
    platform::forms::CommandButton btnAdd;
    platform::forms::CommandButton btnChange;
    platform::forms::CommandButton btnDelete;
    platform::forms::CommandButton Command4;
    HelpPanel help{QStringLiteral("frmStart")};

    void grdName_Click();
    void btnAdd_Click();
    void btnChange_Click();
    void btnDelete_Click();
    void btnTraining_Click(int index);
    void Command4_Click();
    void btnEnd_Click();

protected:
    void BuildControls() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Activate() override;

private:
    void UserNameFileRead();
    void SetUpRosterGrid();
    void AppendUser(const roster::Entry& entry);
    void SelectUser(int row);
    std::vector<roster::Entry> GridEntries() const;
    // The ID the window gives out next, or nothing when none is free.
    std::optional<QString> FreeId() const;
    bool NameAccepted(const QString& trimmed, const QString& emptyTitle);

    // Set when an existing roster file could not be read at load: the file
    // is then left alone rather than replaced by what the window shows.
    bool rosterUnreadable_ = false;
    // The roster file's pairs the grid cannot list, written back as read.
    std::vector<roster::KeptEntry> kept_;
    // IDs of the users the roster file lists, as last read or saved: only
    // their progress may be written to their files.
    std::set<QString> savedIds_;
};

}  // namespace tolvik
