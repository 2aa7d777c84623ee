/*
 * Parses a whole WAV file in memory into a `Wav`, whose `Peak` then scans its samples. `ReadWav`
 * checks the RIFF and WAVE tags and that the RIFF size equals the file length minus 8. It then
 * walks the chunks from offset 12, taking the format fields from "fmt " and little-endian 16-bit
 * samples from "data". Any mismatch, truncated chunk, odd data size, missing chunk or sample width
 * other than 16 bits gives `std::nullopt`.
 */
#include "WavReader.h"

#include <QFile>
#include <cstdlib>

namespace speech_testing {

int Wav::Peak() const {
    int peak = 0;
    // The sample is widened to int before `abs`, so -32768 counts as 32768.
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

std::optional<Wav> ReadWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Going through `uint8_t` keeps bytes of 0x80 and above from sign-extending when they are
    // shifted into `u16` and `u32`.
    const auto byte = [&](qsizetype at) { return std::uint32_t(std::uint8_t(bytes[at])); };
    const auto u16 = [&](qsizetype at) { return std::uint16_t(byte(at) | byte(at + 1) << 8); };
    const auto u32 = [&](qsizetype at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
    // An exact match is required, so a writer's wrong size field fails the read. For example, a
    // 44-byte header plus 2 samples makes 48 bytes, so the field must be 40.
    if (u32(4) != std::uint32_t(bytes.size() - 8)) return std::nullopt;

    Wav wav;
    bool haveFormat = false, haveData = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.sampleRate = int(u32(body + 4));
            wav.byteRate = int(u32(body + 8));
            wav.bitsPerSample = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (size % 2) return std::nullopt;
            for (qsizetype i = 0; i < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(u16(body + i)));
            haveData = true;
        }
        // Chunks are padded to even length: a 3-byte chunk at 12 moves the cursor to 12 + 8 + 3 +
        // 1 = 24.
        at = body + size + (size % 2);
    }
    if (!haveFormat || !haveData || wav.bitsPerSample != 16) return std::nullopt;
    return wav;
}

}  // namespace speech_testing
