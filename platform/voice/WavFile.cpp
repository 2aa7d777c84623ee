/*
 * Writes mono 16-bit PCM WAV files. WavHeader builds the 44-byte header from the sample rate and
 * count, and WriteWavFile writes that header and then the samples through a QSaveFile, committing
 * only after every write has succeeded. Each failure, including a sound longer than one file
 * holds, raises RuntimeError.
 */
#include "platform/voice/WavFile.h"

#include "platform/Errors.h"

#include <QSaveFile>
#include <QtEndian>
#include <algorithm>

namespace platform::voice {
namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBytesPerSample = 2;

void AppendU32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendU16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Writes the samples little-endian a block at a time, so that the file's
// bytes never stand in memory beside the samples whole.
bool WriteSamples(QSaveFile& file, const std::vector<std::int16_t>& samples) {
    // 32768 samples make a 65536-byte block; the last block is shorter when the count is not a
    // multiple of this.
    constexpr std::size_t kBlock = 32768;
    QByteArray block;
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        const std::size_t count = std::min(kBlock, samples.size() - at);
        block.resize(qsizetype(count * kBytesPerSample));
        // The samples are converted straight into the block's own buffer; the resize above sets
        // the length it needs.
        qToLittleEndian<std::int16_t>(samples.data() + at, qsizetype(count), block.data());
        if (file.write(block) != block.size()) return false;
    }
    return true;
}

}  // namespace

QByteArray WavHeader(int sampleRate, std::uint64_t sampleCount) {
    if (sampleCount > kMostWavSamples) throw RuntimeError("the sound is too long for a WAV file");
    // The kMostWavSamples check above keeps this product within 32 bits: 1000 samples give 2000
    // data bytes and a RIFF size of 2036.
    const auto dataBytes = static_cast<std::uint32_t>(sampleCount * kBytesPerSample);
    QByteArray header;
    header.reserve(44);
    header.append("RIFF");
    AppendU32(header, 36 + dataBytes);
    header.append("WAVEfmt ");
    AppendU32(header, 16);
    AppendU16(header, 1);  // PCM
    AppendU16(header, kChannels);
    AppendU32(header, static_cast<std::uint32_t>(sampleRate));
    // Byte rate: at 22050 Hz, mono 16-bit gives 44100 bytes a second.
    AppendU32(header, static_cast<std::uint32_t>(sampleRate) * kChannels * kBytesPerSample);
    AppendU16(header, kChannels * kBytesPerSample);
    AppendU16(header, 8 * kBytesPerSample);
    header.append("data");
    AppendU32(header, dataBytes);
    return header;
}

void WriteWavFile(const QString& path, int sampleRate, const std::vector<std::int16_t>& samples) {
    // The header is built before the file is opened, so a sound that is too long raises without
    // touching the file.
    const QByteArray header = WavHeader(sampleRate, samples.size());
    QSaveFile file(path);
    // The chain stops at the first failing step; commit comes last, so the target is replaced only
    // once header and samples are fully written.
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || !WriteSamples(file, samples) ||
        !file.commit())
        throw RuntimeError("cannot write the WAV file");
}

}  // namespace platform::voice
