/*
 * Turns text into sound with espeak-ng. The current voice token splits the text into parts by
 * language, running the Japanese preparation only for the Japanese voice. The engine then
 * synthesizes each part in turn with the matching engine voice, and its synchronous callback hands
 * the samples to a sink that plays them on the sound device or collects them for a WAV file. The
 * engine is one process-wide object whose mutex guards g_sink and g_sampleRate, the state shared
 * between Speak and the callback. A test factory can replace the voice entirely, and an optional
 * listener is told the length of each chunk of audio made.
 */
#include "platform/voice/Voice.h"

#include "platform/Errors.h"
#include "platform/voice/SpeechText.h"
#include "platform/voice/WavFile.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstdint>
#include <espeak-ng/espeak_ng.h>
#include <mutex>
#include <pcaudiolib/audio.h>

namespace platform::voice {
namespace {

// A function-local static exists on first use whatever the order of static initialisation, and
// stays empty until a test sets it.
VoiceFactory& Factory() {
    static VoiceFactory factory;
    return factory;
}

AudioMadeListener& Listener() {
    static AudioMadeListener listener;
    return listener;
}

const QByteArray kEnglishEngineVoice = "en-us";
const QByteArray kJapaneseEngineVoice = "ja";

// reading_ decides whether text goes through JapaneseSpeech or is read whole by the English voice.
class EngineVoiceToken : public VoiceToken {
public:
    EngineVoiceToken(QString name, QString language, Language reading)
        : name_(std::move(name)), language_(std::move(language)), reading_(reading) {}

    QString GetAttribute(const QString& attribute) const override {
        if (attribute == kNameAttribute) return name_;
        if (attribute == kLanguageAttribute) return language_;
        throw RuntimeError("the voice has no such attribute");
    }

    // Control characters become blanks for both voices before any splitting.
    std::vector<SpeechPart> PartsToSpeak(const QString& text) const {
        const QString plain = PlainText(text);
        if (reading_ == Language::Japanese) return JapaneseSpeech(plain);
        return {{Language::English, plain}};
    }

private:
    QString name_;
    QString language_;
    Language reading_;
};

using EngineVoiceTokenPtr = std::shared_ptr<const EngineVoiceToken>;

// The installed voices in the order they are listed; the first is the
// default.
const std::vector<EngineVoiceTokenPtr>& InstalledVoices() {
    // Built once; SetVoice matches tokens by pointer against these very objects.
    static const std::vector<EngineVoiceTokenPtr> voices{
        std::make_shared<const EngineVoiceToken>("English (America)", "409;9", Language::English),
        std::make_shared<const EngineVoiceToken>("Japanese", "411", Language::Japanese),
    };
    return voices;
}

void Check(espeak_ng_STATUS status, const char* what) {
    if (status != ENS_OK) throw RuntimeError(what);
}

// Where the samples of an utterance go: the sound device, or a WAV file.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(const short* samples, int count) = 0;
    virtual void Finish() = 0;
};

class WavSink : public Sink {
public:
    WavSink(QString path, int rate) : path_(std::move(path)), rate_(rate) {}
    void Write(const short* samples, int count) override { samples_.insert(samples_.end(), samples, samples + count); }
    void Finish() override { WriteWavFile(path_, rate_, samples_); }

private:
    QString path_;
    int rate_;
    std::vector<std::int16_t> samples_;
};

// The default sound device; a write returns when the device has taken the
// samples, so the utterance plays as it is made.
class DeviceSink : public Sink {
public:
    // The device is opened mono, S16LE, at the engine's rate. If opening fails, the object is
    // destroyed here because the destructor does not run after a constructor throws.
    explicit DeviceSink(int rate) : device_(create_audio_device_object(nullptr, "Orvane", "Speech")) {
        if (!device_) throw RuntimeError("no sound device");
        if (audio_object_open(device_, AUDIO_OBJECT_FORMAT_S16LE, std::uint32_t(rate), 1) != 0) {
            audio_object_destroy(device_);
            throw RuntimeError("the sound device cannot be opened");
        }
    }
    ~DeviceSink() override {
        audio_object_close(device_);
        audio_object_destroy(device_);
    }
    // After one failed write, the rest of the utterance is dropped and Finish skips the drain.
    void Write(const short* samples, int count) override {
        if (failed_) return;
        failed_ = audio_object_write(device_, samples, std::size_t(count) * sizeof(short)) != 0;
    }
    void Finish() override {
        if (!failed_) audio_object_drain(device_);
    }

private:
    audio_object* device_;
    bool failed_ = false;
};

// The sink of the utterance being made.
Sink* g_sink = nullptr;
int g_sampleRate = 0;

// espeak-ng calls this from inside espeak_ng_Synthesize. The length comes from the sample count:
// 11025 samples at 22050 Hz give 500000 µs. With no sink, as in the silent synthesis of Phonemes,
// the samples are ignored.
int TakeSamples(short* wav, int count, espeak_EVENT*) {
    if (!g_sink || !wav || count <= 0) return 0;
    AudioMade(std::chrono::microseconds(std::int64_t(count) * 1000000 / g_sampleRate));
    g_sink->Write(wav, count);
    return 0;  // go on
}

// espeak-ng, set up once per process, making sound in this process's hands
// so that one utterance of several voices is one sound.
class Engine {
public:
    static Engine& Instance() {
        static Engine engine;
        return engine;
    }

    ~Engine() { espeak_ng_Terminate(); }

