#pragma once
#include "platform/MsgBox.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <vector>

namespace platform::forms {
class Grid;
}

namespace testing_support {

// Answers the program's message boxes from a script and keeps what was
// shown. An OK box needs no scripted answer; a Yes/No box without one fails
// the test and answers No.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();

    void Answer(platform::MsgBoxResult result) { answers_.push_back(result); }
    const std::vector<platform::MsgBoxCall>& Shown() const { return shown_; }
    int Count() const { return static_cast<int>(shown_.size()); }
    void Forget() { shown_.clear(); }

private:
    std::deque<platform::MsgBoxResult> answers_;
    std::vector<platform::MsgBoxCall> shown_;
};

// A fresh, empty working directory for the length of a test.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// The bytes of `text` in code page 932 (the text must be encodable).
QByteArray Cp932(const QString& text);

// The grid's header and rows are drawn in the grid's own font, and their
// height lets descenders and kanji clear the grid lines.
void ExpectGridFitsItsFont(const platform::forms::Grid& grid);

}  // namespace testing_support
