// Checks the readable word table against the rules every entry must keep,
// and the compiled-in table against the readable one.

#include "platform/files/Cp932.h"
#include "wordtrainer/modEnglishData.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace tolvik;

namespace {

struct Row {
    int line;
    int level;
    QString word, gloss;
};

// Reads each line as level, word and gloss split at tabs. A missing field becomes empty and a
// non-numeric level becomes 0, so a bad line still yields a row after its failed expectation.
std::vector<Row> ReadTable() {
    QFile file(TOLVIK_WORDS_TSV);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith('\n'));
    std::vector<Row> rows;
    int line = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        ++line;
        // Splitting at every '\n' leaves one empty piece after the final line end. For "a\nb\n"
        // the pieces are "a", "b" and "", and 2 + 1 = 3 marks that last piece. An empty line
        // anywhere else is still read and fails the three-field check.
        if (raw.isEmpty() && line == bytes.count('\n') + 1) break;  // after the last line end
        const QStringList fields = QString::fromUtf8(raw).split(u'\t');
        EXPECT_EQ(fields.size(), 3) << "line " << line;
        rows.push_back({line, fields.value(0).toInt(), fields.value(1), fields.value(2)});
    }
    return rows;
}

const std::vector<Row>& Table() {
    // The table is read once, on first use, and every test shares that copy.
    static const std::vector<Row> rows = ReadTable();
    return rows;
}

std::string Where(const Row& row) { return "line " + std::to_string(row.line) + ": " + row.word.toStdString(); }

}  // namespace

TEST(WordData, HasTheEntriesOfEveryLevel) {
    std::map<int, int> counts;
    for (const Row& row : Table()) ++counts[row.level];
    // The counts sum to 545 + 586 + 812 + 585 + 480 + 1000 + 1 + 1 = 4010, which agrees with the
    // size check below.
    const std::map<int, int> expected{{21, 545}, {22, 586}, {23, 812}, {31, 585},
                                      {32, 480}, {33, 1000}, {41, 1}, {43, 1}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(Table().size(), 4010u);
}

TEST(WordData, LevelsAreInterleavedNotGrouped) {
    int changes = 0;
    // Counts each adjacent pair of rows whose levels differ.
    for (size_t i = 1; i < Table().size(); ++i) changes += Table()[i].level != Table()[i - 1].level;
    EXPECT_GT(changes, 1000);
}

TEST(WordData, WordsAreDistinctAndPlain) {
    // Lower-case letters; a capital where English always writes one; a
    // hyphen, apostrophe or blank inside a few.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z]+([-' ][A-Za-z]+)*$"));
    QSet<QString> seen;
    int special = 0;
    for (const Row& row : Table()) {
        EXPECT_TRUE(plain.match(row.word).hasMatch()) << Where(row);
        // Duplicates are found ignoring case, so "May" after "may" fails.
        EXPECT_FALSE(seen.contains(row.word.toLower())) << Where(row);
        seen.insert(row.word.toLower());
        // Counts the words that have a capital, a hyphen, an apostrophe or a blank.
        special += row.word != row.word.toLower() || row.word.contains(QRegularExpression("[-' ]"));
    }
    EXPECT_LT(special, 40);
}

TEST(WordData, GlossesKeepTheirForm) {
    int withTilde = 0;
    for (const Row& row : Table()) {
        const QString& gloss = row.gloss;
        // Length is counted in code points, so a character stored as a surrogate pair counts as
        // one.
        const qsizetype length = gloss.toUcs4().size();
        EXPECT_TRUE(length >= 1 && length <= 26) << Where(row) << " length " << length;
        EXPECT_EQ(gloss.trimmed(), gloss) << Where(row);
        EXPECT_FALSE(gloss.startsWith(u'　') || gloss.endsWith(u'　')) << Where(row);
        EXPECT_TRUE(platform::cp932::CanEncode(gloss)) << Where(row);
        // Written forms that would not read back as written.
        for (char16_t c : {u'〜', u'−', u'‐', u'\t'}) EXPECT_FALSE(gloss.contains(QChar(c))) << Where(row);
        EXPECT_FALSE(gloss.contains(QRegularExpression("[0-9]"))) << Where(row) << " (digits are full-width)";
        // Counts the glosses holding the full-width tilde, the form kept in place of the wave dash
        // rejected above.
        withTilde += gloss.contains(u'～');
    }
    EXPECT_GE(withTilde, 40);
}

TEST(WordData, CompiledTableMatchesTheReadableOne) {
    ASSERT_TRUE(WordTableFill());
    EXPECT_EQ(WordTotal, 4010);
    EXPECT_EQ(WordAddCount, 4010);
    EXPECT_EQ(MeaningAddCount, 4010);
    for (size_t i = 0; i < Table().size(); ++i) {
        // The compiled table starts at index 1, so the readable row i sits at entry i + 1.
        const WordRecord& entry = WordTable[i + 1];
        const Row& row = Table()[i];
        EXPECT_EQ(entry.Level, row.level) << Where(row);
        EXPECT_EQ(entry.Tango, row.word) << Where(row);
        EXPECT_EQ(entry.Imi, row.gloss) << Where(row);
        EXPECT_EQ(entry.Kubun, "3");
        EXPECT_TRUE(entry.TangoExtra.isEmpty() && entry.ImiExtra.isEmpty());
    }
    EXPECT_TRUE(WordTable[0].Tango.isEmpty());

    // A second fill starts afresh: every category is "3" again.
    WordTable[7].Kubun = "1";
    ASSERT_TRUE(WordTableFill());
    EXPECT_EQ(WordTable[7].Kubun, "3");
    EXPECT_EQ(WordTotal, 4010);
}

TEST(WordData, StoredFormStepsNeverFeedEachOther) {
    QSet<char16_t> inputs, outputs;
    for (const CharSubstitution& step : kStoredWordSubstitutions) {
        EXPECT_FALSE(outputs.contains(step.from)) << "a step's input is an earlier step's output";
        EXPECT_FALSE(inputs.contains(step.from));
        inputs.insert(step.from);
        outputs.insert(step.to);
    }
    EXPECT_EQ(inputs.size(), 22);
    EXPECT_EQ(outputs.size(), 22);
    // EnglishWordAdd hands the mapped, untrimmed text back to its caller.
    int16_t level = 21;
    QString word = QStringLiteral(" 2<3%1 ");
    const int32_t before = WordAddCount;
    // Each step maps a sign back to its letter: 2→a, <→b, 3→o, %→u, 1→t. So " 2<3%1 " comes back
    // as " about ", and the table keeps it trimmed at the next free entry.
    EnglishWordAdd(level, word);
    EXPECT_EQ(word, " about ");
    EXPECT_EQ(WordTable[before + 1].Tango, "about");
}
