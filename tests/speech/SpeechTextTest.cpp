// What the engine is given to read: plain text, and for the Japanese voice
// kana read in context, numbers with their counters, and English left to
// the English voice.

#include "platform/voice/SpeechText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using platform::voice::JapaneseSpeech;
using platform::voice::Kana;
using platform::voice::Language;
using platform::voice::PlainText;
using platform::voice::SpeechPart;

namespace {

// What the trainer sends for a gloss: every "～" read as なになに.
QString Request(QString gloss) { return gloss.replace(u'～', u"なになに"_qs); }

// The whole utterance as one text, written as a reading is written.
QString Reading(const QString& text) {
    QString reading;
    for (const SpeechPart& part : JapaneseSpeech(text, Kana::AsWritten)) reading += part.text;
    return reading;
}

// Katakana as hiragana, letters in lower case, punctuation and blanks gone.
QString Folded(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c >= u'ァ' && c <= u'ヶ') c = QChar(char16_t(c.unicode() - 0x60));
        if (c.isLetterOrNumber() || c == u'ー') out += c.toLower();
    }
    return out;
}

QStringList Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(SpeechText, ControlCharactersBecomeBlanks) {
    EXPECT_EQ(PlainText(QString("a\tb\nc") + QChar(1) + "d" + QChar(0x7F) + QChar(0x9B) + "e"), "a b c d  e");
    EXPECT_EQ(PlainText("<b>[[h@l'oU]]</b> ～"), "<b>[[h@l'oU]]</b> ～");
}

// The glosses of our word table with readings written by hand: the reading
// step must say at least 99 in 100 of them exactly as a teacher would.
TEST(SpeechText, ReadsTheReferenceGlossesAsATeacherWould) {
    QSet<QString> table;
    for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/../../data/words.tsv"))
        table.insert(line.section(u'\t', 2, 2));

    int total = 0, right = 0;
    QStringList misses;
    for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/gloss_readings.tsv")) {
        if (line.startsWith(u'#')) continue;
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        EXPECT_TRUE(table.contains(fields[1])) << "not a gloss of the word table: " << line.toStdString();
        ++total;
        const QString heard = Reading(Request(fields[1]));
        bool matched = false;
        for (const QString& reading : fields[2].split(u'|'))
            matched = matched || Folded(heard) == Folded(Request(reading));
        if (matched) ++right;
        else misses << fields[0] + u"  "_qs + fields[1] + u"  heard "_qs + heard + u"  wanted "_qs + fields[2];
    }
    EXPECT_GE(total, 300);
    const double share = total ? double(right) / total : 0;
    std::printf("reference glosses read right: %d of %d (%.1f %%)\n", right, total, 100 * share);
    for (const QString& miss : misses) std::printf("  miss: %s\n", qPrintable(miss));
    EXPECT_GE(share, 0.99);
}

struct Case {
    QString text;
    QString reading;
};

void ExpectReadings(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Reading(c.text), c.reading) << c.text.toStdString();
}

// The kanji whose reading turns on the words around them.
TEST(SpeechText, ReadsTheTrapKanjiByTheirContext) {
    ExpectReadings({
        {u"生の，生ごみ，学生，生きる"_qs, u"なまの，なまごみ，がくせい，いきる"_qs},
        {u"少しの間，人間，その間に，すき間"_qs, u"すこしのあいだ，にんげん，そのあいだに，すきま"_qs},
        {u"（日が）昇る，日曜日，日光"_qs, u"（ひが）のぼる，にちようび，にっこう"_qs},
        {u"アメリカ人，人々，人形"_qs, u"アメリカじん，ひとびと，にんぎょう"_qs},
        {u"なになにの方へ，方法，男の方"_qs, u"なになにのほうへ，ほうほう，おとこのかた"_qs},
        {u"年上の，上級の，最上級生"_qs, u"としうえの，じょうきゅうの，さいじょうきゅうせい"_qs},
        {u"色，オレンジ色，色合い"_qs, u"いろ，オレンジいろ，いろあい"_qs},
        {u"元の，元素"_qs, u"もとの，げんそ"_qs},
        {u"なになにの後で，後で，午後"_qs, u"なになにのあとで，あとで，ごご"_qs},
        {u"空，空港，空いている"_qs, u"そら，くうこう，あいている"_qs},
        {u"年齢，年を取った"_qs, u"ねんれい，としをとった"_qs},
        {u"時間，時，時々"_qs, u"じかん，とき，ときどき"_qs},
        {u"分，自分，半分"_qs, u"ふん，じぶん，はんぶん"_qs},
        {u"米，ご飯"_qs, u"こめ，ごはん"_qs},
        {u"種，種類，種子"_qs, u"たね，しゅるい，しゅし"_qs},
        {u"暑い，熱い，辛い"_qs, u"あつい，あつい，からい"_qs},
        {u"陰，日陰"_qs, u"かげ，ひかげ"_qs},
    });
}

