#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Hands out the comma-separated fields of a file's lines one at a time, as
// the files of the program are read. A
// field ends at a comma or at the end of a line; a field that begins with a
// double quote runs to the next double quote and is taken without the
// quotes; blanks in front of a field are skipped; lines that hold nothing
// but blanks are skipped.
class FieldReader {
public:
    explicit FieldReader(QStringList lines) : lines_(std::move(lines)) {}
    std::optional<QString> Next();

private:
    QStringList lines_;
    qsizetype line_ = 0;
    qsizetype pos_ = 0;
};

}  // namespace platform
