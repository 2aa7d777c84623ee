#include "platform/voice/SymbolReading.h"

#include <QHash>
#include <string_view>

namespace platform::voice {
namespace {

const QString kPause = u"，"_qs;

void Map(QHash<char32_t, QString>& map, std::u32string_view symbols, const QString& replacement) {
    for (const char32_t c : symbols) map[c] = replacement;
}

// The symbols with a reading or a pause of their own.
const QHash<char32_t, QString>& Replacements() {
    static const QHash<char32_t, QString> replacements = [] {
        QHash<char32_t, QString> map;
        Map(map, U"・･/／\\＼|｜→←↑↓⇒⇔↔―—–‐-－−…‥", kPause);
        Map(map, U"〜～~", u"なになに"_qs);
        Map(map, U"+＋", u"ぷらす"_qs);
        Map(map, U"=＝", u"いこーる"_qs);
        Map(map, U"%％", u"ぱーせんと"_qs);
        Map(map, U"℃°℉", u"ど"_qs);
        Map(map, U"&＆", u"あんど"_qs);
        Map(map, U"ヵヶゕ", u"か"_qs);
        map[U'±'] = u"ぷらすまいなす"_qs;
        map[U'〇'] = u"ぜろ"_qs;
        map[U'〆'] = u"しめ"_qs;
        map[U'.'] = u"。"_qs;
        return map;
    }();
    return replacements;
}

// What the engine passes over or reads as a pause, though it is no letter.
bool IsQuietPunctuation(char32_t c) {
    static const QString kQuiet = u"，、。．､｡,!?！？:;：；()（）[]［］{}｛｝<>〈〉《》〔〕【】「」『』｢｣\"'＂＇‘’“”"_qs;
    return c < 0x10000 && kQuiet.contains(QChar(char16_t(c)));
}

bool IsSymbol(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return !IsQuietPunctuation(c);
    default:
        return false;
    }
}

bool IsLongVowelMark(char32_t c) { return c == U'ー' || c == U'ｰ'; }

// A kana the engine can lengthen with a long-vowel mark: one with a vowel
// (not ん, nor the small っ).
bool EndsInAVowel(char32_t c) {
    const bool kana = (c >= U'ぁ' && c <= U'ゖ') || (c >= U'ァ' && c <= U'ヺ') || (c >= U'ｦ' && c <= U'ｯ') ||
                      (c >= U'ｱ' && c <= U'ﾜ');
    return kana && c != U'ん' && c != U'ン' && c != U'ﾝ' && c != U'っ' && c != U'ッ' && c != U'ｯ';
}

// Iteration and sound marks that follow no kana: the engine names them.
bool IsStrayMark(char32_t c) {
    return c == U'ゝ' || c == U'ゞ' || c == U'ヽ' || c == U'ヾ' || c == U'゛' || c == U'゜' || c == U'々';
}

}  // namespace

QString SymbolsRead(const QString& reading) {
    QString out;
    out.reserve(reading.size());
    char32_t previous = 0;  // the last character kept, as read
    for (const char32_t c : reading.toUcs4()) {
        if (IsLongVowelMark(c)) {
            // One mark lengthens the kana before it; the engine names a
            // second one, or one after anything else.
            if (EndsInAVowel(previous)) out += QChar(char16_t(c));
            previous = c;
            continue;
        }
        previous = c;
        if (const auto found = Replacements().find(c); found != Replacements().end()) out += *found;
        else if (!IsSymbol(c) && !IsStrayMark(c)) out += QString::fromUcs4(&c, 1);
    }
    return out;
}

}  // namespace platform::voice
