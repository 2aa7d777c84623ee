// The speech program's choice of tag, text and voice, against a scripted
// voice object and token list.

#include "platform/Errors.h"
#include "platform/voice/Voice.h"
#include "speech/modSpeech.h"

#include <gtest/gtest.h>

using platform::RuntimeError;
using platform::voice::SpVoice;
using platform::voice::VoiceToken;
using platform::voice::VoiceTokenPtr;

namespace {

// Stands in for an installed voice: the tests give it a name and a Language attribute, and can
// make every attribute read throw, as a token whose registry data cannot be read would.
class ScriptedToken : public VoiceToken {
public:
    ScriptedToken(QString name, QString language, bool readable = true)
        : name_(std::move(name)), language_(std::move(language)), readable_(readable) {}

    // Throws for any attribute other than Name and Language, so the code under test can ask for
    // nothing else without the test seeing a failure.
    QString GetAttribute(const QString& attribute) const override {
        if (!readable_) throw RuntimeError("unreadable token");
        if (attribute == "Name") return name_;
        if (attribute == "Language") return language_;
        throw RuntimeError("no such attribute");
    }
    // Lets ScriptedVoice::Speak label each utterance with the voice that spoke it without going
    // through GetAttribute, which may throw.
    const QString& Name() const { return name_; }

private:
    QString name_;
    QString language_;
    bool readable_;
};

// Always a readable token; the unreadable ones are built with make_shared where a test needs them.
VoiceTokenPtr Token(const QString& name, const QString& language) {
    return std::make_shared<ScriptedToken>(name, language);
}

// What the scripted voice object does, and what it was asked to do.
struct Script {
    std::vector<VoiceTokenPtr> tokens;
    VoiceTokenPtr current;
    // Each flag makes the matching seam throw RuntimeError: creating the voice object, listing the
    // voices, changing the voice or speaking.
    bool createFails = false;
    bool listFails = false;
    bool changeFails = false;
    bool speakFails = false;

    // Counts GetVoices calls, so a test can tell whether a voice search happened at all.
    int listCalls = 0;
    // One entry per Speak call: the speaking token's name, "|", the text.
    QStringList spoken;
};

class ScriptedVoice : public SpVoice {
public:
    // Holds a reference, not a copy, so the fixture sees every SetVoice and Speak; the Script must
    // outlive the voice.
    explicit ScriptedVoice(Script& script) : script_(script) {}

    VoiceTokenPtr Voice() const override { return script_.current; }
    void SetVoice(const VoiceTokenPtr& token) override {
        // Throws before `current` is assigned, so a failed change leaves the old voice speaking.
        if (script_.changeFails) throw RuntimeError("cannot change the voice");
        script_.current = token;
    }
    std::vector<VoiceTokenPtr> GetVoices() const override {
        ++script_.listCalls;
        if (script_.listFails) throw RuntimeError("cannot list the voices");
        return script_.tokens;
    }
    void Speak(const QString& text) override {
        // A current token that is null or not a ScriptedToken is logged as "?".
        const auto* speaker = dynamic_cast<const ScriptedToken*>(script_.current.get());
        // The utterance is logged before the failure is thrown, so a failed Speak still shows up
        // exactly once in `spoken`.
        script_.spoken << (speaker ? speaker->Name() : QString("?")) + "|" + text;
        if (script_.speakFails) throw RuntimeError("cannot speak");
    }

private:
    Script& script_;
};

class SpeechMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory captures the fixture, so `createFails` is read when SpeechMain creates its
        // voice, not when SetUp runs; a test may set it afterwards.
        platform::voice::SetVoiceFactoryForTest([this]() -> std::unique_ptr<SpVoice> {
            if (script.createFails) throw RuntimeError("no speech engine");
            return std::make_unique<ScriptedVoice>(script);
        });
    }
    // Resets the factory so that the scripted voice, which points into this fixture, is not used
    // after the fixture is gone.
    void TearDown() override { platform::voice::SetVoiceFactoryForTest(nullptr); }

    QStringList Spoken(const QString& argumentText) {
        // Cleared first, so the result holds only what this one run said.
        script.spoken.clear();
        tolvik::SpeechMain(argumentText);
        return script.spoken;
    }

    // Two voices of each language, the current one not first in the list.
    void UseTwoVoicesEach() {
        script.tokens = {Token("ja-1", "411"), Token("en-1", "409;9"), Token("en-2", "409;9"),
                         Token("ja-2", "411")};
        // The current voice is en-2, not the first English one, so "en-1" in a result shows that
        // the list was searched rather than the current voice kept.
        script.current = script.tokens[2];
    }

    Script script;
};