TEST(SpeechText, ReadsNumbersWithTheirCounters) {
    ExpectReadings({
        {u"１つ，２つ，８つ，１０"_qs, u"ひとつ，ふたつ，やっつ，じゅう"_qs},
        {u"１日，１人，３人，７人の"_qs, u"いちにち，ひとり，さんにん，しちにんの"_qs},
        {u"１７歳，７０歳，２０歳"_qs, u"じゅうななさい，ななじゅっさい，はたち"_qs},
        {u"４分の１，１５分，３０分，３分"_qs, u"よんぶんのいち，じゅうごふん，さんじゅっぷん，さんぷん"_qs},
        {u"１番目，第２の"_qs, u"いちばんめ，だいにの"_qs},
        {u"約２．５４センチ，１．６キロ"_qs, u"やくにてんごよんセンチ，いってんろくキロ"_qs},
        {u"午前０時，昼の１２時，ゼロ，０"_qs, u"ごぜんれいじ，ひるのじゅうにじ，ゼロ，ゼロ"_qs},
        {u"４月，７月，９月，１か月"_qs, u"しがつ，しちがつ，くがつ，いっかげつ"_qs},
        {u"１０億，１００万，1,000円，３，５"_qs, u"じゅうおく，ひゃくまん，せんえん，さん，ご"_qs},
        {u"カップ１杯，３杯，４杯，６杯"_qs, u"カップいっぱい，さんばい，よんはい，ろっぱい"_qs},
        {u"１個，６回，６分，１０分"_qs, u"いっこ，ろっかい，ろっぷん，じゅっぷん"_qs},
        {u"１歳，６歳，８歳，１６歳，１週間"_qs, u"いっさい，ろくさい，はっさい，じゅうろくさい，いっしゅうかん"_qs},
        {u"３００，６００，８００，３０００"_qs, u"さんびゃく，ろっぴゃく，はっぴゃく，さんぜん"_qs},
        {u"１組，１切れ，１人前，２階"_qs, u"ひとくみ，ひときれ，いちにんまえ，にかい"_qs},
        {u"1 2"_qs, u"いち に"_qs},
        // A counter's sound is chosen by the whole number, not its last
        // digit: numbers of two digits ending in 4, 7 and 9 with each
        // counter (months end at １２, and つ counts to ９).
        {u"１４人，１７人，１９人，２４人"_qs, u"じゅうよにん，じゅうしちにん，じゅうきゅうにん，にじゅうよにん"_qs},
        {u"１４人前，１７人前，１９人前"_qs, u"じゅうよにんまえ，じゅうしちにんまえ，じゅうきゅうにんまえ"_qs},
        {u"１４組，１７組，１９組"_qs, u"じゅうよんくみ，じゅうななくみ，じゅうきゅうくみ"_qs},
        {u"１４切れ，１７切れ，１９切れ"_qs, u"じゅうよんきれ，じゅうななきれ，じゅうきゅうきれ"_qs},
        {u"１４日間，１７日間，１９日間，２０日間"_qs, u"じゅうよっかかん，じゅうしちにちかん，じゅうくにちかん，はつかかん"_qs},
        {u"１４日，１７日，１９日，２４日，２０日"_qs, u"じゅうよっか，じゅうしちにち，じゅうくにち，にじゅうよっか，はつか"_qs},
        {u"１４か月，１７ヶ月，１９カ月"_qs, u"じゅうよんかげつ，じゅうななかげつ，じゅうきゅうかげつ"_qs},
        {u"１１月，１２月"_qs, u"じゅういちがつ，じゅうにがつ"_qs},
        {u"１４年間，１７年間，１９年間"_qs, u"じゅうよねんかん，じゅうななねんかん，じゅうきゅうねんかん"_qs},
        {u"１４年，１７年，１９年，２４年"_qs, u"じゅうよねん，じゅうななねん，じゅうきゅうねん，にじゅうよねん"_qs},
        {u"１４時間，１７時間，１９時間"_qs, u"じゅうよじかん，じゅうしちじかん，じゅうくじかん"_qs},
        {u"１４時，１７時，１９時"_qs, u"じゅうよじ，じゅうしちじ，じゅうくじ"_qs},
        {u"１４分の１，１７分の１，１９分の１"_qs, u"じゅうよんぶんのいち，じゅうななぶんのいち，じゅうきゅうぶんのいち"_qs},
        {u"１４分，１７分，１９分"_qs, u"じゅうよんぷん，じゅうななふん，じゅうきゅうふん"_qs},
        {u"１４杯，１７杯，１９杯"_qs, u"じゅうよんはい，じゅうななはい，じゅうきゅうはい"_qs},
        {u"１４秒，１７秒，１９秒"_qs, u"じゅうよんびょう，じゅうななびょう，じゅうきゅうびょう"_qs},
        {u"１４歳，１７才，１９歳"_qs, u"じゅうよんさい，じゅうななさい，じゅうきゅうさい"_qs},
        {u"１４週間，１７周，１９週間"_qs, u"じゅうよんしゅうかん，じゅうななしゅう，じゅうきゅうしゅうかん"_qs},
        {u"１４回，１７回，１９回"_qs, u"じゅうよんかい，じゅうななかい，じゅうきゅうかい"_qs},
        {u"１４階，１７階，１９階，１３階"_qs, u"じゅうよんかい，じゅうななかい，じゅうきゅうかい，じゅうさんがい"_qs},
        {u"１４個，１７個，１９個"_qs, u"じゅうよんこ，じゅうななこ，じゅうきゅうこ"_qs},
        {u"１４学期，１７番目，１９番"_qs, u"じゅうよんがっき，じゅうななばんめ，じゅうきゅうばん"_qs},
        {u"１４倍，１７枚，１９話"_qs, u"じゅうよんばい，じゅうななまい，じゅうきゅうわ"_qs},
        {u"１４段，１７乗，１９重"_qs, u"じゅうよんだん，じゅうななじょう，じゅうきゅうじゅう"_qs},
        {u"１４代，１７度，１９点"_qs, u"じゅうよんだい，じゅうななど，じゅうきゅうてん"_qs},
        {u"１４円，１７円，１９円，１０４円"_qs, u"じゅうよえん，じゅうななえん，じゅうきゅうえん，ひゃくよえん"_qs},
        // The first of a month in a date, and one day.
        {u"４月１日，１月１日，１２月１日"_qs, u"しがつついたち，いちがつついたち，じゅうにがつついたち"_qs},
        {u"１日，１か月１日，４月１０日，４月１１日"_qs, u"いちにち，いっかげついちにち，しがつとおか，しがつじゅういちにち"_qs},
        {u"毎月１日，毎月1日，今月１日，来月１日，再来月１日"_qs,
         u"まいつきついたち，まいつきついたち，こんげつついたち，らいげつついたち，さらいげつついたち"_qs},
        {u"先月１日，翌月１日，同月１日，月１日，週１日"_qs,
         u"せんげつついたち，よくげつついたち，どうげつついたち，つきいちにち，しゅういちにち"_qs},
        // A blank, half- or full-width, between the month and the day.
        {u"４月　１日，4月 1日，毎月 1日，１か月　１日"_qs, u"しがつ　ついたち，しがつ ついたち，まいつき ついたち，いっかげつ　いちにち"_qs},
        // Thousands separators, half- and full-width. "，" separates items
        // too: it groups three digits in an amount, with a counter or a large
        // unit after it, or before digits that cannot begin an item.
        {u"1,000人，１，０００人，1,200円，１，２００円"_qs, u"せんにん，せんにん，せんにひゃくえん，せんにひゃくえん"_qs},
        {u"1,000，１，０００，１，０００，０００，１，５００万"_qs, u"せん，せん，ひゃくまん，いっせんごひゃくまん"_qs},
        {u"１０，０００円，1,234,567，１，２３４，５６７人"_qs,
         u"いちまんえん，ひゃくにじゅうさんまんよんせんごひゃくろくじゅうなな，ひゃくにじゅうさんまんよんせんごひゃくろくじゅうしちにん"_qs},
        // A unit word (katakana) after the digits makes them an amount too.
        {u"１，５００ドル，１，２５０ユーロ，２，５５０メートル，1,500ドル"_qs,
         u"せんごひゃくドル，せんにひゃくごじゅうユーロ，にせんごひゃくごじゅうメートル，せんごひゃくドル"_qs},
        {u"１，２３４，５６７ドル，１２，３４５キロ，１，２３４グラム，９９９，９９９セント"_qs,
         u"ひゃくにじゅうさんまんよんせんごひゃくろくじゅうななドル，いちまんにせんさんびゃくよんじゅうごキロ，せんにひゃくさんじゅうよんグラム，きゅうじゅうきゅうまんきゅうせんきゅうひゃくきゅうじゅうきゅうセント"_qs},
        {u"１，２３，１，２３４５，１，２３４，１２３４，５６７円"_qs,
         u"いち，にじゅうさん，いち，にせんさんびゃくよんじゅうご，いち，にひゃくさんじゅうよん，せんにひゃくさんじゅうよん，ごひゃくろくじゅうななえん"_qs},
        // Counters whose first sound changes after a number: 1, 3, 6, 8 and
        // 10 of each, in full- and half-width digits.
        {u"１本，３本，６本，８本，１０本"_qs, u"いっぽん，さんぼん，ろっぽん，はっぽん，じゅっぽん"_qs},
        {u"1匹，3匹，6匹，8匹，10匹"_qs, u"いっぴき，さんびき，ろっぴき，はっぴき，じゅっぴき"_qs},
        {u"１杯，３杯，６杯，８杯，１０杯"_qs, u"いっぱい，さんばい，ろっぱい，はっぱい，じゅっぱい"_qs},
        {u"１泊，３泊，６泊，８泊，１０泊"_qs, u"いっぱく，さんぱく，ろっぱく，はっぱく，じゅっぱく"_qs},
        {u"1発，3発，6発，8発，10発"_qs, u"いっぱつ，さんぱつ，ろっぱつ，はっぱつ，じゅっぱつ"_qs},
        {u"１冊，３冊，６冊，８冊，１０冊"_qs, u"いっさつ，さんさつ，ろくさつ，はっさつ，じゅっさつ"_qs},
        {u"１足，３足，６足，８足，１０足"_qs, u"いっそく，さんぞく，ろくそく，はっそく，じゅっそく"_qs},
        {u"1着，3着，6着，8着，10着"_qs, u"いっちゃく，さんちゃく，ろくちゃく，はっちゃく，じゅっちゃく"_qs},
        {u"１軒，３軒，６軒，８軒，１０軒"_qs, u"いっけん，さんげん，ろっけん，はっけん，じゅっけん"_qs},
        {u"１頭，３頭，６頭，８頭，１０頭"_qs, u"いっとう，さんとう，ろくとう，はっとう，じゅっとう"_qs},
        {u"1羽，3羽，6羽，8羽，10羽"_qs, u"いちわ，さんば，ろっぱ，はっぱ，じゅっぱ"_qs},
        {u"１週，３週，６週，８週，１０週"_qs, u"いっしゅう，さんしゅう，ろくしゅう，はっしゅう，じゅっしゅう"_qs},
        {u"１票，３票，６票，８票，１０票"_qs, u"いっぴょう，さんびょう，ろっぴょう，はっぴょう，じゅっぴょう"_qs},
        {u"1件，3件，6件，8件，10件"_qs, u"いっけん，さんけん，ろっけん，はっけん，じゅっけん"_qs},
        {u"１曲，３曲，６曲，８曲，１０曲"_qs, u"いっきょく，さんきょく，ろっきょく，はっきょく，じゅっきょく"_qs},
        {u"１巻，３巻，６巻，８巻，１０巻"_qs, u"いっかん，さんかん，ろっかん，はっかん，じゅっかん"_qs},
        {u"１通，３通，６通，８通，１０通"_qs, u"いっつう，さんつう，ろくつう，はっつう，じゅっつう"_qs},
        {u"1品，3品，6品，8品，10品"_qs, u"いっぴん，さんぴん，ろっぴん，はっぴん，じゅっぴん"_qs},
        {u"１歩，３歩，６歩，８歩，１０歩"_qs, u"いっぽ，さんぽ，ろっぽ，はっぽ，じゅっぽ"_qs},
        {u"１席，３席，６席，８席，１０席"_qs, u"いっせき，さんせき，ろくせき，はっせき，じゅっせき"_qs},
        {u"第１課，第３課，第６課，第８課，第１０課"_qs, u"だいいっか，だいさんか，だいろっか，だいはっか，だいじゅっか"_qs},
        {u"１か所，３ヶ所，６カ所，８箇所，１０か所"_qs, u"いっかしょ，さんかしょ，ろっかしょ，はっかしょ，じゅっかしょ"_qs},
        {u"１か国，３ヶ国，６カ国，８か国，１０か国"_qs, u"いっかこく，さんかこく，ろっかこく，はっかこく，じゅっかこく"_qs},
        {u"１通り，２通り，３通り，１０通り"_qs, u"ひととおり，ふたとおり，さんとおり，じゅうとおり"_qs},
        // After 4, a hundred, a thousand and ten thousand; 11 of 羽.
        {u"４本，１００本，１０００本，１万本"_qs, u"よんほん，ひゃっぽん，せんぼん，いちまんぼん"_qs},
        {u"４匹，４杯，４泊，４羽，１１羽，１０００羽"_qs, u"よんひき，よんはい，よんはく，よんわ，じゅういちわ，せんば"_qs},
        {u"１００冊，１００歳，１０００足，１０００軒"_qs, u"ひゃくさつ，ひゃくさい，せんぞく，せんげん"_qs},
        // 足 begins the verb 足す: not a counter there.
        {u"１足す１，２足して"_qs, u"いちたすいち，にたして"_qs},
        // Signs: percent, degrees, minus, ranges and arithmetic.
        {u"１％，３％，６%，８％，１０％，１００%"_qs,
         u"いちぱーせんと，さんぱーせんと，ろくぱーせんと，はちぱーせんと，じゅっぱーせんと，ひゃくぱーせんと"_qs},
        {u"５℃，３０°，５°C，３８度"_qs, u"ごど，さんじゅうど，ごど，さんじゅうはちど"_qs},
        {u"-5度，－５℃，−10°，マイナス５度"_qs, u"まいなすごど，まいなすごど，まいなすじゅうど，マイナスごど"_qs},
        {u"ー５度，気温ー３度，セール５個"_qs, u"まいなすごど，きおんまいなすさんど，セールごこ"_qs},
        // A dash after a letter or a katakana word labels the number: no minus.
        {u"A-1，Ａ－1，ページ-3，は-5度"_qs, u"A-いち，エー，いち，ページ，さん，はまいなすごど"_qs},
        // A wave dash after a number, with none after it: "from".
        {u"5〜，１００円〜，３人～"_qs, u"ごから，ひゃくえんから，さんにんから"_qs},
        {u"3〜5人，３～５本，3-5匹，１０－１８歳，６−８冊"_qs,
         u"さんからごにん，さんからごほん，さんからごひき，じゅうからじゅうはっさい，ろくからはっさつ"_qs},
        {u"３人〜５人，１０時～１２時，4月-6月"_qs, u"さんにんからごにん，じゅうじからじゅうにじ，しがつからろくがつ"_qs},
        {u"3+4=7，２×３，６÷２，１＋１＝２"_qs, u"さんぷらすよんいこーるなな，にかけるさん，ろくわるに，いちぷらすいちいこーるに"_qs},
        // A range whose first number has a word after it that is no
        // counter, and the ASCII tilde a keyboard without an input method
        // gives.
        {u"３ドル〜５ドル，１位～３位，1回目-3回目，3~5人，１コピー３"_qs,
         u"さんドルからごドル，いちいからさんい，いっかいめからさんかいめ，さんからごにん，いちコピーさん"_qs},
        // Numbers joined by dashes in a chain (a date, a telephone number)
        // are no range and no minus: the dashes are pauses.
        {u"2024-01-15，03-1234-5678"_qs,
         u"にせんにじゅうよん，いち，じゅうご，さん，せんにひゃくさんじゅうよん，ごせんろっぴゃくななじゅうはち"_qs},
        // Too long to name: digit by digit.
        {u"１２３４５６７８９０１２３４５６７"_qs,
         u"いちにさんよんごろくななはちきゅうゼロいちにさんよんごろくなな"_qs},
    });
}

