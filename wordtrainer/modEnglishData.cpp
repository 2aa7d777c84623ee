/*
 * Keeps the word table and the list filters in globals shared with the window, fills the table
 * from the supplied batches and builds the list's rows. WordTableFill resets both counters before
 * WordDataLoad runs. Without a test loader, every word is added before any gloss, and the two
 * counters pair the nth word with the nth gloss. The fill succeeds only when the counts agree.
 * WordGridDataMake then reads LevelEnabled, DispFilter and FindMode to append one row per passing
 * entry.
 */
#include "wordtrainer/modEnglishData.h"

#include "platform/Text.h"
#include "platform/forms/Grid.h"
#include "wordtrainer/WordDataBatches.h"

namespace tolvik {

std::array<WordRecord, kWordTableSize + 1> WordTable;
int32_t WordAddCount = 0;
int32_t MeaningAddCount = 0;
int32_t WordTotal = 0;

std::array<int16_t, kMaxLevelCode + 1> LevelEnabled{};
int16_t DispFilter = 0;
QString FindWord;
QString FindMeaning;
int16_t FindMode = 0;

// Each substitution runs over the whole text in table order, so a later step also acts on
// characters an earlier step produced.
QString StoredWordDecode(QString word) {
    for (const CharSubstitution& step : kStoredWordSubstitutions) word.replace(QChar(step.from), QChar(step.to));
    return word;
}

void EnglishWordAdd(int16_t& level, QString& word) {
    // Pre-incrementing keeps index 0 unused: the first word lands in entry 1.
    const int32_t n = ++WordAddCount;
    WordRecord& entry = WordTable[n];
    entry.Level = level;
    word = StoredWordDecode(std::move(word));
    entry.Tango = platform::TrimBlanks(word);
    entry.Kubun = QStringLiteral("3");
}

void JapaneseMeaningAdd(QString& gloss) {
    const int32_t n = ++MeaningAddCount;
    WordTable[n].Imi = platform::TrimBlanks(gloss);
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

namespace {
std::function<void()>& LoaderForTest() {
    static std::function<void()> loader;
    return loader;
}
}  // namespace

void SetWordDataLoaderForTest(std::function<void()> loader) { LoaderForTest() = std::move(loader); }

void WordDataLoad() {
    // A set test loader replaces all the supplied data, glosses included, so only what it adds
    // counts.
    if (LoaderForTest()) {
        LoaderForTest()();
        return;
    }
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

QString KubunMark(const QString& kubun) {
    static const QString marks[] = {QStringLiteral("●"), QStringLiteral("◎"), QStringLiteral("☆"), QStringLiteral(" "),
                                    QStringLiteral("△")};
    // Anything but a single digit 0 to 4 gets an empty mark; "3", for example, indexes marks[3], a
    // blank.
    if (kubun.size() != 1 || kubun[0] < u'0' || kubun[0] > u'4') return {};
    return marks[kubun[0].unicode() - u'0'];
}

bool PassesDispFilter(int16_t filter, const QString& kubun) {
    // toInt yields 0 for a non-numeric category, so such an entry is treated as category 0 by
    // every filter.
    const int value = kubun.toInt();
    switch (filter) {
    case 1: return value <= 1;
    case 2: return value == 0;
    case 3: return value == 1;
    case 4: return value == 2;
    case 5: return value == 3;
    case 6: return value == 4;
    case 7: return value != 4;
    default: return true;
    }
}

void WordGridDataMake(platform::forms::Grid& grid) {
    const int32_t total = WordTotal;
    for (int32_t i = 1; i <= total; ++i) {
        const WordRecord& entry = WordTable[i];
        if (entry.Level < 0 || entry.Level > kMaxLevelCode || LevelEnabled[entry.Level] != 1) continue;
        if (!PassesDispFilter(DispFilter, entry.Kubun)) continue;
        // An empty search text is found in every text that is not empty.
        if (FindMode == 1 && !(entry.Tango.contains(FindWord) && !entry.Tango.isEmpty())) continue;
        if (FindMode == 2 && !(entry.Imi.contains(FindMeaning) && !entry.Imi.isEmpty())) continue;
        // The number shown is the row count before the add: with one row already in the grid, the
        // first entry added is numbered 1. The last column keeps the table index, which leads a
        // row back to its entry.
        const int row = grid.Rows();
        grid.AddItem({QString::number(row), KubunMark(entry.Kubun), entry.Tango, entry.TangoExtra, entry.Imi,
                      entry.ImiExtra, QString::number(i)});
    }
    // A search therefore narrows only the fill right after it. The next fill lists without it
    // unless FindMode is set again.
    FindMode = 0;
}

}  // namespace tolvik
