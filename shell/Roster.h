#pragma once
#include "platform/InputFields.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The roster of users of the word trainer and its file.
namespace tolvik::roster {

struct Entry {
    QString id;
    QString name;
};

inline constexpr int kMaxUsers = 999;

// The first-start roster file: one user, written unquoted.
inline const QStringList kFirstStartLines = {QStringLiteral("001, わたし"), QStringLiteral("DataEnd, DataEnd")};
inline const QString kFirstUserId = QStringLiteral("001");
inline const QString kFirstUserName = QStringLiteral("わたし");
inline const QString kEndField = QStringLiteral("DataEnd");

// The users of a roster file's lines, in order: pairs of ID and name up to
// the first pair whose ID is "DataEnd" or the end. A lone last field is
// dropped, and so is a pair whose ID could not serve as part of a file name
// or could not be written back (it held bytes that are not Shift-JIS).
std::vector<Entry> ParseRoster(const QStringList& lines);

// The lines UserNameFileMake writes: each user as two quoted fields, then
// the end line. A field holding a double quote (only a bare field read from
// the file can) is written bare, so that every roster read back is the same.
QStringList FormatRoster(const std::vector<Entry>& entries);

// The index of the first entry whose name cannot be written in Shift-JIS
// (it held bytes that did not decode), if any; the roster cannot be saved
// until that user is renamed.
std::optional<std::size_t> FirstUnstorableName(const std::vector<Entry>& entries);

// An ID is used in the names of files that are deleted and rewritten; it
// must be a plain file-name part.
bool IsUsableId(const QString& id);

// An ID's numeric value: its leading decimal digits, 0 when it has none.
int IdValue(const QString& id);

// The lowest ID from 001 to 999 whose number no entry's ID has, or nothing
// when all are in use.
std::optional<QString> NextId(const std::vector<QString>& ids);

// A name as it is stored: blanks (also ideographic ones) removed at both ends.
QString TrimName(const QString& name);

// Why a trimmed name cannot be stored, in the order the checks are made.
enum class NameProblem { None, Empty, Comma, Quote, NotStorable };
NameProblem CheckName(const QString& trimmed);

}  // namespace tolvik::roster
