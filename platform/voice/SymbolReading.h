#pragma once
#include <QString>

// How the Japanese voice takes the symbols in a text. The engine names a
// symbol it does not know in English ("Japanese letter" for "・", "slash"
// for "/") and then reads the rest of the clause one syllable at a time, so
// every symbol reaches it as a pause, as its reading, or not at all.
namespace platform::voice {

// `reading` (kana, with numbers already read) with each symbol replaced:
// separators such as "・", "／", "→" and "…" by the pause "，"; ＋, ＝, ％, ℃
// and ° by their readings; the wave dash by なになに, the "something" of our
// glosses, as the trainer reads "～"; a long-vowel mark that lengthens no
// kana, and every other symbol (※, ♪, ★ ...), by nothing. Kana, kanji,
// letters, digits, blanks and the punctuation the engine reads as a pause or
// passes over (，、。（）「」 ...) stay. Linear in the length.
QString SymbolsRead(const QString& reading);

}  // namespace platform::voice
