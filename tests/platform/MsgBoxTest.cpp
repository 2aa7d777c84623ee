/*
 * Tests that MsgBox shows a modal Qt message box with the given title, plain text and buttons, and
 * turns the user's answer into a MsgBoxResult. Each test calls WhenShown before MsgBox, so its
 * action is queued on the event loop and runs inside the box's modal loop, which MsgBox blocks in
 * until the box closes.
 */
#include "platform/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Acts on the real message box once it is up; events left by earlier tests
// in the same process may run first, so it looks again for a while.
void WhenShown(std::function<void(QMessageBox&)> act, int triesLeft = 200) {
    // The first look is immediate and later ones come every 5 ms, so 200 tries wait about one
    // second.
    QTimer::singleShot(triesLeft == 200 ? 0 : 5, [act, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Each retry is a new single-shot timer rather than a loop, so the modal loop keeps
        // running between looks.
        if (!box && triesLeft > 0) return WhenShown(act, triesLeft - 1);
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) texts << button->text();
    return texts;
}

}  // namespace

TEST(MsgBox, OkBoxHasNoIconAndOneButton) {
    WhenShown([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box.windowTitle(), "トルヴィク");
        EXPECT_EQ(box.text(), "本文<b>");
        // Plain text keeps "<b>" literal instead of reading it as markup.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(ButtonTexts(box), QStringList{"OK"});
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(MsgBox("本文<b>", MsgBoxButtons::Ok, "トルヴィク"), MsgBoxResult::Ok);
}

TEST(MsgBox, YesNoAnswersAndEscapeMeansNo) {
    struct Case {
        std::function<void(QMessageBox&)> act;
        MsgBoxResult result;
    };
    const auto click = [](const QString& text) {
        return [text](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text() == text) button->click();
        };
    };
    // Escape and the close box both give No, while Return presses the default button, which is
    // Yes.
    const Case cases[] = {
        {click("はい"), MsgBoxResult::Yes},
        {click("いいえ"), MsgBoxResult::No},
        {[](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, MsgBoxResult::No},
        {[](QMessageBox& box) { box.close(); }, MsgBoxResult::No},  // the close box
        {[](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, MsgBoxResult::Yes},  // the default
    };
    for (const Case& c : cases) {
        // Capturing c by reference is valid because the action runs before MsgBox returns in the
        // same iteration.
        WhenShown([&](QMessageBox& box) {
            QStringList texts = ButtonTexts(box);
            texts.sort();
            EXPECT_EQ(texts, QStringList({"いいえ", "はい"}));
            c.act(box);
        });
        EXPECT_EQ(MsgBox("削除しますか？", MsgBoxButtons::YesNo, "ケルミナ"), c.result);
    }
}
