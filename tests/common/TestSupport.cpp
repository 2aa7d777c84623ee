#include "common/TestSupport.h"

#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testing_support {

ScriptedMessages::ScriptedMessages() {
    platform::SetMsgBoxResponder([this](const platform::MsgBoxCall& call) {
        shown_.push_back(call);
        if (!answers_.empty()) {
            const platform::MsgBoxResult answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        if (call.buttons == platform::MsgBoxButtons::Ok) return platform::MsgBoxResult::Ok;
        ADD_FAILURE() << "unexpected question: " << call.text.toStdString();
        return platform::MsgBoxResult::No;
    });
}

ScriptedMessages::~ScriptedMessages() {
    platform::SetMsgBoxResponder(nullptr);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were not used";
}

TempWorkDir::TempWorkDir() : previous_(QDir::currentPath()) {
    EXPECT_TRUE(dir_.isValid());
    QDir::setCurrent(dir_.path());
}

TempWorkDir::~TempWorkDir() { QDir::setCurrent(previous_); }

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray Cp932(const QString& text) {
    const auto bytes = platform::cp932::Encode(text);
    EXPECT_TRUE(bytes.has_value()) << text.toStdString();
    return bytes.value_or(QByteArray());
}

}  // namespace testing_support
