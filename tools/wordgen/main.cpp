// wordgen WORDS.tsv OUT.cpp: writes the word data batches from the readable
// table (level, word, gloss per line) as C++ constants, each word in its
// stored form. Fails on a line it cannot take, writing nothing.

#include "wordtrainer/StoredWordForm.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int kWordBatch1 = 1911;
constexpr int kMeaningBatch1 = 2108;

struct Entry {
    int level;
    QString word, gloss;
};

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "wordgen: %s\n", qPrintable(message));
    std::exit(1);
}

QString Encode(const QString& word) {
    QString stored = word;
    for (const auto& step : tolvik::kStoredWordSubstitutions) {
        if (word.contains(QChar(step.from))) Fail("word holds a character of the stored form: " + word);
        stored.replace(QChar(step.to), QChar(step.from));
    }
    return stored;
}

QString Decode(QString stored) {
    for (const auto& step : tolvik::kStoredWordSubstitutions) stored.replace(QChar(step.from), QChar(step.to));
    return stored;
}

// A C++ UTF-16 literal for `text`.
QString Literal(const QString& text) {
    QString out = QStringLiteral("u\"");
    for (QChar c : text) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    return out + u'"';
}

std::vector<Entry> ReadTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
    std::vector<Entry> entries;
    int lineNumber = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++lineNumber;
        if (raw.isEmpty()) continue;
        const QStringList fields = QString::fromUtf8(raw).split(u'\t');
        bool ok = false;
        const int level = fields.value(0).toInt(&ok);
        if (fields.size() != 3 || !ok) Fail(QStringLiteral("line %1 is not level, word, gloss").arg(lineNumber));
        entries.push_back({level, fields[1], fields[2]});
    }
    return entries;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wordgen WORDS.tsv OUT.cpp\n");
        return 2;
    }
    const std::vector<Entry> entries = ReadTable(QString::fromLocal8Bit(argv[1]));
    const int total = static_cast<int>(entries.size());

    QString out;
    out += "// Written by wordgen from data/words.tsv; do not edit.\n"
           "#include \"wordtrainer/WordDataBatches.h\"\n\n"
           "namespace tolvik::data {\n";
    const auto words = [&](const char* name, int begin, int end) {
        out += QStringLiteral("\nconst StoredWord %1[] = {\n").arg(name);
        for (int i = begin; i < end; ++i) {
            const QString stored = Encode(entries[i].word);
            if (Decode(stored) != entries[i].word) Fail("stored form does not map back: " + entries[i].word);
            out += QStringLiteral("    {%1, %2},\n").arg(entries[i].level).arg(Literal(stored));
        }
        if (begin == end) out += "    {0, nullptr},\n";
        out += QStringLiteral("};\nconst int %1Count = %2;\n").arg(name).arg(end - begin);
    };
    const auto glosses = [&](const char* name, int begin, int end) {
        out += QStringLiteral("\nconst char16_t* const %1[] = {\n").arg(name);
        for (int i = begin; i < end; ++i) out += "    " + Literal(entries[i].gloss) + ",\n";
        if (begin == end) out += "    nullptr,\n";
        out += QStringLiteral("};\nconst int %1Count = %2;\n").arg(name).arg(end - begin);
    };
    const int wordSplit = std::min(kWordBatch1, total);
    const int meaningSplit = std::min(kMeaningBatch1, total);
    words("kWordBatch1", 0, wordSplit);
    words("kWordBatch2", wordSplit, total);
    glosses("kMeaningBatch1", 0, meaningSplit);
    glosses("kMeaningBatch2", meaningSplit, total);
    out += "\n}  // namespace tolvik::data\n";

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit())
        Fail(QStringLiteral("cannot write ") + argv[2]);
    return 0;
}
