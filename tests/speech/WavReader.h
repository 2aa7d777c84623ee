#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace speech_testing {

struct Wav {
    int format = 0;  // 1: PCM
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;

    double Seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
    // The largest absolute sample: 0 for silence.
    int Peak() const;
};

// Reads a RIFF WAV file of 16-bit samples; nothing when the file is missing
// or not such a file.
std::optional<Wav> ReadWav(const QString& path);

}  // namespace speech_testing
