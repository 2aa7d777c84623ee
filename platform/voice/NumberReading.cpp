#include "platform/voice/NumberReading.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace platform::voice {
namespace {

// The last element of a number as read aloud decides the sound changes of
// the counter after it: a digit 1 to 9, or a bare ten, hundred, thousand,
// or one of the large units.
enum Last : int { kTen = 10, kHundred = 100, kThousand = 1000, kLargeUnit = 10000 };

struct Reading {
    QString text;
    int last = 0;        // a digit 0..9, or one of Last
    qint64 value = -1;   // the whole number, -1 when it has decimals or is read digit by digit
};

const std::array<QString, 10> kDigits{u"れい"_qs, u"いち"_qs, u"に"_qs, u"さん"_qs, u"よん"_qs, u"ご"_qs, u"ろく"_qs, u"なな"_qs, u"はち"_qs, u"きゅう"_qs};
const std::array<QString, 10> kHundreds{u""_qs, u"ひゃく"_qs, u"にひゃく"_qs, u"さんびゃく"_qs, u"よんひゃく"_qs,
                                        u"ごひゃく"_qs, u"ろっぴゃく"_qs, u"ななひゃく"_qs, u"はっぴゃく"_qs, u"きゅうひゃく"_qs};
const std::array<QString, 10> kThousands{u""_qs, u"せん"_qs, u"にせん"_qs, u"さんぜん"_qs, u"よんせん"_qs,
                                         u"ごせん"_qs, u"ろくせん"_qs, u"ななせん"_qs, u"はっせん"_qs, u"きゅうせん"_qs};
const std::array<QString, 4> kLargeUnits{u""_qs, u"まん"_qs, u"おく"_qs, u"ちょう"_qs};
constexpr int kMaxDigits = 16;  // up to the 兆 range

// Reads 1..9999; `last` gets the element read last.
QString GroupReading(int group, bool beforeUnit, int& last) {
    QString out;
    const int thousands = group / 1000, hundreds = group / 100 % 10, tens = group / 10 % 10, units = group % 10;
    if (thousands) {
        out += thousands == 1 && beforeUnit ? u"いっせん"_qs : kThousands[thousands];
        last = kThousand;
    }
    if (hundreds) {
        out += kHundreds[hundreds];
        last = kHundred;
    }
    if (tens) {
        out += (tens == 1 ? QString() : kDigits[tens]) + u"じゅう"_qs;
        last = kTen;
    }
    if (units) {
        out += kDigits[units];
        last = units;
    }
    return out;
}

Reading IntegerReading(qint64 value) {
    if (value == 0) return {u"ゼロ"_qs, 0, 0};
    Reading reading{{}, 0, value};
    std::vector<int> groups;  // lowest first
    for (qint64 rest = value; rest > 0; rest /= 10000) groups.push_back(int(rest % 10000));
    for (int unit = int(groups.size()) - 1; unit >= 0; --unit) {
        const int group = groups[unit];
        if (!group) continue;
        if (unit > 0 && group == 1) {
            // 一万, 一億 are いちまん, いちおく; 一兆 is いっちょう.
            reading.text += unit == 3 ? u"いっ"_qs : u"いち"_qs;
        } else {
            reading.text += GroupReading(group, unit > 0, reading.last);
        }
        if (unit > 0) {
            reading.text += kLargeUnits[unit];
            reading.last = kLargeUnit;
        }
    }
    return reading;
}

// The last element read with a small っ for the counters that double the
// consonant after it (いっかい, ろっぴゃく, はっさい, じゅっぷん).
QString Geminated(const Reading& number) {
    static const std::map<int, std::pair<QString, QString>> kGeminates{
        {1, {u"いち"_qs, u"いっ"_qs}},       {6, {u"ろく"_qs, u"ろっ"_qs}},
        {8, {u"はち"_qs, u"はっ"_qs}},       {kTen, {u"じゅう"_qs, u"じゅっ"_qs}},
        {kHundred, {u"ひゃく"_qs, u"ひゃっ"_qs}},
    };
    const auto found = kGeminates.find(number.last);
    if (found == kGeminates.end() || !number.text.endsWith(found->second.first)) return number.text;
    return number.text.chopped(found->second.first.size()) + found->second.second;
}

// How a counter changes the number before it and itself.
enum class Sound {
    Plain,        // number as it is: ばい, まい, ばんめ
    Geminate,     // k-initial counters: いっかい, ろっこ, じゅっかい
    SGeminate,    // s-, ch- and t-initial counters, where 6 and 100 stay: いっさい, ろくさい, はっしゅう
    PGeminate,    // h-initial counters, which turn into p or b: いっぷん, さんぷん, ろっぱい
    TenGeminate,  // only ten doubles: じゅっぱーせんと, but いちぱーせんと
};

struct Counter {
    QString text;
    QString reading;
    Sound sound = Sound::Plain;
    // Readings of the whole phrase for given values (native numbers and
    // irregular forms): １つ ひとつ, １人 ひとり, ４月 しがつ.
    std::map<qint64, QString> whole{};
    // The last digit of a whole number read together with the counter, where
    // the counter changes it, in any number that ends in it: ４人 よにん and
    // １４人 じゅうよにん, １９時 じゅうくじ.
    std::map<int, QString> lastDigit{};
    // h-counters: the counter after a small っ (いっぷん, ろっぱい), and after
    // 4 (よんぷん, but よんはい). Any counter: the counter after 3, a thousand
    // and the large units, where it is voiced (さんぼん, せんぼん, さんげん).
    QString afterSmallTsu{};
    QString afterThree{};
    QString afterFour{};
    // What the counter may not be followed by, where the kanji begins a word
    // of its own instead (１足す１ is いちたすいち).
    std::vector<QString> notBefore{};
};

const std::vector<Counter>& Counters() {
    static const std::vector<Counter> counters = [] {
        const QString oClock = u"じ"_qs;
        std::vector<Counter> list{
            {u"つ"_qs, u"つ"_qs, Sound::Plain,
             {{1, u"ひとつ"_qs}, {2, u"ふたつ"_qs}, {3, u"みっつ"_qs}, {4, u"よっつ"_qs}, {5, u"いつつ"_qs},
              {6, u"むっつ"_qs}, {7, u"ななつ"_qs}, {8, u"やっつ"_qs}, {9, u"ここのつ"_qs}, {10, u"とお"_qs}}},
            {u"人前"_qs, u"にんまえ"_qs, Sound::Plain, {}, {{4, u"よにんまえ"_qs}, {7, u"しちにんまえ"_qs}}},
            {u"人"_qs, u"にん"_qs, Sound::Plain, {{1, u"ひとり"_qs}, {2, u"ふたり"_qs}},
             {{4, u"よにん"_qs}, {7, u"しちにん"_qs}}},
            {u"組"_qs, u"くみ"_qs, Sound::Plain, {{1, u"ひとくみ"_qs}, {2, u"ふたくみ"_qs}}},
            {u"切れ"_qs, u"きれ"_qs, Sound::Plain, {{1, u"ひときれ"_qs}, {2, u"ふたきれ"_qs}}},
            {u"日間"_qs, u"にちかん"_qs, Sound::Plain,
             {{2, u"ふつかかん"_qs}, {3, u"みっかかん"_qs}, {5, u"いつかかん"_qs}, {6, u"むいかかん"_qs},
              {7, u"なのかかん"_qs}, {8, u"ようかかん"_qs}, {9, u"ここのかかん"_qs}, {10, u"とおかかん"_qs},
              {20, u"はつかかん"_qs}},
             {{4, u"よっかかん"_qs}, {7, u"しちにちかん"_qs}, {9, u"くにちかん"_qs}}},
            // A count of days, or a day of the month; the first of a month
            // in a date is read apart (FindNumbers).
            {u"日"_qs, u"にち"_qs, Sound::Plain,
             {{2, u"ふつか"_qs}, {3, u"みっか"_qs}, {5, u"いつか"_qs}, {6, u"むいか"_qs}, {7, u"なのか"_qs},
              {8, u"ようか"_qs}, {9, u"ここのか"_qs}, {10, u"とおか"_qs}, {20, u"はつか"_qs}},
             {{4, u"よっか"_qs}, {7, u"しちにち"_qs}, {9, u"くにち"_qs}}},
            {u"か月"_qs, u"かげつ"_qs, Sound::Geminate},
            {u"ヶ月"_qs, u"かげつ"_qs, Sound::Geminate},
            {u"カ月"_qs, u"かげつ"_qs, Sound::Geminate},
            {u"月"_qs, u"がつ"_qs, Sound::Plain, {{4, u"しがつ"_qs}, {7, u"しちがつ"_qs}, {9, u"くがつ"_qs}}},
            {u"年間"_qs, u"ねんかん"_qs, Sound::Plain, {}, {{4, u"よねんかん"_qs}}},
            {u"年"_qs, u"ねん"_qs, Sound::Plain, {}, {{4, u"よねん"_qs}}},
            {u"時間"_qs, u"じかん"_qs, Sound::Plain, {},
             {{4, u"よじかん"_qs}, {7, u"しちじかん"_qs}, {9, u"くじかん"_qs}}},
            {u"時"_qs, oClock, Sound::Plain, {{0, u"れいじ"_qs}}, {{4, u"よじ"_qs}, {7, u"しちじ"_qs}, {9, u"くじ"_qs}}},
            {u"分の"_qs, u"ぶんの"_qs, Sound::Plain},
            {u"分"_qs, u"ふん"_qs, Sound::PGeminate, {}, {}, u"ぷん"_qs, u"ぷん"_qs, u"ぷん"_qs},
            {u"杯"_qs, u"はい"_qs, Sound::PGeminate, {}, {}, u"ぱい"_qs, u"ばい"_qs, u"はい"_qs},
            {u"秒"_qs, u"びょう"_qs},
            {u"歳"_qs, u"さい"_qs, Sound::SGeminate, {{20, u"はたち"_qs}}},
            {u"才"_qs, u"さい"_qs, Sound::SGeminate, {{20, u"はたち"_qs}}},
            {u"週間"_qs, u"しゅうかん"_qs, Sound::SGeminate},
            {u"周"_qs, u"しゅう"_qs, Sound::SGeminate},
            {u"回"_qs, u"かい"_qs, Sound::Geminate},
            {u"階"_qs, u"かい"_qs, Sound::Geminate, {}, {{3, u"さんがい"_qs}}},
            {u"個"_qs, u"こ"_qs, Sound::Geminate},
            {u"学期"_qs, u"がっき"_qs},
            {u"番目"_qs, u"ばんめ"_qs},
            {u"番"_qs, u"ばん"_qs},
            {u"倍"_qs, u"ばい"_qs},
            {u"枚"_qs, u"まい"_qs},
            {u"話"_qs, u"わ"_qs},
            {u"段"_qs, u"だん"_qs},
            {u"乗"_qs, u"じょう"_qs},
            {u"重"_qs, u"じゅう"_qs},
            {u"代"_qs, u"だい"_qs},
            {u"度"_qs, u"ど"_qs},
            {u"点"_qs, u"てん"_qs},
            {u"円"_qs, u"えん"_qs, Sound::Plain, {}, {{4, u"よえん"_qs}}},
            // Counters whose first sound changes after some numbers.
            {u"本"_qs, u"ほん"_qs, Sound::PGeminate, {}, {}, u"ぽん"_qs, u"ぼん"_qs, u"ほん"_qs},
            {u"匹"_qs, u"ひき"_qs, Sound::PGeminate, {}, {}, u"ぴき"_qs, u"びき"_qs, u"ひき"_qs},
            {u"泊"_qs, u"はく"_qs, Sound::PGeminate, {}, {}, u"ぱく"_qs, u"ぱく"_qs, u"はく"_qs},
            {u"発"_qs, u"はつ"_qs, Sound::PGeminate, {}, {}, u"ぱつ"_qs, u"ぱつ"_qs, u"はつ"_qs},
            {u"票"_qs, u"ひょう"_qs, Sound::PGeminate, {}, {}, u"ぴょう"_qs, u"びょう"_qs, u"ひょう"_qs},
            {u"品"_qs, u"ひん"_qs, Sound::PGeminate, {}, {}, u"ぴん"_qs, u"ぴん"_qs, u"ひん"_qs},
            {u"歩"_qs, u"ほ"_qs, Sound::PGeminate, {}, {}, u"ぽ"_qs, u"ぽ"_qs, u"ほ"_qs},
            // 羽 is わ: ば after 3 and a thousand, ぱ after a small っ, but いちわ.
            {u"羽"_qs, u"わ"_qs, Sound::PGeminate, {}, {{1, u"いちわ"_qs}}, u"ぱ"_qs, u"ば"_qs, u"わ"_qs},
            {u"冊"_qs, u"さつ"_qs, Sound::SGeminate},
            {u"足"_qs, u"そく"_qs, Sound::SGeminate, {}, {}, {}, u"ぞく"_qs, {},
             {u"す"_qs, u"さ"_qs, u"せ"_qs, u"そ"_qs, u"して"_qs, u"した"_qs, u"しま"_qs}},
            {u"着"_qs, u"ちゃく"_qs, Sound::SGeminate},
            {u"頭"_qs, u"とう"_qs, Sound::SGeminate},
            {u"週"_qs, u"しゅう"_qs, Sound::SGeminate},
            {u"通り"_qs, u"とおり"_qs, Sound::Plain, {{1, u"ひととおり"_qs}, {2, u"ふたとおり"_qs}}},
            {u"通"_qs, u"つう"_qs, Sound::SGeminate},
            {u"席"_qs, u"せき"_qs, Sound::SGeminate},
            {u"軒"_qs, u"けん"_qs, Sound::Geminate, {}, {}, {}, u"げん"_qs},
            {u"件"_qs, u"けん"_qs, Sound::Geminate},
            {u"曲"_qs, u"きょく"_qs, Sound::Geminate},
            {u"巻"_qs, u"かん"_qs, Sound::Geminate},
            {u"課"_qs, u"か"_qs, Sound::Geminate},
            {u"か所"_qs, u"かしょ"_qs, Sound::Geminate},
            {u"ヶ所"_qs, u"かしょ"_qs, Sound::Geminate},
            {u"カ所"_qs, u"かしょ"_qs, Sound::Geminate},
            {u"箇所"_qs, u"かしょ"_qs, Sound::Geminate},
            {u"か国"_qs, u"かこく"_qs, Sound::Geminate},
            {u"ヶ国"_qs, u"かこく"_qs, Sound::Geminate},
            {u"カ国"_qs, u"かこく"_qs, Sound::Geminate},
            // Signs after a number.
            {u"％"_qs, u"ぱーせんと"_qs, Sound::TenGeminate},
            {u"%"_qs, u"ぱーせんと"_qs, Sound::TenGeminate},
            {u"℃"_qs, u"ど"_qs},
            {u"°"_qs, u"ど"_qs},
        };
        return list;
    }();
    return counters;
}

bool StartsAt(const QString& text, qsizetype at, const QString& piece) {
    return QStringView(text).mid(at).startsWith(piece);
}

// The counter at `at` in `text`, longest first; nothing when none.
const Counter* CounterAt(const QString& text, qsizetype at) {
    const Counter* best = nullptr;
    for (const Counter& counter : Counters()) {
        if (!StartsAt(text, at, counter.text) || (best && counter.text.size() <= best->text.size())) continue;
        const qsizetype after = at + counter.text.size();
        if (std::none_of(counter.notBefore.begin(), counter.notBefore.end(),
                         [&](const QString& word) { return StartsAt(text, after, word); }))
            best = &counter;
    }
    return best;
}

QString WithCounter(const Reading& number, const Counter& counter) {
    if (number.value >= 0) {
        const auto whole = counter.whole.find(number.value);
        if (whole != counter.whole.end()) return whole->second;
        const auto last = counter.lastDigit.find(number.last);
        if (last != counter.lastDigit.end()) return number.text.chopped(kDigits[last->first].size()) + last->second;
    }
    const bool voicing = number.last == 3 || number.last == kThousand || number.last == kLargeUnit;
    if (voicing && !counter.afterThree.isEmpty()) return number.text + counter.afterThree;
    switch (counter.sound) {
    case Sound::Plain:
        return number.text + counter.reading;
    case Sound::Geminate:
        return Geminated(number) + counter.reading;
    case Sound::SGeminate:
        return (number.last == 6 || number.last == kHundred ? number.text : Geminated(number)) + counter.reading;
    case Sound::PGeminate:
        if (number.last == 4) return number.text + counter.afterFour;
        if (Geminated(number) != number.text) return Geminated(number) + counter.afterSmallTsu;
        return number.text + counter.reading;
    case Sound::TenGeminate:
        return (number.last == kTen ? Geminated(number) : number.text) + counter.reading;
    }
    return number.text + counter.reading;
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number at `at`: its digits, with group commas and a decimal point.
struct NumberText {
    QString integer;
    QString decimals;
    qsizetype end = 0;
    bool listCommaGroups = false;  // some group comes after "，"
    bool zeroLedListGroup = false;  // one of them begins with 0
};

// Whether `comma` at `i` groups the three digits after it: exactly three.
bool GroupsThree(const QString& text, qsizetype i, QChar comma) {
    return i + 3 < text.size() && text[i] == comma && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
           IsDigit(text[i + 3]) && (i + 4 >= text.size() || !IsDigit(text[i + 4]));
}

// "1,000": a comma before exactly three digits groups them; with
// `listCommasGroup`, so does "，" (１，０００) after a first group of one to
// three digits.
NumberText ScanNumber(const QString& text, qsizetype at, bool listCommasGroup) {
    NumberText number;
    qsizetype i = at;
    while (i < text.size() && IsDigit(text[i])) number.integer += text[i++];
    const bool groupable = number.integer.size() <= 3;
    while (GroupsThree(text, i, u',') || (listCommasGroup && groupable && GroupsThree(text, i, u'，'))) {
        if (text[i] == u'，') {
            number.listCommaGroups = true;
            number.zeroLedListGroup = number.zeroLedListGroup || text[i + 1] == u'0';
        }
        number.integer += text.mid(i + 1, 3);
        i += 4;
    }
    if (i + 1 < text.size() && text[i] == u'.' && IsDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) number.decimals += text[i++];
    }
    number.end = i;
    return number;
}

QString DigitByDigit(const QString& digits) {
    QString out;
    for (const QChar c : digits) out += c == u'0' ? u"ゼロ"_qs : kDigits[c.unicode() - u'0'];
    return out;
}

const QString kUnits = u"万億兆"_qs;

// The number with the large units written after it (１００万, １０億).
Reading NumberReading(NumberText number, const QString& text, qsizetype& end) {
    if (number.decimals.isEmpty()) {
        while (end < text.size() && kUnits.contains(text[end])) {
            const int zeros = 4 * (int(kUnits.indexOf(text[end])) + 1);
            number.integer += QString(zeros, u'0');
            ++end;
        }
    }
    QString digits = number.integer;
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.size() > kMaxDigits) return {DigitByDigit(number.integer), number.integer.back().unicode() - u'0', -1};
    Reading reading = IntegerReading(digits.toLongLong());
    if (reading.value == 0 && !number.decimals.isEmpty()) reading.text = kDigits[0];
    if (number.decimals.isEmpty()) return reading;

