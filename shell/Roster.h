#pragma once
#include "platform/InputFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The roster of users of the word trainer and its file.
namespace tolvik::roster {

struct Entry {
    QString id;
    QString name;
};

// A pair of the roster file that the window cannot list: its ID could not
// name a file (see IsUsableId) or did not come back as read (bytes that are
// not Shift-JIS). Kept as the bytes of its two fields, to be written back
// unchanged, so that the user it stands for is never lost and its number
// never given to another.
struct KeptEntry {
    QByteArray id;
    QByteArray name;
    bool operator==(const KeptEntry&) const = default;
};

// What a roster file holds, read up to the first pair whose ID is "DataEnd"
// or the end: the users the window lists and the pairs it keeps unlisted,
// each in file order. A lone last field is dropped.
struct RosterFile {
    std::vector<Entry> users;
    std::vector<KeptEntry> kept;
    bool anyField = false;  // a field was read before the end line

    // A file with something in it that yields no user at all (saved as
    // UTF-16, say) is not understood, and must not be replaced.
    bool Unreadable() const { return users.empty() && anyField; }
};

inline constexpr int kMaxUsers = 999;

// The first-start roster file: one user, written unquoted.
inline const QStringList kFirstStartLines = {QStringLiteral("001, わたし"), QStringLiteral("DataEnd, DataEnd")};
inline const QString kFirstUserId = QStringLiteral("001");
inline const QString kFirstUserName = QStringLiteral("わたし");
inline const QString kEndField = QStringLiteral("DataEnd");

// Reads the bytes of a roster file (Shift-JIS; lines end as TextReader's do).
RosterFile ParseRoster(const QByteArray& bytes);

// The bytes UserNameFileMake writes: each user as two quoted fields, then
// each kept pair with its fields' bytes as read, then the end line. A field
// holding a double quote (only a bare field read from the file can) is
// written bare, so that every roster read back is the same. Nothing when a
// user's name cannot be written (see FirstUnstorableName).
std::optional<QByteArray> FormatRoster(const std::vector<Entry>& users, const std::vector<KeptEntry>& kept = {});

// The index of the first entry whose name cannot be written in Shift-JIS
// (it held bytes that did not decode), if any; the roster cannot be saved
// until that user is renamed.
std::optional<std::size_t> FirstUnstorableName(const std::vector<Entry>& entries);

// An ID is used in the names of files that are deleted and rewritten; it
// must be a plain file-name part.
bool IsUsableId(const QString& id);

// An ID's numeric value: its leading decimal digits, 0 when it has none.
int IdValue(const QString& id);

// The number a kept pair's ID stands for: that of its first run of digits,
// wherever it begins (a byte-order mark or a stray byte in front of an ID
// must not free its number); 0 when it has none.
int KeptIdValue(const KeptEntry& entry);

// The lowest ID from 001 to 999 whose number no listed ID (IdValue) and no
// kept pair's ID (KeptIdValue) has, and that `taken` (when given) does not
// claim, or nothing when all are in use.
std::optional<QString> NextId(const std::vector<QString>& ids, const std::vector<KeptEntry>& kept = {},
                              const std::function<bool(const QString& id)>& taken = {});

// A name as it is stored: blanks (also ideographic ones) removed at both ends.
QString TrimName(const QString& name);

// Why a trimmed name cannot be stored, in the order the checks are made.
// A name that would not come back exactly from the file cannot be stored;
// a control character (a pasted line break, say) would break the file's
// lines or fields.
enum class NameProblem { None, Empty, Comma, Quote, ControlCharacter, NotStorable };
NameProblem CheckName(const QString& trimmed);

}  // namespace tolvik::roster
