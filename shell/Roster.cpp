#include "shell/Roster.h"

#include "platform/Cp932.h"

namespace tolvik::roster {
std::vector<Entry> ParseRoster(const QStringList& lines) {
    std::vector<Entry> entries;
    platform::FieldReader fields(lines);
    while (true) {
        const std::optional<QString> id = fields.Next();
        if (!id || *id == kEndField) break;
        const std::optional<QString> name = fields.Next();
        if (!name) break;
        // An ID that did not decode cannot be written back, and the next
        // save would fail for good.
        if (IsUsableId(*id) && platform::cp932::CanEncode(*id)) entries.push_back({*id, *name});
    }
    return entries;
}

namespace {

// A field is quoted, unless it holds a double quote: only a bare field can
// hold one, and such a field never begins with a blank or a quote nor holds
// a comma, so written bare it reads back the same.
QString Field(const QString& text) { return text.contains(u'"') ? text : u'"' + text + u'"'; }

}  // namespace

QStringList FormatRoster(const std::vector<Entry>& entries) {
    QStringList lines;
    for (const Entry& entry : entries) lines.append(Field(entry.id) + u',' + Field(entry.name));
    lines.append(Field(kEndField) + u',' + Field(kEndField));
    return lines;
}

std::optional<std::size_t> FirstUnstorableName(const std::vector<Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!platform::cp932::CanEncode(entries[i].name)) return i;
    return std::nullopt;
}

bool IsUsableId(const QString& id) {
    if (id.isEmpty() || id == u"." || id == u"..") return false;
    for (QChar c : id)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

int IdValue(const QString& id) {
    long long value = 0;
    for (QChar c : id) {
        if (c < u'0' || c > u'9') break;
        value = std::min(value * 10 + (c.unicode() - u'0'), 1000000000LL);
    }
    return static_cast<int>(value);
}

std::optional<QString> NextId(const std::vector<QString>& ids) {
    std::vector<bool> used(kMaxUsers + 1, false);
    for (const QString& id : ids) {
        const int value = IdValue(id);
        if (value >= 1 && value <= kMaxUsers) used[value] = true;
    }
    for (int n = 1; n <= kMaxUsers; ++n)
        if (!used[n]) return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return std::nullopt;
}

QString TrimName(const QString& name) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    qsizetype begin = 0, end = name.size();
    while (begin < end && blank(name[begin])) ++begin;
    while (end > begin && blank(name[end - 1])) --end;
    return name.mid(begin, end - begin);
}

NameProblem CheckName(const QString& trimmed) {
    if (trimmed.isEmpty()) return NameProblem::Empty;
    if (trimmed.contains(u',')) return NameProblem::Comma;
    if (trimmed.contains(u'"')) return NameProblem::Quote;
    if (!platform::cp932::CanEncode(trimmed)) return NameProblem::NotStorable;
    return NameProblem::None;
}

}  // namespace tolvik::roster