TEST(SpeechText, LeavesEnglishToTheEnglishVoiceInItsPlace) {
    using L = Language;
    struct PartsCase {
        QString text;
        std::vector<SpeechPart> parts;
    };
    const PartsCase cases[] = {
        {u"（on behalf ofで）なになにに代わって"_qs,
         {{L::Japanese, u"（"_qs}, {L::English, u"on behalf of"_qs}, {L::Japanese, u"で）なになににかわって"_qs}}},
        {u"（Pardon?で）何と"_qs, {{L::Japanese, u"（"_qs}, {L::English, u"Pardon?"_qs}, {L::Japanese, u"で）なんと"_qs}}},
        {u"（riseの過去形）"_qs, {{L::Japanese, u"（"_qs}, {L::English, u"rise"_qs}, {L::Japanese, u"のかこけい）"_qs}}},
        {u"hello"_qs, {{L::English, u"hello"_qs}}},
        {u"Ｔシャツ，ＣＤ"_qs, {{L::Japanese, u"ティーシャツ，シーディー"_qs}}},
    };
    for (const PartsCase& c : cases) EXPECT_EQ(JapaneseSpeech(c.text, Kana::AsWritten), c.parts) << c.text.toStdString();
}

// The engine reads kana by their letters: the particles go to it as spoken.
TEST(SpeechText, GivesTheVoiceTheParticlesAsSpoken) {
    const Case cases[] = {
        {u"彼は，学校へ行く，こんにちは"_qs, u"かれわ，がっこうえいく，こんにちは"_qs},
        {u"わたしは，へや，はい"_qs, u"わたしわ，へや，はい"_qs},
        {u"１つにつき，ではない"_qs, u"ひとつにつき，でわない"_qs},
    };
    for (const Case& c : cases) {
        QString spoken;
        for (const SpeechPart& part : JapaneseSpeech(c.text)) spoken += part.text;
        EXPECT_EQ(spoken, c.reading) << c.text.toStdString();
    }
}

