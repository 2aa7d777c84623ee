#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace platform::voice {

// Writes mono 16-bit PCM samples as a RIFF WAV file, replacing the file
// whole. Raises RuntimeError when it cannot be written.
void WriteWavFile(const QString& path, int sampleRate, const std::vector<std::int16_t>& samples);

}  // namespace platform::voice
