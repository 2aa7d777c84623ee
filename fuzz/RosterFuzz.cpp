// The roster file: whatever is read, once saved, reads back as the same
// users, unless a name cannot be saved (the window then refuses to save).

#include "fuzz/FuzzSupport.h"
#include "shell/Roster.h"

using tolvik::roster::Entry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Entry> read = tolvik::roster::ParseRoster(fuzz::LinesOf(fuzz::Bytes(data, size)));
    for (const Entry& entry : read) FUZZ_CHECK(tolvik::roster::IsUsableId(entry.id) && entry.id != tolvik::roster::kEndField);
    if (tolvik::roster::FirstUnstorableName(read)) return 0;

    const QByteArray saved = fuzz::FileBytes(tolvik::roster::FormatRoster(read));
    const std::vector<Entry> back = tolvik::roster::ParseRoster(fuzz::LinesOf(saved));
    FUZZ_CHECK(back.size() == read.size());
    for (size_t i = 0; i < read.size(); ++i) FUZZ_CHECK(back[i].id == read[i].id && back[i].name == read[i].name);
    return 0;
}