TEST(SpeechText, ReadsAReadingInParenthesesOnce) {
    ExpectReadings({
        {u"市場（いちば），市場（しじょう）"_qs, u"いちば，しじょう"_qs},
        {u"（通例複数形で）箸（はし）"_qs, u"（つうれいふくすうけいで）はし"_qs},
        // Not a reading: a word of its own, or an optional particle.
        {u"食べ物（えさ），急行（の）"_qs, u"たべもの（えさ），きゅうこう（の）"_qs},
        {u"かな，カタカナ（ｶﾀｶﾅ）「ー」"_qs, u"かな，カタカナ（ｶﾀｶﾅ）「」"_qs},
        {u""_qs, u""_qs},
    });
}

// Symbols become a pause, their reading or nothing: the voice would name
// them in English and read the rest of the clause syllable by syllable.
TEST(SpeechText, ReadsSymbolsAsAPauseTheirReadingOrNothing) {
    ExpectReadings({
        {u"（声・音が）大きい，停学・停職"_qs, u"（こえ，おとが）おおきい，ていがく，ていしょく"_qs},
        {u"東京→大阪，Ａ／Ｂ，東／西，も…もない，あ‥い"_qs, u"とうきょう，おおさか，エー，ビー，ひがし，にし，も，もない，あ，い"_qs},
        {u"※注意，歌♪，★ほし☆，＃＊＠"_qs, u"ちゅうい，うた，ほし，"_qs},
        // The wave dash (as an input method gives it, or typed full-width)
        // outside a range is the "something" of a gloss, as the trainer
        // reads "～".
        {u"〜を持つ，～の上に，~と"_qs, u"なになにをもつ，なになにのうえに，なになにと"_qs},
        {u"％，＋，＝，＆，℃"_qs, u"ぱーせんと，ぷらす，いこーる，あんど，ど"_qs},
        // One long-vowel mark lengthens the kana before it; the voice names
        // one after anything else, and a second one.
        {u"ラーメン，ー，あーー，んー，「ー」"_qs, u"ラーメン，，あー，ん，「」"_qs},
    });
}

