#pragma once
#include <QString>
#include <vector>

// How the Japanese voice reads numbers: the engine reads ASCII digits one by
// one and knows no counters, so each number is written out in kana together
// with the counter after it, with the counter's sound changes (１つ ひとつ,
// ３分 さんぷん, ６個 ろっこ, ３本 さんぼん, ４月 しがつ, ４分の１ よんぶんのいち).
namespace platform::voice {

// A number in a text, with the counter after it, and how it is read.
struct NumberSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString reading;
};

// Every number in `text` (ASCII digits, with "," between groups of three, or
// "，" in an amount, and "." before decimals), with the counter after it, a
// minus sign before it (-, －, −, or the long-vowel mark an input method
// gives for the minus key) read まいなす, and a sign that joins it to the
// next number: a range (〜, ～, -) read から, ＋, ×, ÷ and ＝.
// Linear in the length.
std::vector<NumberSpan> FindNumbers(const QString& text);

// `text` with each of `numbers` (found in it) replaced by its reading.
QString WithNumbersRead(const QString& text, const std::vector<NumberSpan>& numbers);

}  // namespace platform::voice
