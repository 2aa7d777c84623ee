#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The folder that holds the running program; the programs it starts are
// looked up there by absolute path, never in the working directory.
QString ProgramDirectory();
void SetProgramDirectoryForTest(const QString& directory);  // empty: the real one

// Starts `program` (an absolute path) with `arguments` as its argument
// vector, without a shell and without waiting: a helper thread starts the
// program and reaps it when it ends, so the caller never waits for the
// child and no zombie is left. Returns false when it cannot be started (a
// relative path, no executable file there); a start that fails later is
// dropped without a word.
bool StartProcess(const QString& program, const QStringList& arguments);

// Seam for measurements: while set, each later start calls `listener` on
// its helper thread as soon as the program runs (its exec has succeeded);
// never for a start that fails.
using ProcessRunningListener = std::function<void()>;
void SetProcessRunningListener(ProcessRunningListener listener);

// Seam for tests: while set, starts are handed to `recorder` instead.
using ProcessRecorder = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProcessRecorder(ProcessRecorder recorder);

}  // namespace platform
