/*
 * Fills the 1-based KanjiSets from the 0-based data::kKanjiSetTexts and reads set names from it,
 * both decoded from UTF-16.
 */
#include "exercises/modGakushu.h"

#include "exercises/KanjiSetData.h"

namespace tolvik {

std::array<QString, kKanjiSetCount + 1> KanjiSets;

void KanjiSetMake() {
    for (int n = 1; n <= kKanjiSetCount; ++n) KanjiSets[n] = QString::fromUtf16(data::kKanjiSetTexts[n - 1].kanji);
}

QString KanjiSetName(int number) { return QString::fromUtf16(data::kKanjiSetTexts[number - 1].name); }

}  // namespace tolvik