// （米） marks American usage: a label, not rice.
TEST(SpeechText, ReadsACountrysLabelAsALabel) {
    ExpectReadings({
        {u"ガス，気体，（米）ガソリン"_qs, u"ガス，きたい，（べい）ガソリン"_qs},
        {u"米，ご飯，（英）アパート"_qs, u"こめ，ごはん，（えい）アパート"_qs},
    });
}

// Any text, however long and whatever it holds, is read without a crash.
TEST(SpeechText, ReadsAnyTextWhole) {
    QString everything;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c)) everything += QChar(char16_t(c));
    everything += QString::fromUtf8("\xF0\xA0\xAE\xB7野");  // 𠮷野
    everything += QChar(0xD800);                              // a lone surrogate
    EXPECT_FALSE(Reading(everything).isEmpty());

    QString longGloss;
    QRandomGenerator random(13);
    const QString pieces[] = {u"能力，"_qs, u"１２３４５６７８９０"_qs, u"on behalf of "_qs, u"箸（はし）"_qs, u"ー"_qs};
    while (longGloss.size() < 100000) longGloss += pieces[random.bounded(5)];
    const QString reading = Reading(longGloss);
    EXPECT_TRUE(reading.contains(u"のうりょく"_qs));
    EXPECT_GT(reading.size(), longGloss.size() / 2);
}

}  // namespace

namespace {

// Every gloss of the word table reaches the Japanese voice as kana (and
// English for the English voice): no kanji named as a "Chinese letter", no
// digit read one by one.
TEST(SpeechText, LeavesNoKanjiOrDigitInAnyGlossOfTheWordTable) {
    const QStringList lines = Lines(TOLVIK_SPEECH_TEST_DATA "/../../data/words.tsv");
    EXPECT_GT(lines.size(), 4000);
    QStringList unread;
    for (const QString& line : lines) {
        const QString gloss = line.section(u'\t', 2, 2);
        for (const SpeechPart& part : JapaneseSpeech(Request(gloss))) {
            if (part.language != Language::Japanese) continue;
            for (const QChar c : part.text)
                if (c.isDigit() || (c >= u'\u4E00' && c <= u'\u9FFF') || c == u'々') unread << gloss + u" → "_qs + part.text;
        }
    }
    unread.removeDuplicates();
    EXPECT_TRUE(unread.isEmpty()) << qPrintable(unread.join(u'\n'));
}

}  // namespace
