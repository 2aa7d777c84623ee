#pragma once
#include "platform/voice/NumberReading.h"

#include <QString>
#include <vector>

// Kanji read in context by morphological analysis (MeCab with the IPA
// dictionary, and our own readings dictionary over it where the IPA
// dictionary reads our glosses wrong).
namespace platform::voice {

// How kana come out: as a reading is written (the particles は and へ as
// written), or as spoken (the particles as わ and え, which the engine
// otherwise reads as "ha" and "he").
enum class Kana { AsWritten, AsSpoken };

// Our corrections to what the IPA dictionary reads. Each can be left out, so
// that a reviewer sees exactly which readings it changes.
struct Corrections {
    // Our readings dictionary beside the program, when it is there and loads.
    bool readingsDictionary = true;
    // The analyser sees the list comma "、" for our glosses' "，".
    bool listCommas = true;
};

// `japanese` with every word that holds a kanji replaced by its reading in
// hiragana, and each of `numbers` (in order, apart, within the text) by its
// own reading; kana and everything else stay as written, but for the
// particles when `kana` is AsSpoken. Raises RuntimeError when the text needs
// the analyser and it or its dictionary is not installed.
QString KanaReading(const QString& japanese, const std::vector<NumberSpan>& numbers, Kana kana,
                    Corrections corrections = {});

// The file name of our readings dictionary, compiled at build time and
// installed beside the program; without it, or when it will not load (cut
// short, or compiled against another IPA dictionary), the IPA dictionary
// reads alone.
inline constexpr const char* kReadingsDictionaryFile = "tolvik-readings.dic";

}  // namespace platform::voice
