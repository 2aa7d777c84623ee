// The settings file's line: its first fields read as numbers; the numbers,
// written as the trainer writes them, read back the same.

#include "fuzz/FuzzSupport.h"
#include "platform/InputFields.h"
#include "wordtrainer/UserFiles.h"

namespace userfiles = tolvik::userfiles;

namespace {

// The numbers of the first fields that read as 16-bit numbers.
std::vector<int> Numbers(const QStringList& lines) {
    platform::FieldReader reader(lines);
    std::vector<int> numbers;
    while (static_cast<int>(numbers.size()) < userfiles::kSettingsFieldsWritten) {
        const std::optional<QString> field = reader.Next();
        if (!field) break;
        const std::optional<int16_t> number = userfiles::FieldNumber(*field);
        if (!number) break;
        numbers.push_back(*number);
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<int> read = Numbers(fuzz::LinesOf(fuzz::Bytes(data, size)));
    const QByteArray saved = fuzz::FileBytes({userfiles::SettingsLine(read)});
    FUZZ_CHECK(Numbers(fuzz::LinesOf(saved)) == read);
    return 0;
}
