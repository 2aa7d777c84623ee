#include "platform/Process.h"

#include <QCoreApplication>
#include <QProcess>

namespace platform {
namespace {

QString& ProgramDirectoryOverride() {
    static QString directory;
    return directory;
}

ProcessRecorder& Recorder() {
    static ProcessRecorder recorder;
    return recorder;
}

}  // namespace

QString ProgramDirectory() {
    if (!ProgramDirectoryOverride().isEmpty()) return ProgramDirectoryOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramDirectoryForTest(const QString& directory) { ProgramDirectoryOverride() = directory; }

bool StartProcess(const QString& program, const QStringList& arguments) {
    if (Recorder()) return Recorder()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void SetProcessRecorder(ProcessRecorder recorder) { Recorder() = std::move(recorder); }

}  // namespace platform
