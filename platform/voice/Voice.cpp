#include "platform/voice/Voice.h"

#include "platform/Errors.h"
#include "platform/voice/SpeechText.h"
#include "platform/voice/WavFile.h"

#include <QByteArray>
#include <cstdint>
#include <espeak-ng/espeak_ng.h>
#include <mutex>

namespace platform::voice {
namespace {

VoiceFactory& Factory() {
    static VoiceFactory factory;
    return factory;
}

enum class Reading { AsWritten, Japanese };

class EngineVoiceToken : public VoiceToken {
public:
    EngineVoiceToken(QString name, QString language, QByteArray engineVoice, Reading reading)
        : name_(std::move(name)), language_(std::move(language)), engineVoice_(std::move(engineVoice)),
          reading_(reading) {}

    QString GetAttribute(const QString& attribute) const override {
        if (attribute == kNameAttribute) return name_;
        if (attribute == kLanguageAttribute) return language_;
        throw RuntimeError("the voice has no such attribute");
    }

    const QByteArray& EngineVoice() const { return engineVoice_; }

    QString TextToSpeak(const QString& text) const {
        const QString plain = PlainText(text);
        return reading_ == Reading::Japanese ? JapaneseReading(plain) : plain;
    }

private:
    QString name_;
    QString language_;
    QByteArray engineVoice_;
    Reading reading_;
};

using EngineVoiceTokenPtr = std::shared_ptr<const EngineVoiceToken>;

// The installed voices in the order they are listed; the first is the
// default. Each maps to an espeak-ng voice.
const std::vector<EngineVoiceTokenPtr>& InstalledVoices() {
    static const std::vector<EngineVoiceTokenPtr> voices{
        std::make_shared<const EngineVoiceToken>("English (America)", "409;9", "en-us", Reading::AsWritten),
        std::make_shared<const EngineVoiceToken>("Japanese", "411", "ja", Reading::Japanese),
    };
    return voices;
}

void Check(espeak_ng_STATUS status, const char* what) {
    if (status != ENS_OK) throw RuntimeError(what);
}

// Samples of the utterance being written to a WAV file; empty otherwise.
std::vector<std::int16_t>* g_samples = nullptr;

int CollectSamples(short* wav, int count, espeak_EVENT*) {
    if (g_samples && wav && count > 0) g_samples->insert(g_samples->end(), wav, wav + count);
    return 0;  // go on
}

// espeak-ng, set up once per process. Its output is synchronous either
// way: played on the sound device, or handed back for a WAV file.
class Engine {
public:
    static Engine& Instance() {
        static Engine engine;
        return engine;
    }

    ~Engine() { espeak_ng_Terminate(); }

    void Speak(const QByteArray& engineVoice, const QString& text, const QString& wavPath) {
        const std::lock_guard lock(mutex_);
        const int mode = wavPath.isEmpty() ? ENOUTPUT_MODE_SYNCHRONOUS | ENOUTPUT_MODE_SPEAK_AUDIO
                                           : ENOUTPUT_MODE_SYNCHRONOUS;
        if (mode != outputMode_) {
            outputMode_ = -1;
            Check(espeak_ng_InitializeOutput(static_cast<espeak_ng_OUTPUT_MODE>(mode), 0, nullptr),
                  "espeak-ng has no output");
            outputMode_ = mode;
        }
        Check(espeak_ng_SetVoiceByName(engineVoice.constData()), "espeak-ng has no such voice");

        std::vector<std::int16_t> samples;
        struct Collecting {
            explicit Collecting(std::vector<std::int16_t>* into) { g_samples = into; }
            ~Collecting() { g_samples = nullptr; }
        } collecting(wavPath.isEmpty() ? nullptr : &samples);
        const QByteArray utf8 = text.toUtf8();
        // Plain UTF-8 text: neither markup nor phoneme input is read.
        Check(espeak_ng_Synthesize(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                   nullptr, nullptr),
              "espeak-ng could not speak");
        Check(espeak_ng_Synchronize(), "espeak-ng could not finish");
        if (!wavPath.isEmpty()) WriteWavFile(wavPath, espeak_ng_GetSampleRate(), samples);
    }

private:
    Engine() {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        Check(status, "espeak-ng is not installed");
        espeak_SetSynthCallback(CollectSamples);
    }

    std::mutex mutex_;
    int outputMode_ = -1;
};

class EngineVoice : public SpVoice {
public:
    EngineVoice() : current_(InstalledVoices().front()) {}

    VoiceTokenPtr Voice() const override { return current_; }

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
        Engine::Instance().Speak(current_->EngineVoice(), current_->TextToSpeak(text),
                                 qEnvironmentVariable(kWavFileVariable));
    }

private:
    EngineVoiceTokenPtr current_;
};

}  // namespace

std::unique_ptr<SpVoice> CreateSpVoice() {
    if (Factory()) return Factory()();
    Engine::Instance();
    return std::make_unique<EngineVoice>();
}

void SetVoiceFactoryForTest(VoiceFactory factory) { Factory() = std::move(factory); }

}  // namespace platform::voice
