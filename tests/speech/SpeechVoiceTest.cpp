// The voice layer over espeak-ng: its tokens, voice changes, and speech
// heard through the WAV seam.

#include "WavReader.h"
#include "platform/Errors.h"
#include "platform/voice/Voice.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using platform::RuntimeError;
using platform::voice::CreateSpVoice;
using platform::voice::SpVoice;
using platform::voice::VoiceTokenPtr;
using speech_testing::ReadWav;
using speech_testing::Wav;

namespace {

// Joins the two attributes with a slash, for example "Japanese/411".
QString Describe(const VoiceTokenPtr& token) {
    return token->GetAttribute("Name") + "/" + token->GetAttribute("Language");
}

class SpeechVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Every `Speak` in these tests writes to this one file. `TearDown` unsets the variable so
        // it does not carry into other tests.
        qputenv(platform::voice::kWavFileVariable, WavPath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv(platform::voice::kWavFileVariable); }

    QString WavPath() const { return dir_.filePath("utterance.wav"); }

    // What `voice` says for `text`, read back from the WAV seam.
    Wav Heard(SpVoice& voice, const QString& text) {
        // Removing the old file first means a `Speak` that writes nothing cannot be read as the
        // previous utterance. The failed read then gives an empty `Wav` whose `Seconds()` is 0.
        QFile::remove(WavPath());
        voice.Speak(text);
        const std::optional<Wav> wav = ReadWav(WavPath());
        EXPECT_TRUE(wav.has_value()) << "no WAV file for " << text.toStdString();
        return wav.value_or(Wav{});
    }

    // The Japanese token is found by its "411" language code rather than by its position. On
    // failure the nullptr goes on to `SetVoice`, which throws.
    VoiceTokenPtr Japanese(SpVoice& voice) {
        for (const VoiceTokenPtr& token : voice.GetVoices())
            if (token->GetAttribute("Language") == "411") return token;
        ADD_FAILURE() << "no Japanese voice";
        return nullptr;
    }

private:
    QTemporaryDir dir_;
};

TEST_F(SpeechVoiceTest, ListsEnglishThenJapaneseAndStartsWithEnglish) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    const std::vector<VoiceTokenPtr> tokens = voice->GetVoices();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(Describe(tokens[0]), "English (America)/409;9");
    EXPECT_EQ(Describe(tokens[1]), "Japanese/411");
    EXPECT_EQ(voice->Voice(), tokens[0]);
    EXPECT_EQ(CreateSpVoice()->GetVoices()[1], tokens[1]) << "the same tokens for every voice object";
    // Unknown attributes throw, and attribute names are case-sensitive: "name" throws where "Name"
    // works.
    EXPECT_THROW(tokens[0]->GetAttribute("Gender"), RuntimeError);
    EXPECT_THROW(tokens[0]->GetAttribute("name"), RuntimeError);
}

TEST_F(SpeechVoiceTest, ChangesOnlyToItsOwnVoices) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    const VoiceTokenPtr japanese = voice->GetVoices()[1];
    voice->SetVoice(japanese);
    EXPECT_EQ(voice->Voice(), japanese);

    class Foreign : public platform::voice::VoiceToken {
        // This token answers "411" for every attribute, yet `SetVoice` still rejects it. Only
        // tokens that came from the voice's own list are accepted, and the rejected calls leave
        // the current voice unchanged.
        QString GetAttribute(const QString&) const override { return "411"; }
    };
    EXPECT_THROW(voice->SetVoice(std::make_shared<Foreign>()), RuntimeError);
    EXPECT_THROW(voice->SetVoice(nullptr), RuntimeError);
    EXPECT_EQ(voice->Voice(), japanese);
}

TEST_F(SpeechVoiceTest, WritesEnglishSpeechAsAWavFile) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    const Wav hello = Heard(*voice, "hello");
    EXPECT_EQ(hello.format, 1);
    EXPECT_EQ(hello.channels, 1);
    EXPECT_GT(hello.sampleRate, 8000);
    // A byte rate of twice the sample rate means 16-bit mono.
    EXPECT_EQ(hello.byteRate, hello.sampleRate * 2);
    EXPECT_GT(hello.Seconds(), 0.25);
    EXPECT_LT(hello.Seconds(), 1.5);
    EXPECT_GT(hello.Peak(), 3000) << "speech, not silence";
    EXPECT_GT(Heard(*voice, "hello, how are you today").Seconds(), hello.Seconds() + 0.5);
}

