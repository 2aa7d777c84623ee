#include "platform/voice/SpeechText.h"

#include "platform/voice/NumberReading.h"
#include "platform/voice/SymbolReading.h"

#include <array>
#include <utility>

namespace platform::voice {
namespace {

bool IsKanji(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
           u == 0x3005;  // 々
}

bool IsKana(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'ぁ' && u <= u'ゖ') || (u >= u'ァ' && u <= u'ヺ') || u == u'ー';
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Full-width letters are the Japanese way of writing a letter inside a word
// (Ｔシャツ, ＣＤ): they are read by their Japanese names.
QString LetterName(char16_t letter) {
    static const std::array<QString, 26> kNames{
        u"エー"_qs, u"ビー"_qs, u"シー"_qs, u"ディー"_qs, u"イー"_qs, u"エフ"_qs, u"ジー"_qs,
        u"エイチ"_qs, u"アイ"_qs, u"ジェー"_qs, u"ケー"_qs, u"エル"_qs, u"エム"_qs, u"エヌ"_qs,
        u"オー"_qs, u"ピー"_qs, u"キュー"_qs, u"アール"_qs, u"エス"_qs, u"ティー"_qs, u"ユー"_qs,
        u"ブイ"_qs, u"ダブリュー"_qs, u"エックス"_qs, u"ワイ"_qs, u"ゼット"_qs};
    if (letter >= u'Ａ' && letter <= u'Ｚ') return kNames[letter - u'Ａ'];
    return kNames[letter - u'ａ'];
}

// Full-width digits become ASCII ones, with "．" between digits as the
// number's decimal point ("，" separates the items of our glosses, even
// between numbers, unless it groups the digits of an amount: FindNumbers);
// full-width letters become their names; "°C" is the one sign "℃", which
// leaves no letter C to the English voice.
QString FoldFullWidth(QString text) {
    text.replace(u"°C"_qs, u"℃"_qs);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９') out += QChar(char16_t(u - 0xFEE0));
        else if ((u >= u'Ａ' && u <= u'Ｚ') || (u >= u'ａ' && u <= u'ｚ')) out += LetterName(u);
        else out += c;
    }
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (!IsAsciiDigit(out[i - 1]) || !IsAsciiDigit(out[i + 1])) continue;
        if (out[i] == u'．') out[i] = u'.';
    }
    return out;
}

// 箸（はし）, 市場（いちば）: a kanji word standing alone, followed by its reading
// in parentheses, is read once, by that reading. A single kana in
// parentheses is a particle left optional (急行（の）), not a reading.
QString ReadingsInParentheses(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsKanji(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsKanji(text[end])) ++end;
        const bool standsAlone = i == 0 || !(IsKana(text[i - 1]) || IsKanji(text[i - 1]));
        qsizetype close = end + 1;
        while (close < text.size() && IsKana(text[close])) ++close;
        const bool reading = standsAlone && end < text.size() && text[end] == u'（' && close < text.size() &&
                             text[close] == u'）' && close - end - 1 >= 2;
        if (reading) {
            out += text.mid(end + 1, close - end - 1);
            i = close + 1;
        } else {
            out += text.mid(i, end - i);
            i = end;
        }
    }
    return out;
}

// The glosses mark a usage of one country with its one-kanji name in
// parentheses, （米） American, （英） British: a label read by the name's
// Sino-Japanese sound, which the analyser cannot tell from the word (米 rice).
QString RegionLabelsRead(QString text) {
    static const std::array<std::pair<QString, QString>, 2> kLabels{{
        {u"（米）"_qs, u"（べい）"_qs},
        {u"（英）"_qs, u"（えい）"_qs},
    }};
    for (const auto& [label, reading] : kLabels) text.replace(label, reading);
    return text;
}

// Where ASCII English starts at `at`: words of letters (with apostrophes and
// hyphens), blanks between them, and a closing "?" or "!"; 0 when none.
qsizetype EnglishLength(const QString& text, qsizetype at) {
    qsizetype end = at, i = at;
    while (i < text.size() && IsAsciiLetter(text[i])) {
        while (i < text.size() && (IsAsciiLetter(text[i]) || text[i] == u'\'' || text[i] == u'-')) ++i;
        end = i;
        if (i < text.size() && (text[i] == u'?' || text[i] == u'!')) return i + 1 - at;
        while (i < text.size() && text[i] == u' ') ++i;
    }
    return end - at;
}

void Append(std::vector<SpeechPart>& parts, Language language, const QString& text) {
    if (text.trimmed().isEmpty()) return;
    if (!parts.empty() && parts.back().language == language) parts.back().text += text;
    else parts.push_back({language, text});
}

}  // namespace

QString PlainText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) c = u' ';
    return out;
}

std::vector<SpeechPart> JapaneseSpeech(const QString& text, Kana kana, Corrections corrections) {
    const QString prepared = ReadingsInParentheses(RegionLabelsRead(FoldFullWidth(text)));
    std::vector<SpeechPart> parts;
    QString japanese;
    const auto flushJapanese = [&] {
        Append(parts, Language::Japanese,
               SymbolsRead(KanaReading(japanese, FindNumbers(japanese), kana, corrections)));
        japanese.clear();
    };
    for (qsizetype i = 0; i < prepared.size();) {
        const qsizetype english = IsAsciiLetter(prepared[i]) ? EnglishLength(prepared, i) : 0;
        if (english == 0) {
            japanese += prepared[i++];
            continue;
        }
        flushJapanese();
        Append(parts, Language::English, prepared.mid(i, english));
        i += english;
    }
    flushJapanese();
    return parts;
}

}  // namespace platform::voice
