/*
 * Builds and runs the help panel of one window: a frame holding the topic list, the text box and a
 * hide button, plus the window's own help button, which toggles the frame. Choosing a topic fills
 * the text box through HelpTextGet. Dragging the frame uses drag state that the whole program
 * shares, so the press, move and release handlers of every panel act on the same grab point.
 */
#include "shell/HelpPanel.h"

#include "platform/Fonts.h"
#include "shell/HelpFile.h"

namespace tolvik {

using namespace platform;
using namespace platform::forms;

// The state becomes 10 only here, so moves count only after a press on a panel.
void HelpFrameDragStart(Frame& panel, double x, double y) {
    HelpDragGrabX = static_cast<float>(x);
    HelpDragGrabY = static_cast<float>(y);
    panel.BringToFront();
    HelpDragState = 10;
}

// Example: grabbed at (100, 50), the pointer now at (130, 40), so the panel moves 30 right and 10
// up.
void HelpFrameDragMove(Frame& panel, double x, double y) {
    if (HelpDragState != 10) return;
    // x and y are measured from the panel's corner, so moving the panel by
    // the pointer's travel keeps the grabbed point under the pointer.
    panel.Move(panel.Left() + (x - HelpDragGrabX), panel.Top() + (y - HelpDragGrabY));
}

// Release clears the state for whichever panel was dragged.
void HelpFrameDragEnd() { HelpDragState = 0; }

HelpPanel::HelpPanel(QString section) : section_(std::move(section)) {
    btnHelp(0).OnClick([this] { btnHelp_Click(0); });
    btnHelp(1).OnClick([this] { btnHelp_Click(1); });
    cmbHelp.OnClick([this] { cmbHelp_Click(); });
    // Each handler passes this panel's own frame, while the grab point stays in the shared
    // globals.
    fraHelp.OnMouseDown([this](int, int, double x, double y) { HelpFrameDragStart(fraHelp, x, y); });
    fraHelp.OnMouseMove([this](int, int, double x, double y) { HelpFrameDragMove(fraHelp, x, y); });
    fraHelp.OnMouseUp([](int, int, double, double) { HelpFrameDragEnd(); });
}

void HelpPanel::Build(Container& window, const Layout& layout) {
    layout_ = layout;

    fraHelp.Create(window, layout.panel, QStringLiteral("ヘルプ"));
    fraHelp.SetBackColor(Rgb(0, 128, 128));
    fraHelp.SetForeColor(SystemHighlightText());
    fraHelp.SetFont(MakeFont(kPGothic, 11.25, true));
    // The frame starts hidden; only btnHelp(0) shows it.
    fraHelp.SetVisible(false);

    Label25.Create(fraHelp, {360, 360, 825, 225}, QStringLiteral("項目選択"));
    Label25.SetAlignment(Alignment::Center);
    Label25.SetTransparent(true);
    Label25.SetForeColor(SystemHighlightText());

    cmbHelp.Create(fraHelp, {1200, 240, 5295, 315});
    cmbHelp.SetFont(MakeFont(kPGothic, 9.75));

    btnHelp(1).Create(fraHelp, {6660, 180, 675, 375}, QStringLiteral("消す"));
    btnHelp(1).SetFont(MakeFont(kPGothic, 9.75));
    btnHelp(1).SetBackColor(Rgb(255, 255, 192));

    rtfSetumei.Create(fraHelp, {240, 660, 7035, 4575});
    rtfSetumei.SetFont(MakeFont(kPGothic, 9));

    // The help button sits on the window, not in the frame, so it stays reachable while the frame
    // is hidden.
    btnHelp(0).Create(window, layout.button, QStringLiteral("ヘルプ"));
    // A buttonPoints of 0 leaves the button's font as it is.
    if (layout.buttonPoints > 0) btnHelp(0).SetFont(MakeFont(kPGothic, layout.buttonPoints));
    btnHelp(0).SetVisible(layout.buttonVisible);
}

void HelpPanel::LoadTopics(bool selectFirst) {
    // A failed read still leaves the topics read before it in the list.
    HelpTopicListMake(cmbHelp, section_);
    if (selectFirst && cmbHelp.ListCount() > 0) cmbHelp.SetListIndex(0);
}

void HelpPanel::PlaceAtLoadPosition() { fraHelp.Move(layout_.loadLeft, layout_.loadTop); }

// Index 1, the hide button, always hides the frame; index 0 toggles it, raising the frame above
// other controls before showing it.
void HelpPanel::btnHelp_Click(int index) {
    if (index == 1) {
        fraHelp.SetVisible(false);
    } else if (!fraHelp.Visible()) {
        fraHelp.BringToFront();
        fraHelp.SetVisible(true);
    } else {
        fraHelp.SetVisible(false);
    }
}

void HelpPanel::cmbHelp_Click() {
    // With an empty list there is no topic to look up, so the text box is left alone.
    if (cmbHelp.ListCount() >= 1) rtfSetumei.SetText(HelpTextGet(cmbHelp.Text(), section_));
}

}  // namespace tolvik
