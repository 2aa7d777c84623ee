#pragma once
#include <cstdint>

// The supplied word data, written by the build from data/words.tsv.
namespace tolvik::data {

struct StoredWord {
    int16_t level;
    const char16_t* word;  // in its stored form
};

extern const StoredWord kWordBatch1[];
extern const int kWordBatch1Count;
extern const StoredWord kWordBatch2[];
extern const int kWordBatch2Count;
extern const char16_t* const kMeaningBatch1[];
extern const int kMeaningBatch1Count;
extern const char16_t* const kMeaningBatch2[];
extern const int kMeaningBatch2Count;

}  // namespace tolvik::data
