// Test main for every suite: one QApplication set up as the program sets it
// up, on the offscreen platform.

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::forms::InitApplication(app);
    // The last window of a test closing must not end the run: the queued
    // exit would end the next event loop of the same process instead.
    platform::forms::Form::SetRunEndedHandler(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
