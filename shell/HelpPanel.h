#pragma once
#include "platform/forms/Controls.h"

#include <QString>
#include <cstdint>

namespace tolvik {

// Dragging of a help panel: one drag at a time in the whole program.
inline int16_t HelpDragState = 0;  // 10 while a panel is dragged
inline float HelpDragGrabX = 0;    // the pointer's position within the panel
inline float HelpDragGrabY = 0;    // at the press, in the window's unit

void HelpFrameDragStart(platform::forms::Frame& panel, double x, double y);
void HelpFrameDragMove(platform::forms::Frame& panel, double x, double y);
void HelpFrameDragEnd();

// The help panel that a window carries: the frame fraHelp with the topic
// list, the text box and the hide button, plus the window's own help button
// btnHelp(0) outside the frame.
class HelpPanel {
public:
    struct Layout {
        platform::forms::Rect panel;   // at design, in the window's unit
        double loadLeft, loadTop;      // where the load places it
        platform::forms::Rect button;  // btnHelp(0), in the window's unit
        double buttonPoints;           // 0: the default font
        bool buttonVisible;
    };

    // `section` is the window's own name, its section of the help file.
    explicit HelpPanel(QString section);

    // Builds the controls in their design state. Call first in the window's
    // BuildControls, so that the panel lies behind the other controls.
    void Build(platform::forms::Container& window, const Layout& layout);
    // Fills the topic list from the help file and, when asked and there is a
    // topic, selects the first one, which shows its text.
    void LoadTopics(bool selectFirst);
    // Moves the panel to its load position.
    void PlaceAtLoadPosition();

    const QString& Section() const { return section_; }

    platform::forms::Frame fraHelp;
    platform::forms::Label Label25;
    platform::forms::ComboBox cmbHelp;
    platform::forms::ControlArray<platform::forms::CommandButton> btnHelp{2};
    platform::forms::RichTextBox rtfSetumei;

    void btnHelp_Click(int index);
    void cmbHelp_Click();

private:
    QString section_;
    Layout layout_{};
};

}  // namespace tolvik