    // 2.54 is に てん ご よん; the point after 1, 8 and ten doubles its consonant.
    Reading decimal{(reading.last == 1 || reading.last == 8 || reading.last == kTen ? Geminated(reading)
                                                                                    : reading.text) +
                        u"てん"_qs + DigitByDigit(number.decimals),
                    number.decimals.back().unicode() - u'0', -1};
    return decimal;
}

bool IsKatakanaLetter(QChar c) { return c >= u'ァ' && c <= u'ヺ'; }

// Whether what comes at `at` makes the number before it an amount: a
// counter, a large unit, or a katakana word, which after digits is a unit
// (ドル, ユーロ, メートル, キロ, グラム, パーセント, ページ).
bool AmountFollows(const QString& text, qsizetype at) {
    if (at >= text.size()) return false;
    return CounterAt(text, at) || kUnits.contains(text[at]) || IsKatakanaLetter(text[at]);
}

// The number at `at`. Our glosses separate their items by "，", numbers too
// (３００，６００): it groups digits only in an amount, with a counter, a
// large unit or a unit word after it (１，２００人, １，５００ドル), or where
// the digits after it could not begin an item (１，０００).
NumberText NumberAt(const QString& text, qsizetype at) {
    const NumberText grouped = ScanNumber(text, at, true);
    const bool amount = grouped.zeroLedListGroup || AmountFollows(text, grouped.end);
    return !grouped.listCommaGroups || amount ? grouped : ScanNumber(text, at, false);
}

