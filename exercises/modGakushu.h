#pragma once
#include <QString>
#include <array>

// The kanji sets of the kanji display window.
namespace tolvik {

inline constexpr int kKanjiSetCount = 13;

// Entries 1..13: each set's kanji in order, one per character (every one a
// single UTF-16 unit). Entry 0 is not used.
extern std::array<QString, kKanjiSetCount + 1> KanjiSets;

// Stores the 13 sets in KanjiSets, overwriting what was there.
void KanjiSetMake();

// The name under which the window lists set `number` (1..13).
QString KanjiSetName(int number);

}  // namespace tolvik
