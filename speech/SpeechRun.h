#pragma once
#include <QStringList>
#include <chrono>

namespace tolvik {

// How long a speech run may take beyond the sound it has made: start-up and
// reading the text before the first sound, and the sound device's delay
// after the last. A stuck sound device ends the run this long after the
// sound it was given.
inline constexpr std::chrono::seconds kSpeechRunMargin{10};

// One run of the speech program with the arguments after its name: speaks
// them and returns the exit code. The run is bounded by the length of the
// sound it makes plus kSpeechRunMargin; past that the process ends at once,
// with exit code 0.
int RunSpeechProgram(const QStringList& arguments);

}  // namespace tolvik
