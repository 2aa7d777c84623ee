#include "wordtrainer/modEnglishData.h"

#include "wordtrainer/WordDataBatches.h"

namespace tolvik {

std::array<WordRecord, kWordTableSize + 1> WordTable;
int32_t WordAddCount = 0;
int32_t MeaningAddCount = 0;
int32_t WordTotal = 0;

QString StoredWordDecode(QString word) {
    for (const CharSubstitution& step : kStoredWordSubstitutions) word.replace(QChar(step.from), QChar(step.to));
    return word;
}

namespace {

// Blanks at both ends, as the table stores words and glosses.
QString TrimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}

}  // namespace

void EnglishWordAdd(int16_t& level, QString& word) {
    const int32_t n = ++WordAddCount;
    WordRecord& entry = WordTable[n];
    entry.Level = level;
    word = StoredWordDecode(std::move(word));
    entry.Tango = TrimBlanks(word);
    entry.Kubun = QStringLiteral("3");
}

void JapaneseMeaningAdd(QString& gloss) {
    const int32_t n = ++MeaningAddCount;
    WordTable[n].Imi = TrimBlanks(gloss);
}

namespace {

void AddWords(const data::StoredWord* words, int count) {
    for (int i = 0; i < count; ++i) {
        int16_t level = words[i].level;
        QString word = QString::fromUtf16(words[i].word);
        EnglishWordAdd(level, word);
    }
}

void AddMeanings(const char16_t* const* glosses, int count) {
    for (int i = 0; i < count; ++i) {
        QString gloss = QString::fromUtf16(glosses[i]);
        JapaneseMeaningAdd(gloss);
    }
}

}  // namespace

void WordDataLoad() {
    AddWords(data::kWordBatch1, data::kWordBatch1Count);
    AddWords(data::kWordBatch2, data::kWordBatch2Count);
    JapaneseMeaningLoad1();
    JapaneseMeaningLoad2();
}

void JapaneseMeaningLoad1() { AddMeanings(data::kMeaningBatch1, data::kMeaningBatch1Count); }
void JapaneseMeaningLoad2() { AddMeanings(data::kMeaningBatch2, data::kMeaningBatch2Count); }

bool WordTableFill() {
    WordTotal = 0;
    WordAddCount = 0;
    MeaningAddCount = 0;
    WordDataLoad();
    if (WordAddCount != MeaningAddCount) return false;
    WordTotal = WordAddCount;
    return true;
}

}  // namespace tolvik