bool IsBlank(QChar c) { return c == u' ' || c == u'　'; }

// Whether the number at `at` follows a month: the month of a date (４月,
// found at `monthEnd`) or a month named by a word (毎月, 来月), with blanks
// between them or none.
bool FollowsAMonth(const QString& text, qsizetype at, qsizetype monthEnd) {
    static const std::array<QString, 8> kMonthWords{u"毎月"_qs, u"今月"_qs, u"来月"_qs, u"先月"_qs,
                                                    u"翌月"_qs, u"前月"_qs, u"同月"_qs, u"当月"_qs};
    while (at > 0 && IsBlank(text[at - 1])) --at;
    if (at == monthEnd) return true;
    const QStringView before = QStringView(text).left(at);
    return std::any_of(kMonthWords.begin(), kMonthWords.end(),
                       [&](const QString& word) { return before.endsWith(word); });
}

bool IsKanaLetter(QChar c) { return (c >= u'ぁ' && c <= u'ゖ') || IsKatakanaLetter(c); }

// Signs that stand for a minus before a number, or for "to" between two:
// the hyphen and the minus sign (half- and full-width), and the long-vowel
// mark, which a Japanese input method gives for the minus key.
bool IsDash(QChar c) {
    return c == u'-' || c == u'－' || c == u'−' || c == u'‐' || c == u'ー' || c == u'ｰ';
}

