// The roster file: nothing read is lost. Once saved, whatever was read reads
// back as the same users and the same kept pairs, byte for byte, unless a
// name cannot be saved or the file yields no user (the window then refuses
// to save).

#include "fuzz/FuzzSupport.h"
#include "shell/Roster.h"

using tolvik::roster::Entry;
using tolvik::roster::RosterFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RosterFile read = tolvik::roster::ParseRoster(fuzz::Bytes(data, size));
    for (const Entry& entry : read.users) FUZZ_CHECK(tolvik::roster::IsUsableId(entry.id) && entry.id != tolvik::roster::kEndField);
    const std::optional<QByteArray> saved = tolvik::roster::FormatRoster(read.users, read.kept);
    FUZZ_CHECK(saved.has_value() == !tolvik::roster::FirstUnstorableName(read.users));
    // The window never replaces a file it did not understand.
    if (!saved || read.Unreadable()) return 0;

    const RosterFile back = tolvik::roster::ParseRoster(*saved);
    FUZZ_CHECK(back.users.size() == read.users.size());
    for (size_t i = 0; i < read.users.size(); ++i)
        FUZZ_CHECK(back.users[i].id == read.users[i].id && back.users[i].name == read.users[i].name);
    FUZZ_CHECK(back.kept == read.kept);
    return 0;
}
