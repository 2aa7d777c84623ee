#pragma once
#include <QString>

// How text is prepared before the speech engine sees it.
namespace platform::voice {

// The engine takes control characters as embedded commands; as plain text
// they are nothing but separators, so each becomes a blank.
QString PlainText(const QString& text);

// What the Japanese voice reads for `text`: kanji become hiragana (the
// engine reads kana only and names every kanji as a "Chinese letter"), and
// full-width digits and Latin letters become their ASCII forms, which it
// reads as numbers and letters, with "，" and "．" between digits as the
// number's own comma and point. Everything else is kept. Raises
// RuntimeError when the text holds a kanji and the kanji reader (kakasi and
// its dictionaries) is not installed.
QString JapaneseReading(const QString& text);

}  // namespace platform::voice
