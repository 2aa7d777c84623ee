#pragma once
#include <QString>

// How the Japanese voice reads numbers: the engine reads ASCII digits one by
// one and knows no counters, so each number is written out in kana together
// with the counter after it, with the counter's sound changes (１つ ひとつ,
// ３分 さんぷん, ６個 ろっこ, ４月 しがつ, ４分の１ よんぶんのいち).
namespace platform::voice {

// `text` with every number (ASCII digits, with "," between groups of three
// and "." before decimals) and the counter after it replaced by kana. Digits
// of a number too long to name are read one by one. Linear in the length.
QString ReadNumbers(const QString& text);

}  // namespace platform::voice
