#include "platform/InputFields.h"

namespace platform {

namespace {

bool IsBlank(const QString& line) {
    for (QChar c : line)
        if (c != u' ') return false;
    return true;
}

}  // namespace

std::optional<QString> FieldReader::Next() {
    while (line_ < lines_.size() && pos_ == 0 && IsBlank(lines_[line_])) ++line_;
    if (line_ >= lines_.size()) return std::nullopt;

    const QString& line = lines_[line_];
    qsizetype pos = pos_;
    while (pos < line.size() && line[pos] == u' ') ++pos;

    QString field;
    qsizetype end;  // where the field's text ends
    if (pos < line.size() && line[pos] == u'"') {
        const qsizetype close = line.indexOf(u'"', pos + 1);
        end = close < 0 ? line.size() : close;
        field = line.mid(pos + 1, end - pos - 1);
    } else {
        const qsizetype comma = line.indexOf(u',', pos);
        end = comma < 0 ? line.size() : comma;
        field = line.mid(pos, end - pos);
    }
    // Whatever follows up to the next comma belongs to this field and is
    // dropped; the next field starts after the comma or on the next line.
    const qsizetype comma = line.indexOf(u',', end);
    if (comma < 0) {
        ++line_;
        pos_ = 0;
    } else {
        pos_ = comma + 1;
    }
    return field;
}

}  // namespace platform
