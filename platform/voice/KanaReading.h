#pragma once
#include "platform/voice/NumberReading.h"

#include <QString>
#include <vector>

// Kanji read in context by morphological analysis (MeCab with the IPA
// dictionary, and our own readings dictionary over it where the IPA
// dictionary reads our glosses wrong).
namespace platform::voice {

// `japanese` with every word that holds a kanji replaced by its reading in
// hiragana, and each of `numbers` (in order, apart, within the text) by its
// own reading; kana and everything else stay as written. Raises
// RuntimeError when the text holds a kanji and the analyser or its
// dictionary is not installed.
QString KanaReading(const QString& japanese, const std::vector<NumberSpan>& numbers = {});

// The file name of our readings dictionary, compiled at build time and
// installed beside the program; without it the IPA dictionary reads alone.
inline constexpr const char* kReadingsDictionaryFile = "tolvik-readings.dic";

}  // namespace platform::voice