bool IsWaveDash(QChar c) { return c == u'〜' || c == u'～' || c == u'~'; }

// The signs of a range: the wave dash (as the input method gives it,
// full-width, or the ASCII tilde), the en dash and the dashes.
bool IsRangeSign(QChar c) { return IsWaveDash(c) || c == u'–' || IsDash(c); }

// Whether a dash joins the number ending at `at - 1` to a number after it
// that a further dash joins on (2024-01-15, 03-1234-5678): a chain of
// numbers, no range; its dashes are left to be read as pauses.
bool DashChainAfter(const QString& text, qsizetype at) {
    if (at + 1 >= text.size() || !IsDigit(text[at + 1])) return false;
    const qsizetype next = NumberAt(text, at + 1).end;
    return next + 1 < text.size() && IsDash(text[next]) && IsDigit(text[next + 1]);
}

// Whether the number at `at` follows a number and a dash directly: the
// second link of such a chain, or a subtraction, never a minus sign.
bool AfterNumberAndDash(const QString& text, qsizetype at) {
    return at >= 2 && IsDash(text[at - 1]) && IsDigit(text[at - 2]);
}

// Whether the number at `at` ends a range whose first number ended at
// `previousEnd` and was followed by a short word that is no counter
// (３ドル〜５ドル, １位～３位): the sign comes right before this number, the
// word holds letters only. A long-vowel mark there lengthens the word.
bool RangeAcrossAWord(const QString& text, qsizetype at, qsizetype previousEnd) {
    constexpr qsizetype kLongestWord = 3;
    const qsizetype sign = at - 1;
    if (previousEnd <= 0 || sign <= previousEnd || sign - previousEnd > kLongestWord || !IsRangeSign(text[sign]) ||
        text[sign] == u'ー' || text[sign] == u'ｰ')
        return false;
    return std::all_of(text.begin() + previousEnd, text.begin() + sign, [](QChar c) { return c.isLetter(); });
}

