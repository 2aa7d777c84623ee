#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform::voice {

// The most mono 16-bit samples one WAV file holds: its RIFF and data sizes
// are 32-bit fields, and the RIFF size counts 36 bytes of header too.
inline constexpr std::uint64_t kMostWavSamples = (0xFFFFFFFFull - 36) / 2;

// The 44-byte header of a mono 16-bit PCM WAV file of `sampleCount`
// samples. Raises RuntimeError beyond kMostWavSamples, where its size fields
// would wrap.
QByteArray WavHeader(int sampleRate, std::uint64_t sampleCount);

// Writes mono 16-bit PCM samples as a RIFF WAV file, replacing the file
// whole. Raises RuntimeError, and leaves the file as it was, when it cannot
// be written or the samples are more than one file holds.
void WriteWavFile(const QString& path, int sampleRate, const std::vector<std::int16_t>& samples);

}  // namespace platform::voice
