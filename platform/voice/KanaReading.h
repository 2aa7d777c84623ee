#pragma once
#include <QString>

// Kanji read in context by morphological analysis (MeCab with the IPA
// dictionary, and our own readings dictionary over it where the IPA
// dictionary reads our glosses wrong).
namespace platform::voice {

// `japanese` with every word that holds a kanji replaced by its reading in
// hiragana; kana, digits and everything else stay as written. Raises
// RuntimeError when the text holds a kanji and the analyser or its
// dictionary is not installed.
QString KanaReading(const QString& japanese);

// The file name of our readings dictionary, compiled at build time and
// installed beside the program; without it the IPA dictionary reads alone.
inline constexpr const char* kReadingsDictionaryFile = "tolvik-readings.dic";

}  // namespace platform::voice
