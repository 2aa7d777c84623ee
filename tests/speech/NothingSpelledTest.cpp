// Nothing a gloss holds is named by the Japanese voice: what the reading
// step hands it is checked in the voice's own phoneme output, where a
// symbol the voice cannot read shows as a switch to the English voice
// ("(en)dZ'ap@ni:z(ja)l'et@", "Japanese letter"), or as a character named
// by its code ("l'et@" and its digits).

#include "platform/voice/SpeechText.h"
#include "platform/voice/Voice.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using platform::voice::EnginePhonemes;
using platform::voice::JapaneseSpeech;
using platform::voice::Language;
using platform::voice::SpeechPart;

namespace {

QStringList Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool HasLatinLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// Where the Japanese voice, given a text without a Latin letter, names a
// character: each Japanese part with its phonemes; empty when none.
QStringList Spelled(const QString& text) {
    static const QRegularExpression kNamed(uR"(\([a-z]{2,3}(-[a-z]+)?\)|l'et@)"_qs);
    QStringList spelled;
    for (const SpeechPart& part : JapaneseSpeech(text)) {
        if (part.language != Language::Japanese || HasLatinLetter(part.text)) continue;
        const QString phonemes = EnginePhonemes(Language::Japanese, part.text);
        if (phonemes.contains(kNamed)) spelled << text + u" → "_qs + part.text + u" → "_qs + phonemes;
    }
    return spelled;
}

TEST(NothingSpelled, TheCheckSeesTheVoiceNameACharacter) {
    EXPECT_TRUE(EnginePhonemes(Language::Japanese, u"こえ・おと"_qs).contains(u"(en)"_qs));
    EXPECT_TRUE(EnginePhonemes(Language::Japanese, u"〆"_qs).contains(u"l'et@"_qs));
    EXPECT_FALSE(EnginePhonemes(Language::Japanese, u"こえ，おと"_qs).contains(u"(en)"_qs));
    EXPECT_EQ(EnginePhonemes(Language::Japanese, u"こえ，おと"_qs), u"k'oe | 'oto | "_qs);
}

// Every gloss of the word table as the trainer sends it, "～" read なになに.
TEST(NothingSpelled, NoGlossOfTheWordTable) {
    const QStringList lines = Lines(TOLVIK_SPEECH_TEST_DATA "/../../data/words.tsv");
    EXPECT_GT(lines.size(), 4000);
    QStringList spelled;
    for (const QString& line : lines)
        spelled << Spelled(line.section(u'\t', 2, 2).replace(u'～', u"なになに"_qs));
    EXPECT_TRUE(spelled.isEmpty()) << qPrintable(spelled.join(u'\n'));
}

// The symbols a user may type into a gloss, on a Japanese keyboard or from
// the input method's symbol list, each alone, between kana, after a kanji
// word, and next to numbers.
TEST(NothingSpelled, NoTypedSymbol) {
    const QString symbols =
        u"・･〜～※♪→←↑↓⇒⇔／…‥ーｰ―‐－−–—＋＝＜＞＊＃＄％＆＠＼｜＾＿｀￥℃°±×÷≠≦≧∞○●◎△▲▽▼□■◇◆☆★〒〃々〆〇"
        u"、。，．「」『』【】〈〉《》〔〕（）［］｛｝！？：；＂＇‘’“”"
        u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"_qs;
    QStringList spelled;
    for (const QChar symbol : symbols) {
        const QString s(symbol);
        for (const QString& text : {s, u"あ"_qs + s + u"い"_qs, u"音"_qs + s + u"声"_qs, u"３"_qs + s + u"５人"_qs,
                                    s + u"５"_qs, s + s + u"かな"_qs})
            spelled << Spelled(text);
    }
    EXPECT_TRUE(spelled.isEmpty()) << qPrintable(spelled.join(u'\n'));
}

}  // namespace