TEST_F(SpeechMainTest, TrimsAndSplitsTheTagFromTheText) {
    UseTwoVoicesEach();
    struct Case {
        QString argumentText;
        QString spoken;
    };
    // The tag is the first four UTF-16 units after trimming blanks; only "eng " selects English
    // and anything else goes to Japanese. For example "a𠮷bc" is 'a', two surrogate halves and 'b'
    // as the tag, leaving "c".
    const Case cases[] = {
        {"eng hello", "en-1|hello"},
        {"   eng hello   ", "en-1|hello"},
        {"Eng hello", "ja-1|hello"},
        {"ENG HELLO", "ja-1|HELLO"},
        {"eng", "ja-1|"},
        {"eng ", "ja-1|"},
        {"", "ja-1|"},
        {"   ", "ja-1|"},
        {"jpn 能力，才能", "ja-1|能力，才能"},
        {"jpn  なになにの後で ", "ja-1| なになにの後で"},
        {"xyz abc", "ja-1|abc"},
        // Only blanks are trimmed, and only the blank ends the English tag.
        {"\teng hello", "ja-1| hello"},
        {"eng\thello", "ja-1|hello"},
        // The tag is four UTF-16 units, whatever they are.
        {"能力才能です", "ja-1|です"},
        {"a𠮷bc", "ja-1|c"},
        // The text is spoken as it stands, never interpreted.
        {"eng \"it's\" 'quoted'", "en-1|\"it's\" 'quoted'"},
        {"eng a; rm -rf ~", "en-1|a; rm -rf ~"},
        {"eng $(touch x) `id` | cat", "en-1|$(touch x) `id` | cat"},
        {"eng -v --help", "en-1|-v --help"},
        {"eng <speak>[[h@l'oU]]</speak>", "en-1|<speak>[[h@l'oU]]</speak>"},
    };
    for (const Case& c : cases) {
        // Reset for each case, since a run may have switched the current voice through SetVoice.
        UseTwoVoicesEach();
        EXPECT_EQ(Spoken(c.argumentText), QStringList{c.spoken}) << c.argumentText.toStdString();
    }
}

TEST_F(SpeechMainTest, TheFirstTokenOfTheExactLanguageSpeaks) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> tokens;  // name, Language
        QString english;                                  // spoken for "eng x"
        QString japanese;                                 // spoken for "jpn x"
    };
    const Case cases[] = {
        {"list order, not language order",
         {{"ja-1", "411"}, {"en-1", "409;9"}, {"en-2", "409;9"}, {"ja-2", "411"}},
         "en-1|x",
         "ja-1|x"},
        {"409 alone is not English", {{"en-409", "409"}, {"en-1", "409;9"}}, "en-1|x", ""},
        {"near misses never match",
         {{"a", "409;9 "}, {"b", " 411"}, {"c", "9;409"}, {"d", "411;409"}, {"e", "0411"}, {"f", ""}},
         "",
         ""},
        {"no Japanese voice", {{"en-1", "409;9"}}, "en-1|x", ""},
        {"no voices at all", {}, "", ""},
    };
    // An empty expected string means nothing is spoken, not speech in the default voice: join on
    // an empty list gives "".
    for (const Case& c : cases) {
        script.tokens.clear();
        for (const auto& [name, language] : c.tokens) script.tokens.push_back(Token(name, language));
        // Set again before each request, since the English run may have switched the voice.
        script.current = Token("default", "409;9");
        EXPECT_EQ(Spoken("eng x").join(","), c.english) << c.what;
        script.current = Token("default", "409;9");
        EXPECT_EQ(Spoken("jpn x").join(","), c.japanese) << c.what;
    }
}

TEST_F(SpeechMainTest, ATokenWhoseLanguageCannotBeReadIsPassedOver) {
    // Unreadable tokens and a null entry come before each readable match, so each must be skipped
    // for the search to reach ja-1 and en-1.
    script.tokens = {std::make_shared<ScriptedToken>("broken-ja", "411", false), Token("ja-1", "411"),
                     std::make_shared<ScriptedToken>("broken-en", "409;9", false), nullptr,
                     Token("en-1", "409;9")};
    script.current = Token("default", "");
    EXPECT_EQ(Spoken("jpn x"), QStringList{"ja-1|x"});
    EXPECT_EQ(Spoken("eng y"), QStringList{"en-1|y"});
}

TEST_F(SpeechMainTest, MicrosoftSamSpeaksEnglishWithoutASearch) {
    UseTwoVoicesEach();
    script.current = Token("Microsoft Sam", "409;9");
    EXPECT_EQ(Spoken("eng hello"), QStringList{"Microsoft Sam|hello"});
    // No GetVoices call: the current voice is kept without any search.
    EXPECT_EQ(script.listCalls, 0);

    // Japanese requests search the list whatever the current voice.
    EXPECT_EQ(Spoken("jpn 才能"), QStringList{"ja-1|才能"});
    EXPECT_EQ(script.listCalls, 1);
}

