#include "shell/Main.h"

#include "platform/MsgBox.h"
#include "platform/Process.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QDir>

namespace tolvik {

std::unique_ptr<platform::FolderLock> ClaimDataFolder() {
    auto lock = std::make_unique<platform::FolderLock>(QStringLiteral("."));
    if (lock->Status() != platform::FolderLock::State::HeldElsewhere) return lock;
    platform::MsgBox(QStringLiteral("トルヴィクはすでに起動しています。"), platform::MsgBoxButtons::Ok, kAppTitle);
    return nullptr;
}

void Main() {
    if (!Fso) Fso = std::make_unique<platform::FileSystemObject>();

    // The speech programs are looked for beside this program, by absolute
    // path: a file of that name in the working (data) folder never counts.
    const QDir programs(platform::ProgramDirectory());
    const bool newFound = Fso->FileExists(programs.absoluteFilePath(kSpeechProgramNew));
    const bool oldFound = Fso->FileExists(programs.absoluteFilePath(kSpeechProgramOld));
    if (newFound && oldFound) {
        SpeechAvailable = 1;
    } else {
        platform::MsgBox(QStringLiteral("音声合成機能がありません。発音機能を使うためには、\r\n"
                                        "トルヴィクをもう一度インストールしてください。"),
                         platform::MsgBoxButtons::Ok, kAppTitle);
        SpeechAvailable = 0;
    }

    ShowStartWindow();
}

}  // namespace tolvik
