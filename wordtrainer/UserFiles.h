#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The formats of each user's two trainer files: the category file (one line
// of category digits, one per word) and the settings file (one line of 21
// quoted numbers).
namespace tolvik::userfiles {

inline constexpr int kSettingsFieldsWritten = 21;
inline constexpr int kSettingsFieldsRead = 16;

// The number a settings field spells: the decimal number its text begins
// with (blanks ignored; 0 when there is none), rounded to the nearest whole
// number, a half going to the even neighbour. Nothing when the result lies
// outside the 16-bit range.
std::optional<int16_t> FieldNumber(const QString& field);

// Sets the categories of entries 1.. from the category file's field: a
// digit gives itself, any other character "0"; entries beyond the field
// keep theirs, characters beyond the table are ignored.
void ApplyCategoryField(const QString& field);

// The category file's line: the digit of every entry in use, in order.
QString CategoryLine();

// The settings file's line: every value quoted, separated by commas.
QString SettingsLine(const std::vector<int>& values);

}  // namespace tolvik::userfiles