// How the sign at `at` joins the number before it to the number after it:
// a range (３〜５人, ３人～５人, 3-5) or arithmetic; empty when the sign
// joins nothing. `chained`: the number before came after a number and a
// dash, so a dash after it joins no range either. A wave dash with no
// number after it opens a range (５〜, １００円〜: "from").
QString JoiningSign(const QString& text, qsizetype at, bool chained) {
    if (at >= text.size()) return {};
    const QChar c = text[at];
    if (at + 1 >= text.size() || !IsDigit(text[at + 1])) return IsWaveDash(c) ? u"から"_qs : QString();
    if (IsDash(c) && (chained || DashChainAfter(text, at))) return {};
    if (IsRangeSign(c)) return u"から"_qs;
    if (c == u'+' || c == u'＋') return u"ぷらす"_qs;
    if (c == u'×') return u"かける"_qs;
    if (c == u'÷') return u"わる"_qs;
    if (c == u'=' || c == u'＝') return u"いこーる"_qs;
    return {};
}

// Whether a dash right after `c` joins a label to the number after it
// (Ａ-1, ページ-3, No-5): a Latin letter or a katakana word.
bool LabelsANumber(QChar c) {
    return IsKatakanaLetter(c) || c == u'ー' || (c.isLetter() && c.script() == QChar::Script_Latin);
}