TEST_F(SpeechMainTest, AnyOtherCurrentVoiceLeadsToTheSearch) {
    // Only the exact, readable name counts: a different case, a trailing blank, an unreadable
    // token or no token at all each lead to the search.
    const VoiceTokenPtr others[] = {Token("microsoft sam", "409;9"), Token("Microsoft Sam ", "409;9"),
                                    std::make_shared<ScriptedToken>("Microsoft Sam", "409;9", false), nullptr};
    for (const VoiceTokenPtr& current : others) {
        UseTwoVoicesEach();
        script.current = current;
        EXPECT_EQ(Spoken("eng hello"), QStringList{"en-1|hello"});
    }
}

TEST_F(SpeechMainTest, AFailedVoiceChangeStillSpeaksWithTheCurrentVoice) {
    UseTwoVoicesEach();
    script.changeFails = true;
    // SetVoice throws, so en-2, the voice set by UseTwoVoicesEach, speaks even the Japanese text.
    EXPECT_EQ(Spoken("jpn 能力"), QStringList{"en-2|能力"});
    EXPECT_EQ(Spoken("eng hello"), QStringList{"en-2|hello"});
}

TEST_F(SpeechMainTest, OtherFailuresEndTheRunQuietly) {
    UseTwoVoicesEach();
    script.createFails = true;
    // SpeechMain must not let the RuntimeError escape; an escaped exception would fail the test.
    EXPECT_EQ(Spoken("eng hello"), QStringList{});

    script.createFails = false;
    script.listFails = true;
    EXPECT_EQ(Spoken("eng hello"), QStringList{});
    EXPECT_EQ(Spoken("jpn 能力"), QStringList{});

    // A failed utterance is not tried again.
    script.listFails = false;
    script.speakFails = true;
    // One entry only: the logged attempt, with no second try after the throw.
    EXPECT_EQ(Spoken("eng hello"), QStringList{"en-1|hello"});
}

TEST(SpeechArgumentText, JoinsTheArgumentsWithSingleBlanks) {
    EXPECT_EQ(tolvik::SpeechArgumentText({}), "");
    EXPECT_EQ(tolvik::SpeechArgumentText({"eng hello"}), "eng hello");
    EXPECT_EQ(tolvik::SpeechArgumentText({"eng", "hello"}), "eng hello");
    // The arguments are joined with one blank each and not trimmed: " eng " + " " + " a  b" + " "
    // + "" gives " eng   a  b ".
    EXPECT_EQ(tolvik::SpeechArgumentText({" eng ", " a  b", ""}), " eng   a  b ");
}

}  // namespace

// A text beyond the longest spoken (a megabyte, say) is cut to it, after
// the trimming and the tag, and never between the halves of a character
// outside the basic plane.
TEST_F(SpeechMainTest, ATextBeyondTheLongestSpokenIsCut) {
    const qsizetype longest = tolvik::kLongestSpokenText;
    const QString kana(longest, u'あ');
    struct Case {
        const char* what;
        QString argumentText;
        QString spoken;
    };
    // In "trimmed first" the text is longest+1 units once the blanks and tag are gone, so only the
    // final 'b' remains after the cut. In "a pair across the limit", longest-1 kana plus a
    // two-unit character make longest+1 units, and the whole character is dropped rather than
    // split. In "a pair ending at the limit", longest-2 kana plus the pair fill exactly `longest`
    // units, and only い is cut.
    const Case cases[] = {
        {"at the limit", "jpn " + kana, "ja-1|" + kana},
        {"one over", "jpn " + kana + "い", "ja-1|" + kana},
        {"a megabyte", "jpn " + QString(1'000'000, u'あ'), "ja-1|" + kana},
        {"trimmed first", "  eng " + QString(longest - 1, u'a') + "bc  ", "en-1|" + QString(longest - 1, u'a') + "b"},
        {"a pair across the limit", "jpn " + QString(longest - 1, u'あ') + "𠮷", "ja-1|" + QString(longest - 1, u'あ')},
        {"a pair ending at the limit", "jpn " + QString(longest - 2, u'あ') + "𠮷い",
         "ja-1|" + QString(longest - 2, u'あ') + "𠮷"},
    };
    for (const Case& c : cases) {
        // Reset per case so that each run starts from en-2 as the current voice.
        UseTwoVoicesEach();
        EXPECT_EQ(Spoken(c.argumentText), QStringList{c.spoken}) << c.what;
    }
}
