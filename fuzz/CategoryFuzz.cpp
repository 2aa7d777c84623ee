// The category file over the supplied word table: read, saved and read back,
// every word keeps the category the first reading gave it.

#include "fuzz/FuzzSupport.h"
#include "platform/InputFields.h"
#include "wordtrainer/UserFiles.h"
#include "wordtrainer/modEnglishData.h"

namespace {

// Reads a category file as the trainer's load does, on a table whose words
// all have no category yet.
QString ReadAndSave(const QByteArray& bytes) {
    for (int32_t i = 1; i <= tolvik::WordTotal; ++i) tolvik::WordTable[i].Kubun = QStringLiteral("3");
    if (const std::optional<QString> field = platform::FieldReader(fuzz::LinesOf(bytes)).Next())
        tolvik::userfiles::ApplyCategoryField(*field);
    return tolvik::userfiles::CategoryLine();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(tolvik::WordTableFill());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = ReadAndSave(fuzz::Bytes(data, size));
    FUZZ_CHECK(line.size() == tolvik::WordTotal);
    for (QChar c : line) FUZZ_CHECK(c >= u'0' && c <= u'9');
    FUZZ_CHECK(ReadAndSave(fuzz::FileBytes({line})) == line);
    return 0;
}
