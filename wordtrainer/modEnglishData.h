#pragma once
#include "wordtrainer/StoredWordForm.h"

#include <QString>
#include <array>
#include <functional>
#include <cstdint>

// The trainer's built-in word table.
namespace tolvik {

// One entry of the word table.
struct WordRecord {
    int16_t Level = 0;       // level code, 0..60
    QString Reserved1, Reserved2, Reserved3;  // never read or written
    QString Tango;           // the English word
    QString TangoExtra;      // stays empty
    QString Imi;             // the Japanese gloss
    QString ImiExtra;        // stays empty
    QString Kubun;           // category digit: "0".."4"
};

inline constexpr int kWordTableSize = 5000;

// Entries 1..5000; index 0 is never used. An entry's index is its identity.
extern std::array<WordRecord, kWordTableSize + 1> WordTable;

extern int32_t WordAddCount;     // entries given a word so far
extern int32_t MeaningAddCount;  // entries given a gloss so far
extern int32_t WordTotal;        // entries in use

// Appends the next entry with `level` and a word in its stored form; maps
// `word` back to its text in place and stores it trimmed, category "3".
void EnglishWordAdd(int16_t& level, QString& word);

// Gives the next entry its gloss, trimmed.
void JapaneseMeaningAdd(QString& gloss);

// Adds every supplied entry: the words with their levels, then the glosses.
void WordDataLoad();
void JapaneseMeaningLoad1();
void JapaneseMeaningLoad2();

// For tests: while set, WordDataLoad runs `loader` instead of adding the
// supplied entries.
void SetWordDataLoaderForTest(std::function<void()> loader);

// Fills the table afresh: resets the counters, loads the supplied data and
// sets WordTotal when the word and gloss counts agree. Returns whether they
// did; when not, WordTotal stays 0.
bool WordTableFill();

// The text of a word in its stored form.
QString StoredWordDecode(QString word);

// ---- The word list's filters ----

inline constexpr int kMaxLevelCode = 60;

// An entry is listed only when the flag of its level code is 1.
extern std::array<int16_t, kMaxLevelCode + 1> LevelEnabled;
// Which categories are listed: 0 all, 1 ● and ◎, 2 ●, 3 ◎, 4 ☆, 5 none,
// 6 △, 7 all but △.
extern int16_t DispFilter;
extern QString FindWord;     // the word filter's text
extern QString FindMeaning;  // the gloss filter's text, digits full-width
// The search filter the next fill applies: 0 none, 1 word, 2 gloss.
extern int16_t FindMode;

// The mark the list shows for a category digit; empty for a digit that
// carries no category.
QString KubunMark(const QString& kubun);

// Whether an entry passes the display filter.
bool PassesDispFilter(int16_t filter, const QString& kubun);

}  // namespace tolvik

namespace platform::forms {
class Grid;
}

namespace tolvik {

// Appends a row for every entry that passes the filters, in table order,
// then clears FindMode.
void WordGridDataMake(platform::forms::Grid& grid);

}  // namespace tolvik