// Whether the number at `at` has a minus sign before it, which no number
// before takes as the start of a range, which is no long-vowel mark after a
// kana, and which joins no label to the number.
bool MinusBefore(const QString& text, qsizetype at, qsizetype previousEnd) {
    if (at < 1 || at - 1 < previousEnd || !IsDash(text[at - 1])) return false;
    if (at < 2) return true;
    const QChar before = text[at - 2];
    const bool longVowelMark = (text[at - 1] == u'ー' || text[at - 1] == u'ｰ') && (IsKanaLetter(before) || before == u'ー');
    return !longVowelMark && !LabelsANumber(before);
}

}  // namespace

std::vector<NumberSpan> FindNumbers(const QString& text) {
    std::vector<NumberSpan> numbers;
    qsizetype monthEnd = -1;  // where the last month of a date (４月) ends
    qsizetype previousEnd = 0;  // where the last number ends
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        const bool chained = AfterNumberAndDash(text, i);
        const bool rangeEnd = !chained && RangeAcrossAWord(text, i, previousEnd);
        const bool minus = !chained && !rangeEnd && MinusBefore(text, i, previousEnd);
        const NumberText number = NumberAt(text, i);
        qsizetype end = number.end;
        const Reading reading = NumberReading(number, text, end);
        QString spoken = reading.text;
        const Counter* counter = CounterAt(text, end);
        if (counter) {
            // The first of a month in a date (４月１日, 毎月１日) is ついたち;
            // one day alone is いちにち.
            const bool firstOfMonth =
                reading.value == 1 && counter->text == u"日"_qs && FollowsAMonth(text, i, monthEnd);
            spoken = firstOfMonth ? u"ついたち"_qs : WithCounter(reading, *counter);
            end += counter->text.size();
        }
        if (minus) spoken = u"まいなす"_qs + spoken;
        if (rangeEnd) spoken = u"から"_qs + spoken;
        if (const QString joining = JoiningSign(text, end, chained); !joining.isEmpty()) {
            spoken += joining;
            ++end;
        }
        const qsizetype start = minus || rangeEnd ? i - 1 : i;
        numbers.push_back({start, end - start, spoken});
        monthEnd = counter && counter->text == u"月"_qs ? end : -1;
        previousEnd = end;
        i = end;
    }
    return numbers;
}

QString WithNumbersRead(const QString& text, const std::vector<NumberSpan>& numbers) {
    QString out;
    qsizetype at = 0;
    for (const NumberSpan& number : numbers) {
        out += text.mid(at, number.start - at) + number.reading;
        at = number.start + number.length;
    }
    return out + text.mid(at);
}

}  // namespace platform::voice
