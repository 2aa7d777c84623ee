#include "shell/Roster.h"

#include "platform/files/Cp932.h"
#include "platform/files/TextFile.h"

namespace tolvik::roster {
namespace {

// A field is quoted, unless it holds a double quote: only a bare field can
// hold one, and such a field never begins with a blank or a quote nor holds
// a comma, so written bare it reads back the same.
QString Field(const QString& text) { return text.contains(u'"') ? text : u'"' + text + u'"'; }
QByteArray Field(const QByteArray& bytes) { return bytes.contains('"') ? bytes : '"' + bytes + '"'; }

// The file's fields as bytes. The grammar's signs (comma, double quote,
// blank, line ends) are ASCII bytes, which no Shift-JIS character uses as
// one of its bytes, so the fields are cut from the bytes exactly where they
// are cut from the decoded text, and each keeps its bytes as read.
class ByteFields {
public:
    explicit ByteFields(const QByteArray& bytes) : fields_(platform::SplitLines(QString::fromLatin1(bytes))) {}
    std::optional<QByteArray> Next() {
        const std::optional<QString> field = fields_.Next();
        if (!field) return std::nullopt;
        return field->toLatin1();
    }

private:
    platform::FieldReader fields_;
};

}  // namespace

RosterFile ParseRoster(const QByteArray& bytes) {
    RosterFile roster;
    ByteFields fields(bytes);
    while (true) {
        const std::optional<QByteArray> id = fields.Next();
        if (!id || platform::cp932::Decode(*id) == kEndField) break;
        roster.anyField = true;
        const std::optional<QByteArray> name = fields.Next();
        if (!name) break;
        const QString idText = platform::cp932::Decode(*id);
        // An ID that did not decode cannot be written back from its text.
        if (IsUsableId(idText) && platform::cp932::RoundTrips(idText))
            roster.users.push_back({idText, platform::cp932::Decode(*name)});
        else
            roster.kept.push_back({*id, *name});
    }
    return roster;
}

std::optional<QByteArray> FormatRoster(const std::vector<Entry>& users, const std::vector<KeptEntry>& kept) {
    if (FirstUnstorableName(users)) return std::nullopt;
    QString userLines;
    for (const Entry& entry : users) userLines += Field(entry.id) + u',' + Field(entry.name) + QStringLiteral("\r\n");
    QByteArray bytes = *platform::cp932::Encode(userLines);
    for (const KeptEntry& entry : kept) bytes += Field(entry.id) + ',' + Field(entry.name) + "\r\n";
    bytes += *platform::cp932::Encode(Field(kEndField) + u',' + Field(kEndField) + QStringLiteral("\r\n"));
    return bytes;
}

std::optional<std::size_t> FirstUnstorableName(const std::vector<Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!platform::cp932::RoundTrips(entries[i].name)) return i;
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

int KeptIdValue(const KeptEntry& entry) {
    const QString id = platform::cp932::Decode(entry.id);
    qsizetype digits = 0;
    while (digits < id.size() && (id[digits] < u'0' || id[digits] > u'9')) ++digits;
    return IdValue(id.mid(digits));
}

std::optional<QString> NextId(const std::vector<QString>& ids, const std::vector<KeptEntry>& kept,
                              const std::function<bool(const QString& id)>& taken) {
    std::vector<bool> used(kMaxUsers + 1, false);
    const auto use = [&used](int value) {
        if (value >= 1 && value <= kMaxUsers) used[value] = true;
    };
    for (const QString& id : ids) use(IdValue(id));
    for (const KeptEntry& entry : kept) use(KeptIdValue(entry));
    for (int n = 1; n <= kMaxUsers; ++n) {
        if (used[n]) continue;
        const QString id = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!taken || !taken(id)) return id;
    }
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
    for (QChar c : trimmed)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return NameProblem::ControlCharacter;
    if (!platform::cp932::RoundTrips(trimmed)) return NameProblem::NotStorable;
    return NameProblem::None;
}

}  // namespace tolvik::roster
