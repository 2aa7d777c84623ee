// The help text file: topic lists and topic texts of every window's section,
// read from any file, without a crash or a hang.

#include "fuzz/FuzzSupport.h"
#include "platform/MsgBox.h"
#include "shell/Globals.h"
#include "shell/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const kSections[] = {"frmStart", "frmGakushuGrid", "frmSokudokuKanji"};

// The help text is read by bare name from the working folder: each fuzzing
// process works in a folder of its own. Set up at the first input, not at
// start, where libFuzzer still opens files relative to where it started.
void SetUpOnce() {
    static QTemporaryDir folder;
    if (tolvik::Fso) return;
    FUZZ_CHECK(folder.isValid() && QDir::setCurrent(folder.path()));
    tolvik::Fso = std::make_unique<platform::FileSystemObject>();
    platform::SetMsgBoxResponder([](const platform::MsgBoxCall&) { return platform::MsgBoxResult::Ok; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    QFile file(tolvik::kHelpFileName);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(fuzz::Bytes(data, size)) == static_cast<qint64>(size));
    file.close();
    for (const char* section : kSections) {
        QStringList topics;
        tolvik::HelpTopicsRead(section, [&](const QString& topic) { topics << topic; });
        for (qsizetype i = 0; i < std::min<qsizetype>(topics.size(), 4); ++i) {
            const QString text = tolvik::HelpTextGet(topics[i], section);
            FUZZ_CHECK(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
        }
    }
    return 0;
}
