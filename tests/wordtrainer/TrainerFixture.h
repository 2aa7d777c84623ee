#pragma once
// The trainer window on the real word table, headless, with speech requests
// recorded instead of started.

#include "common/TestSupport.h"
#include "platform/Process.h"
#include "shell/Globals.h"
#include "shell/Windows.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace trainer_testing {

class TrainerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::forms::Form::SetRunEndedHandler([] {});
        tolvik::Fso = std::make_unique<platform::FileSystemObject>();
        tolvik::SpeechAvailable = 1;
        platform::SetProgramDirectoryForTest("/opt/tolvik");
        platform::SetProcessRecorder([this](const QString& program, const QStringList& args) {
            programs << program;
            requests << args;
            return true;
        });
        tolvik::RegisterWindow(tolvik::WindowId::Trainer, [] { return std::make_unique<tolvik::frmGakushuGrid>(); });
        tolvik::WordKbnFileName = "WordKbnData001.txt";
        tolvik::OpTangoFileName = "OpTangoData001.txt";
        tolvik::UserFilesWritable = true;
    }
    void TearDown() override {
        tolvik::DestroyWindows();
        platform::forms::Form::SetRunEndedHandler(nullptr);
        platform::SetProcessRecorder(nullptr);
        platform::SetProgramDirectoryForTest({});
        tolvik::SpeechAvailable = 0;
    }

    tolvik::frmGakushuGrid& Trainer() {
        return *static_cast<tolvik::frmGakushuGrid*>(tolvik::Window(tolvik::WindowId::Trainer));
    }
    // Opens the window; the greeting request is forgotten.
    tolvik::frmGakushuGrid& Open() {
        Trainer().Show();
        programs.clear();
        requests.clear();
        return Trainer();
    }
    // Opens the window with a list of `words` words: the first entries are
    // marked ☆ and only ☆ words are listed.
    tolvik::frmGakushuGrid& OpenWithList(int words) {
        testing_support::WriteBytes("WordKbnData001.txt", QByteArray(words, '2') + "\r\n");
        tolvik::frmGakushuGrid& t = Open();
        t.optDisp(4).SetValue(true);
        return t;
    }
    // Chooses an interval item by its text.
    void ChooseInterval(const QString& seconds) {
        tolvik::frmGakushuGrid& t = Trainer();
        for (int i = 0; i < t.cmbInterval.ListCount(); ++i)
            if (t.cmbInterval.List(i) == seconds) t.cmbInterval.SetListIndex(i);
        ASSERT_EQ(t.cmbInterval.Text(), seconds);
    }
    QString Word(int row) { return Trainer().grdData.TextMatrix(row, 2); }
    QString Gloss(int row) { return Trainer().grdData.TextMatrix(row, 4); }
    QString ShownWord() { return Trainer().lblTango.Caption(); }

    // A click that waits in the event queue until pending events next run.
    static void QueueClick(platform::forms::Control& control) {
        QWidget* widget = control.Widget();
        const QPointF at(widget->rect().center());
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}})
            QCoreApplication::postEvent(
                widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier));
    }
    void QueueClose() { QCoreApplication::postEvent(Trainer().Window(), new QCloseEvent); }
    // A key pressed on the window, delivered to the control with the focus.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* window = Trainer().Window();
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
    }

    testing_support::TempWorkDir dir;
    testing_support::ScriptedMessages messages;
    QStringList programs;           // the programs started, in order
    QList<QStringList> requests;    // the argument vector of each start
};

}  // namespace trainer_testing
