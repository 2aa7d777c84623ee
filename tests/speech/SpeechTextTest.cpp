// What the engine is given to read: plain text, and kana for the Japanese
// voice (through the installed kakasi).

#include "platform/voice/SpeechText.h"

#include <gtest/gtest.h>

using platform::voice::JapaneseReading;
using platform::voice::PlainText;

namespace {

TEST(SpeechText, ControlCharactersBecomeBlanks) {
    EXPECT_EQ(PlainText(QString("a\tb\nc") + QChar(1) + "d" + QChar(0x7F) + QChar(0x9B) + "e"), "a b c d  e");
    EXPECT_EQ(PlainText("<b>[[h@l'oU]]</b> ～"), "<b>[[h@l'oU]]</b> ～");
}

TEST(SpeechText, JapaneseIsReadAsKana) {
    struct Case {
        QString text;
        QString reading;
    };
    const Case cases[] = {
        {"能力，才能", "のうりょく，さいのう"},
        {"～を捨てる，見捨てる", "～をすてる，みすてる"},
        {"日曜日", "にちようび"},
        {"人々", "ひとびと"},
        // Kana, punctuation and Latin text stay as they are.
        {"かな，カタカナ（ｶﾀｶﾅ）「ー」", "かな，カタカナ（ｶﾀｶﾅ）「ー」"},
        {"hello 世界", "hello せかい"},
        // Full-width digits and letters become ASCII; commas and points only
        // between digits.
        {"１０億", "10おく"},
        {"１，０００円", "1,000えん"},
        {"２．５倍", "2.5ばい"},
        {"ＣＤ，ｄｖｄ．", "CD，dvd．"},
        {"１，", "1，"},
        // A kanji with a small っ after it is not lost.
        {"行った", "いった"},
        {"～を持っている", "～をもっている"},
        {"取っ手", "とって"},
        {"間違った，知って", "まちがった，しって"},
        {"～を使って，～を持って", "～をつかって，～をもって"},
        {"一緒に持って", "いっしょにもって"},
        // ... and where kakasi reads it well, it is left to do so.
        {"引っ張る", "ひっぱる"},
        {"真っ赤", "まっか"},
        // A character outside kakasi's set stays, the rest is read.
        {"髙橋", "髙はし"},
        {"𠮷野", "𠮷の"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(JapaneseReading(c.text), c.reading) << c.text.toStdString();
}

}  // namespace