    // Each espeak_TextToPhonemes call consumes one clause and advances rest, which becomes null at
    // the end. Clauses are joined by " | ", including a trailing one.
    QString Phonemes(Language language, const QString& text) {
        const std::lock_guard lock(mutex_);
        SetVoice(language);
        const QByteArray utf8 = text.toUtf8();
        const void* rest = utf8.constData();
        QString phonemes;
        while (rest) {
            const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, 0);
            if (clause) phonemes += QString::fromUtf8(clause) + u" | "_qs;
        }
        // The engine frees the copy of the voice that a change of voice
        // makes only when it next synthesizes: an empty, silent synthesis
        // (g_sink is unset) lets it go, so that no call leaves one behind.
        Check(SynthesizeIn(language, QString()), "espeak-ng could not finish");
        return phonemes;
    }

    void Speak(const std::vector<SpeechPart>& parts, const QString& wavPath) {
        const std::lock_guard lock(mutex_);
        // The rate is read before the sink is made, so the device and the WAV header agree.
        g_sampleRate = espeak_ng_GetSampleRate();
        std::unique_ptr<Sink> sink;
        if (wavPath.isEmpty()) sink = std::make_unique<DeviceSink>(g_sampleRate);
        else sink = std::make_unique<WavSink>(wavPath, g_sampleRate);
        // Taking clears g_sink even when a Check throws. Because it is declared after sink, it is
        // destroyed first, so the callback never sees a freed sink.
        struct Taking {
            explicit Taking(Sink* sink) { g_sink = sink; }
            ~Taking() { g_sink = nullptr; }
        } taking(sink.get());
        // All parts go to one sink in order, so a mixed-language utterance is one sound or one
        // file. Finish runs only if every part succeeded.
        for (const SpeechPart& part : parts) Check(SynthesizeIn(part.language, part.text), "espeak-ng could not speak");
        sink->Finish();
    }

private:
    // Plain UTF-8 text: neither markup nor phoneme input is read.
    static espeak_ng_STATUS SynthesizeIn(Language language, const QString& text) {
        SetVoice(language);
        const QByteArray utf8 = text.toUtf8();
        // The size includes the terminating NUL. In synchronous output mode, Synchronize returns
        // once the callback has received every sample.
        const espeak_ng_STATUS status = espeak_ng_Synthesize(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                                             espeakCHARS_UTF8, nullptr, nullptr);
        return status == ENS_OK ? espeak_ng_Synchronize() : status;
    }

    static void SetVoice(Language language) {
        Check(espeak_ng_SetVoiceByName(language == Language::Japanese ? kJapaneseEngineVoice.constData()
                                                                      : kEnglishEngineVoice.constData()),
              "espeak-ng has no such voice");
    }

    // If this constructor throws, the static in Instance is not initialised, so the next call
    // tries again.
    Engine() {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        Check(status, "espeak-ng is not installed");
        // Synchronous mode leaves playback to this code: samples arrive only through TakeSamples.
        Check(espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr), "espeak-ng has no output");
        espeak_SetSynthCallback(TakeSamples);
    }

    std::mutex mutex_;
};

// The diagnosis seam: the texts the engine is given, one line per utterance.
void RecordReading(const std::vector<SpeechPart>& parts) {
    // An unset or empty variable records nothing. Otherwise each utterance appends one line with
    // its parts joined by tabs.
    const QString path = qEnvironmentVariable(kReadingFileVariable);
    if (path.isEmpty()) return;
    QStringList texts;
    for (const SpeechPart& part : parts) texts << part.text;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(texts.join(u'\t').toUtf8() + '\n');
}

class EngineVoice : public SpVoice {
public:
    // A new voice starts on the first installed voice, English.
    EngineVoice() : current_(InstalledVoices().front()) {}

    VoiceTokenPtr Voice() const override { return current_; }

    // Matching is by pointer, so a token from elsewhere throws even if its attributes are equal.
    void SetVoice(const VoiceTokenPtr& token) override {
        for (const EngineVoiceTokenPtr& installed : InstalledVoices()) {
            if (installed != token) continue;
            current_ = installed;
            return;
        }
        throw RuntimeError("not an installed voice");
    }

    std::vector<VoiceTokenPtr> GetVoices() const override {
        return {InstalledVoices().begin(), InstalledVoices().end()};
    }

    void Speak(const QString& text) override {
        const std::vector<SpeechPart> parts = current_->PartsToSpeak(text);
        RecordReading(parts);
        // An unset or empty WAV variable means the utterance plays on the device.
        Engine::Instance().Speak(parts, qEnvironmentVariable(kWavFileVariable));
    }

private:
    EngineVoiceTokenPtr current_;
};

}  // namespace

// A test factory takes precedence. Otherwise the engine is created now, so a missing espeak-ng
// throws here rather than at the first Speak.
std::unique_ptr<SpVoice> CreateSpVoice() {
    if (Factory()) return Factory()();
    Engine::Instance();
    return std::make_unique<EngineVoice>();
}

// Takes the same lock as Speak, so it never runs during an utterance.
QString EnginePhonemes(Language language, const QString& text) {
    return Engine::Instance().Phonemes(language, text);
}

void SetVoiceFactoryForTest(VoiceFactory factory) { Factory() = std::move(factory); }

void SetAudioMadeListener(AudioMadeListener listener) { Listener() = std::move(listener); }

// Called on the synthesis path for every chunk, before the chunk is written to the sink.
void AudioMade(std::chrono::microseconds length) {
    if (Listener()) Listener()(length);
}

}  // namespace platform::voice
