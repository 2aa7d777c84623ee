#include "speech/SpeechRun.h"

#include "platform/voice/Voice.h"
#include "speech/TimeLimit.h"
#include "speech/modSpeech.h"

namespace tolvik {

int RunSpeechProgram(const QStringList& arguments) {
    TimeLimit limit(kSpeechRunMargin);
    // The sound is handed to the device as it is made and plays for as long
    // as it lasts: the bound grows with it, so no utterance is ever cut.
    platform::voice::SetAudioMadeListener([&limit](std::chrono::microseconds length) { limit.Extend(length); });
    SpeechMain(SpeechArgumentText(arguments));
    platform::voice::SetAudioMadeListener(nullptr);
    return 0;
}

}  // namespace tolvik
