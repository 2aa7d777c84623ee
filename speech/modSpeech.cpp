#include "speech/modSpeech.h"

#include "platform/Text.h"
#include "platform/voice/Voice.h"

namespace tolvik {
namespace {

using platform::voice::SpVoice;
using platform::voice::VoiceTokenPtr;

const QString kEnglishTag = QStringLiteral("eng ");
constexpr qsizetype kTagLength = 4;
const QString kSamName = QStringLiteral("Microsoft Sam");
const QString kEnglishLanguage = QStringLiteral("409;9");
const QString kJapaneseLanguage = QStringLiteral("411");

// Runs one step of the program; a step that fails is skipped.
template <typename Step>
void Try(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

// Speaks with the first voice whose "Language" is `language`; nothing when
// there is none. A token whose attribute cannot be read does not match; when
// the voice cannot be changed, the current voice speaks.
void SpeakWithFirstVoiceOf(SpVoice& voice, const QString& language, const QString& text) {
    std::vector<VoiceTokenPtr> tokens;
    Try([&] { tokens = voice.GetVoices(); });
    for (const VoiceTokenPtr& token : tokens) {
        QString tokenLanguage;
        Try([&] {
            if (token) tokenLanguage = token->GetAttribute(platform::voice::kLanguageAttribute);
        });
        if (tokenLanguage != language) continue;
        Try([&] { voice.SetVoice(token); });
        Try([&] { voice.Speak(text); });
        return;
    }
}

// The text cut to kLongestSpokenText, never between the two halves of a
// character outside the basic plane.
QString CutToLongestSpoken(const QString& text) {
    if (text.size() <= kLongestSpokenText) return text;
    qsizetype length = kLongestSpokenText;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

}  // namespace

QString SpeechArgumentText(const QStringList& arguments) { return arguments.join(u' '); }

void SpeechMain(const QString& argumentText) {
    std::unique_ptr<SpVoice> voice;
    Try([&] { voice = platform::voice::CreateSpVoice(); });

    const QString arguments = platform::TrimBlanks(argumentText);
    const QString tag = arguments.left(kTagLength);
    const QString text = CutToLongestSpoken(arguments.mid(kTagLength));

    // Without the voice object every later step fails.
    if (!voice) return;
    if (tag == kEnglishTag) {
        // A current voice of this name speaks English as it stands.
        QString name;
        Try([&] {
            if (const VoiceTokenPtr current = voice->Voice())
                name = current->GetAttribute(platform::voice::kNameAttribute);
        });
        if (name == kSamName) {
            Try([&] { voice->Speak(text); });
            return;
        }
        SpeakWithFirstVoiceOf(*voice, kEnglishLanguage, text);
    } else {
        SpeakWithFirstVoiceOf(*voice, kJapaneseLanguage, text);
    }
}

}  // namespace tolvik
