/*
 * Pins down the kanji sets that KanjiSetMake fills into KanjiSets, indexed 1 to kKanjiSetCount.
 * The tests check their sizes, names, first and last kanji, their exact texts by digest, how the
 * sets overlap, and that making them again restores them.
 */
#include "exercises/modGakushu.h"

#include <QCryptographicHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace tolvik;

namespace {

// Keeps one entry per distinct UTF-16 unit, so comparing its size with the text's length detects a
// repeated kanji.
QSet<QChar> Kanji(const QString& text) { return QSet<QChar>(text.begin(), text.end()); }

QSet<QChar> Union(int first, int last) {
    QSet<QChar> all;
    for (int n = first; n <= last; ++n) all.unite(Kanji(KanjiSets[n]));
    return all;
}

}  // namespace

TEST(KanjiSets, HoldTheirKanjiInOrder) {
    KanjiSetMake();
    struct Case {
        int size;
        const char16_t* name;
        const char16_t* first3;
        char16_t last;
    };
    // Entry n − 1 describes set n, because KanjiSets starts at 1.
    const Case sets[] = {
        {80, u"小学１年漢字", u"一右雨", u'六'},    {160, u"小学２年漢字", u"引羽雲", u'話'},
        {200, u"小学３年漢字", u"悪安暗", u'和'},   {200, u"小学４年漢字", u"愛案以", u'録'},
        {185, u"小学５年漢字", u"圧移因", u'領'},   {181, u"小学６年漢字", u"異遺域", u'論'},
        {471, u"中学漢字（１）", u"乙又了", u'豚'}, {467, u"中学漢字（２）", u"軟猫粘", u'鑑'},
        {427, u"常用漢字（１）", u"亜哀挨", u'玉'}, {427, u"常用漢字（２）", u"巾斤均", u'蛇'},
        {429, u"常用漢字（３）", u"尺借酌", u'遜'}, {427, u"常用漢字（４）", u"他多汰", u'肘'},
        {426, u"常用漢字（５）", u"匹必泌", u'腕'},
    };
    int total = 0;
    for (int n = 1; n <= kKanjiSetCount; ++n) {
        const Case& c = sets[n - 1];
        const QString& set = KanjiSets[n];
        EXPECT_EQ(set.size(), c.size) << n;
        EXPECT_EQ(Kanji(set).size(), c.size) << n << ": a kanji twice";
        EXPECT_EQ(KanjiSetName(n), QString::fromUtf16(c.name));
        EXPECT_TRUE(set.startsWith(QString::fromUtf16(c.first3))) << n;
        EXPECT_EQ(set.back(), QChar(c.last)) << n;
        // Each unit must lie in the CJK Unified Ideographs block, so no kana, punctuation or
        // surrogate half slips in.
        for (QChar k : set) EXPECT_TRUE(k.unicode() >= 0x4E00 && k.unicode() <= 0x9FFF) << n;
        total += set.size();
    }
    // The school years give 1006, middle school 471 + 467 = 938 and common use 2136, and 1006 +
    // 938 + 2136 = 4080.
    EXPECT_EQ(total, 4080);
}

// Each set's whole text, order included: the SHA-256 of its UTF-8 bytes.
TEST(KanjiSets, HoldExactlyTheirTexts) {
    KanjiSetMake();
    const char* const digests[] = {
        "9d05f8cb7f4ea2b58376e6429670155599369d2e8217c69d8b8b0a51ba4a7e6a",
        "bc882a651a58bd1ef97bda65ef2a0b4f5e5666147c497efbbe28ae222a9d156c",
        "603eb4fe7f5cef2446de12319dbf6885a80bce46163175dfd871b955aaf3edd7",
        "407f7bc5699e8dccf9f37e1ee2f806b599c143630e67138dbbd169dd7a8fa14b",
        "dc35807af80d653cad89e42897c72ae67bae01fe8af8ff03d36d77052e86fcfc",
        "62d9180dcd740d912cf5fc6c5582ec0e80b64f12bec1a52f863aeec3ef8548d0",
        "aa6ac9c69a099d7bc07652cf6b55bf9bcde499079c7291e70e49403612edecbd",
        "c4fdfa1577fb2949cc6c9ea4261dac1df8e66581f8f6f6d52187b57470d202f5",
        "e02de769e308de3a94cda25c1de2c09cfeb134e6b9a0546cb07cd1dcb8487a51",
        "b594727897e96916d87f8990d8629917e5748a23dbb71c4fd23efc379ec13561",
        "a773f6427ee4e6ad4056eb6f60543c47ec4cf8377d2cdc4837054f27b32af237",
        "876ed3a8aa53d6e9cf206a98594881c31cd12b0a86b81ec660021808d47c5f25",
        "47c585451cfc872be960411313db6e97597fb769fdb173eabf1eef92c9046406",
    };
    // Changing a single kanji or the order changes the digest; toHex gives lowercase hex, as the
    // digests are written.
    for (int n = 1; n <= kKanjiSetCount; ++n)
        EXPECT_EQ(QCryptographicHash::hash(KanjiSets[n].toUtf8(), QCryptographicHash::Sha256).toHex(), digests[n - 1])
            << "set " << n;
}

TEST(KanjiSets, OverlapAsTheCurriculaDo) {
    KanjiSetMake();
    // Each union size equals the sum of its sets' sizes (80 + 160 + 200 + 200 + 185 + 181 = 1006),
    // which holds only when no kanji occurs in two of them.
    EXPECT_EQ(Union(1, 6).size(), 1006);  // the six school years share nothing
    EXPECT_EQ(Union(1, 8).size(), 1944);  // nor do the two middle-school parts
    EXPECT_EQ(Union(9, 13).size(), 2136); // the five common-use parts share nothing
    const QSet<QChar> school = Union(1, 8), common = Union(9, 13);
    QSet<QChar> onlySchool = school - common;
    EXPECT_EQ(onlySchool, QSet<QChar>({u'勺', u'匁', u'脹', u'銑', u'錘'}));
    // The school sets share 1944 − 5 = 1939 kanji with the common-use sets, which leaves 2136 −
    // 1939 = 197 found only in the common-use sets.
    EXPECT_EQ((common - school).size(), 197);
}

TEST(KanjiSets, MakingThemTwiceGivesTheSameSets) {
    KanjiSetMake();
    const auto first = KanjiSets;
    // Clobbering one set shows that the second call rebuilds every set instead of keeping sets
    // already filled in.
    KanjiSets[3] = "x";
    KanjiSetMake();
    EXPECT_EQ(KanjiSets, first);
}
