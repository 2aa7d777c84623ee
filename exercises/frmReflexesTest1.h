/*
 * Declares the test form: its run state as public fields shared by all handlers, its controls as
 * members and control arrays, and the handlers that the constructor wires up.
 */
#pragma once
#include "platform/Sound.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"

#include <cstdint>

namespace tolvik {

// The test window: the four timed tests of one brain-training group, ten
// responses a run, reaction times on the performance counter.
class frmReflexesTest1 : public platform::forms::Form {
public:
    frmReflexesTest1();

    // Run state; it survives closing the window.
    int16_t CurrentTest = 0;
    // 0 while waiting for the stimulus, 1 after Timer1_Timer shows it; a response scored at 0 is a
    // false start.
    int16_t StimulusShown = 0;
    // Count of responses in the run and index of the next result row; at 10 the run is over.
    int16_t ResponseCount = 0;
    int16_t CorrectCount = 0;
    // The drawn answer or choice of the current question; its meaning depends on CurrentTest.
    int16_t QuestionTarget = 0;
    int16_t QuestionOperand1 = 0;
    int16_t QuestionOperand2 = 0;
    int16_t WaitInterval = 0;

    platform::forms::Label Label1;
    platform::forms::CommandButton btnEnd;
    platform::forms::Frame Frame2;
    platform::forms::Frame Frame3;
    platform::forms::Frame Frame1;
    platform::forms::Label Label6, Label10, Label8, Label9;
    platform::forms::ControlArray<platform::forms::OptionButton> optTest{8};
    platform::forms::ControlArray<platform::forms::Label> lblTestTime{8};
    platform::forms::ControlArray<platform::forms::Frame> fraTestPlace{4};
    platform::forms::ControlArray<platform::forms::Label> Label2{6};
    // Index 0 is the single square of tests 1 and 2, indices 1 and 2 belong to test 3, and 3 and 4
    // to test 4.
    platform::forms::ControlArray<platform::forms::Label> lblTest1{5};
    platform::forms::Label Label11;
    platform::forms::ControlArray<platform::forms::Label> lblNumber{9};
    platform::forms::CommandButton btnStart;
    platform::forms::Label Label4, Label5, Label3, Label7;
    // Eleven entries: ten response rows plus the average row.
    platform::forms::ControlArray<platform::forms::Label> lblTime{11};
    platform::forms::ControlArray<platform::forms::Label> lblAns{11};
    platform::forms::Timer Timer1;

    void optTest_Click(int index);
    void btnEnd_Click();
    void btnStart_Click();
    void Timer1_Timer();
    void lblTest1_MouseDown(int index, int button, int shift, double x, double y);
    void lblNumber_Click(int index);

    void Test1QuestionMake();
    void Test3QuestionMake();
    void Test4QuestionMake();
    void AddQuestionMake();
    void SubtractQuestionMake();
    void DivideQuestionMake();
    void StimulusTimerStart();

    // The click sound, read when the window loads.
    platform::SoundClip& ClickSound() { return click_; }

protected:
    void BuildControls() override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    void BuildGroupFrame(platform::forms::Frame& frame, int firstTest);
    void BuildWorkArea();
    void BuildStimulusPanels();
    void LoadSteps();
    void QuestionMake();
    void ResponseScore(bool correct);
    void CorrectResponseShow(int row);
    void RunEnd();
    bool SquareCorrect(int index, int button) const;
    bool NumberCorrect(int index) const;
    void SquareReset(int index);
    void SquareShow(int index);

    platform::SoundClip click_;
};

}  // namespace tolvik
