// The bound on a whole speech run: the length of the sound it makes plus a
// margin, so that a long utterance plays to its end and a stuck sound device
// still ends the run.

#include "platform/voice/Voice.h"
#include "speech/SpeechRun.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using platform::voice::SpVoice;
using platform::voice::VoiceTokenPtr;

namespace {

class JapaneseToken : public platform::voice::VoiceToken {
public:
    QString GetAttribute(const QString& name) const override { return name == "Language" ? "411" : "Japanese"; }
};

// A voice on a sound device that plays in real time: it makes `sound` in
// stretches of 100 ms and hands each to the device, which takes as long as
// the stretch lasts; a stuck device takes the first stretch and then never
// returns.
class DeviceVoice : public SpVoice {
public:
    DeviceVoice(std::chrono::milliseconds sound, bool stuck) : sound_(sound), stuck_(stuck) {}
    VoiceTokenPtr Voice() const override { return token_; }
    void SetVoice(const VoiceTokenPtr&) override {}
    std::vector<VoiceTokenPtr> GetVoices() const override { return {token_}; }
    void Speak(const QString&) override {
        for (std::chrono::milliseconds made{0}; made < sound_; made += 100ms) {
            platform::voice::AudioMade(100ms);
            std::this_thread::sleep_for(stuck_ && made > 0ms ? 1h : 100ms);
        }
    }

private:
    VoiceTokenPtr token_ = std::make_shared<JapaneseToken>();
    std::chrono::milliseconds sound_;
    bool stuck_;
};

void RunWithDevice(std::chrono::milliseconds sound, bool stuck) {
    platform::voice::SetVoiceFactoryForTest([=] { return std::make_unique<DeviceVoice>(sound, stuck); });
    tolvik::RunSpeechProgram({"jpn あ"});
    std::_Exit(3);  // the run came to its own end
}

class SpeechRun : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A short request whose utterance lasts longer than any bound taken from the
// length of its text (32 s for one character).
TEST_F(SpeechRun, PlaysALongUtteranceToItsEnd) {
    EXPECT_EXIT(RunWithDevice(32s, false), ::testing::ExitedWithCode(3), "");
}

TEST_F(SpeechRun, EndsARunWhoseSoundDeviceIsStuck) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(RunWithDevice(5s, true), ::testing::ExitedWithCode(0), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, tolvik::kSpeechRunMargin);
    EXPECT_LT(took, tolvik::kSpeechRunMargin + 5s);
}

}  // namespace
