#pragma once
#include <array>

namespace tolvik::data {

struct KanjiSetText {
    const char16_t* name;   // as the set list shows it
    const char16_t* kanji;  // the set in order, one kanji per character
};

extern const std::array<KanjiSetText, 13> kKanjiSetTexts;

}  // namespace tolvik::data