TEST_F(SpeechVoiceTest, MarkupAndPhonemeCodesAreSpokenAsText) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    const double hello = Heard(*voice, "hello").Seconds();
    // Read as markup or phonemes, each would be just "hello".
    EXPECT_GT(Heard(*voice, "<speak>hello</speak>").Seconds(), 2 * hello);
    EXPECT_GT(Heard(*voice, "[[h@l'oU]]").Seconds(), 2 * hello);
}

TEST_F(SpeechVoiceTest, TheJapaneseVoiceSpeaksKanjiAsTheirKanaReading) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    voice->SetVoice(Japanese(*voice));
    struct Case {
        QString written;
        QString kana;
    };
    const Case cases[] = {
        {"能力，才能", "のうりょく，さいのう"},
        {"１０億", "じゅうおく"},
        {"行った", "いった"},
        {"１７歳", "じゅうななさい"},
    };
    // Each written form must last within 5% of its kana reading. For example, a 1.0 s kana reading
    // allows 0.95 to 1.05 s. The 0.3 s floor keeps an empty reading from matching an empty result.
    for (const Case& c : cases) {
        const Wav written = Heard(*voice, c.written);
        const Wav kana = Heard(*voice, c.kana);
        EXPECT_GT(kana.Seconds(), 0.3) << c.kana.toStdString();
        EXPECT_NEAR(written.Seconds(), kana.Seconds(), 0.05 * kana.Seconds()) << c.written.toStdString();
    }
    // The number is spoken, not dropped.
    EXPECT_GT(Heard(*voice, "１０億").Seconds(), Heard(*voice, "億").Seconds() + 0.15);
}

// English in a gloss is spoken by the English voice within the one sound of
// the utterance (the order of the parts shows in the reading file below).
TEST_F(SpeechVoiceTest, TheJapaneseVoiceLeavesEnglishToTheEnglishVoiceInPlace) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    const Wav english = Heard(*voice, "on behalf of");
    voice->SetVoice(Japanese(*voice));
    const Wav japanese = Heard(*voice, "でなになにに代わって");
    const Wav gloss = Heard(*voice, "on behalf ofでなになにに代わって");

    // With a 2% tolerance, the mixed text must last as long as both parts together. That shows
    // both voices spoke into the one WAV and neither part was dropped.
    EXPECT_NEAR(gloss.Seconds(), english.Seconds() + japanese.Seconds(), 0.02 * gloss.Seconds()) << "one sound";
    // Spelled by the Japanese voice, the letters would take far longer.
    EXPECT_LT(english.Seconds(), 1.5);
}

// The diagnosis seam: one line per utterance with the text of each part.
TEST_F(SpeechVoiceTest, WritesWhatItReadsToTheReadingFile) {
    const QString path = WavPath() + ".txt";
    // The variable is set before the voice exists and unset only after the last `Speak`. The
    // expected text shows that a newline is read as a space, that kanji are written as kana, and
    // that the English part is set off by tabs.
    qputenv(platform::voice::kReadingFileVariable, path.toLocal8Bit());
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    voice->Speak("hello\nthere");
    voice->SetVoice(Japanese(*voice));
    voice->Speak("（on behalf ofで）なになにに代わって");
    voice->Speak("１７歳");
    qunsetenv(platform::voice::kReadingFileVariable);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "hello there\n"
              "（\ton behalf of\tで）なになににかわって\n"
              "じゅうななさい\n");
}

TEST_F(SpeechVoiceTest, AnEmptyTextIsSilent) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    voice->SetVoice(Japanese(*voice));
    // Even empty text must still produce a readable WAV file, because `Heard` expects one. It must
    // hold no sample other than 0.
    EXPECT_EQ(Heard(*voice, "").Peak(), 0);
}

TEST_F(SpeechVoiceTest, AnUnwritableWavFileIsAFailure) {
    const std::unique_ptr<SpVoice> voice = CreateSpVoice();
    // The path is changed after the voice is created, so the voice must read the variable when it
    // speaks. The path goes under "utterance.wav", which is not a folder.
    qputenv(platform::voice::kWavFileVariable, (WavPath() + "/missing/folder.wav").toLocal8Bit());
    EXPECT_THROW(voice->Speak("hello"), RuntimeError);
}

}  // namespace
