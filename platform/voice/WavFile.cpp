#include "platform/voice/WavFile.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QSaveFile>
#include <QtEndian>

namespace platform::voice {
namespace {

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

}  // namespace

void WriteWavFile(const QString& path, int sampleRate, const std::vector<std::int16_t>& samples) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);

    QByteArray wav;
    wav.reserve(44 + qsizetype(dataBytes));
    wav.append("RIFF");
    AppendU32(wav, 36 + dataBytes);
    wav.append("WAVEfmt ");
    AppendU32(wav, 16);
    AppendU16(wav, 1);  // PCM
    AppendU16(wav, kChannels);
    AppendU32(wav, static_cast<std::uint32_t>(sampleRate));
    AppendU32(wav, static_cast<std::uint32_t>(sampleRate) * kChannels * kBytesPerSample);
    AppendU16(wav, kChannels * kBytesPerSample);
    AppendU16(wav, 8 * kBytesPerSample);
    wav.append("data");
    AppendU32(wav, dataBytes);
    for (const std::int16_t sample : samples) AppendU16(wav, static_cast<std::uint16_t>(sample));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size() || !file.commit())
        throw RuntimeError("cannot write the WAV file");
}

}  // namespace platform::voice
