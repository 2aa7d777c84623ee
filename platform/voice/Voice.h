#pragma once
#include "platform/voice/SpeechText.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The voice object the speech program talks to: a current voice, the
// installed voice tokens in a fixed order, and synchronous speech of plain
// text. Every call that fails raises platform::RuntimeError.
namespace platform::voice {

// One installed voice, described by its attributes: "Name", and "Language"
// as a list of hexadecimal language identifiers ("409;9" American English,
// "411" Japanese). Reading an attribute the token does not carry raises.
class VoiceToken {
public:
    virtual ~VoiceToken() = default;
    virtual QString GetAttribute(const QString& name) const = 0;
};

using VoiceTokenPtr = std::shared_ptr<const VoiceToken>;

class SpVoice {
public:
    virtual ~SpVoice() = default;

    // The token of the speaking voice; a new object starts with the default.
    virtual VoiceTokenPtr Voice() const = 0;
    // Makes `token` the speaking voice. Raises, and keeps the current voice,
    // when the token is not one of this object's voices.
    virtual void SetVoice(const VoiceTokenPtr& token) = 0;
    // All installed voices, always in the same order.
    virtual std::vector<VoiceTokenPtr> GetVoices() const = 0;
    // Speaks `text` as plain text with the speaking voice and returns when
    // the utterance is over; the Japanese voice leaves ASCII English in it to
    // the English voice, in its place, within the same sound. With
    // TOLVIK_SPEECH_WAV naming a file, the utterance is written there as a
    // WAV file instead of being played. With TOLVIK_SPEECH_READING naming a
    // file, one line is appended to it for the utterance: the text handed to
    // the engine for each part, in order, separated by tabs (UTF-8).
    virtual void Speak(const QString& text) = 0;
};

// Creates a voice object over the installed speech engine.
std::unique_ptr<SpVoice> CreateSpVoice();

// Seam for tests: while set, CreateSpVoice returns what `factory` makes
// (which may raise, as a missing engine would).
using VoiceFactory = std::function<std::unique_ptr<SpVoice>()>;
void SetVoiceFactoryForTest(VoiceFactory factory);

// Called with the length of each stretch of sound as it is made, before it
// is played: what a caller needs to bound a run by the length of its
// utterance. Empty for none.
using AudioMadeListener = std::function<void(std::chrono::microseconds)>;
void SetAudioMadeListener(AudioMadeListener listener);
// What a voice calls as it makes each stretch of sound.
void AudioMade(std::chrono::microseconds length);

// What the engine makes of `text` with the voice of `language`, as its
// phoneme names (espeak-ng's notation), clause by clause with " | " after
// each, without making sound: what a voice says, checked without listening.
// A stretch the voice hands to another language's voice, a symbol it names
// in English for one, comes between marks of the languages, "(en)" and
// "(ja)". Raises when the engine is not installed.
QString EnginePhonemes(Language language, const QString& text);

// Names of the attributes and the environment variables above.
inline const QString kNameAttribute = QStringLiteral("Name");
inline const QString kLanguageAttribute = QStringLiteral("Language");
inline constexpr const char* kWavFileVariable = "TOLVIK_SPEECH_WAV";
inline constexpr const char* kReadingFileVariable = "TOLVIK_SPEECH_READING";

}  // namespace platform::voice
