#pragma once
#include "platform/voice/KanaReading.h"

#include <QString>
#include <vector>

// How text is prepared before the speech engine sees it.
namespace platform::voice {

// The engine takes control characters as embedded commands; as plain text
// they are nothing but separators, so each becomes a blank.
QString PlainText(const QString& text);

enum class Language { English, Japanese };

// One stretch of an utterance and the voice that reads it.
struct SpeechPart {
    Language language;
    QString text;
    bool operator==(const SpeechPart&) const = default;
};

// What the voices read for a Japanese gloss, in order. The engine reads kana
// only (every kanji comes out as a "Chinese letter") and spells Latin
// letters one by one, so:
// - words with kanji become their reading in context, in hiragana;
// - numbers with their counters are written out in kana (１７歳 じゅうななさい,
//   ３〜５本 さんからごほん, -５℃ まいなすごど, １０％ じゅっぱーせんと);
// - a kanji word followed by its reading in parentheses, 箸（はし）, is read
//   once, from the parentheses;
// - a country's label, （米） American, is read as a label (べい);
// - full-width letters, part of Japanese words (Ｔシャツ), become their
//   Japanese names;
// - ASCII English (usage notes such as "on behalf of") is a part of its own
//   for the English voice.
// - with Kana::AsSpoken, the particles は and へ become わ and え;
// - symbols become a pause, their reading or nothing (SymbolsRead), so that
//   the Japanese voice names none of them.
// Kana and the punctuation the voice reads as a pause stay as written. Raises RuntimeError when the text
// needs the analyser and it is not installed. Linear in the length.
// `corrections` leaves out ours to the analyser's readings, for review.
std::vector<SpeechPart> JapaneseSpeech(const QString& text, Kana kana = Kana::AsSpoken,
                                       Corrections corrections = {});

}  // namespace platform::voice
