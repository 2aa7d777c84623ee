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
// vector, without a shell and without waiting: it returns as soon as the
// child runs the program, and the child is reaped by the event loop when it
// ends, so none is left as a zombie. Returns false when it could not be
// started (a relative path, a missing or non-executable file).
bool StartProcess(const QString& program, const QStringList& arguments);

// Seam for tests: while set, starts are handed to `recorder` instead.
using ProcessRecorder = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProcessRecorder(ProcessRecorder recorder);

}  // namespace platform
