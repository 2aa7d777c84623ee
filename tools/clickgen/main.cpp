// clickgen OUT.wav
// Writes the test window's click: 30 ms of a damped 2.2 kHz tone over a
// short noise transient, 44.1 kHz, 16-bit mono PCM. The same bytes every
// build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
// 44100 × 30 / 1000 = 1323 samples.
constexpr int kSamples = kRate * 30 / 1000;

std::vector<int16_t> Click() {
    std::vector<int16_t> samples(kSamples);
    uint32_t noise = 0x2545F491u;  // fixed seed: reproducible output
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kRate;
        // A linear congruential step; unsigned overflow makes it modulo 2^32.
        noise = noise * 1664525u + 1013904223u;
        // Keeps the top 24 bits and scales them to the range −1 up to just under 1.
        const double white = double(noise >> 8) / double(1u << 24) * 2.0 - 1.0;
        // A linear rise to full level over 0.4 ms, about 17.6 samples, so the click does not start
        // with a jump.
        const double attack = std::min(1.0, t / 0.0004);
        const double tone = std::sin(2 * M_PI * 2200 * t) * std::exp(-t / 0.004);
        const double transient = white * std::exp(-t / 0.0008);
        // The peak is at most 0.55 + 0.35 = 0.9 of full scale, so the result always fits in 16
        // bits.
        samples[i] = static_cast<int16_t>(std::lround(attack * (0.55 * tone + 0.35 * transient) * 32767));
    }
    return samples;
}

void Put32(std::FILE* out, uint32_t value) {
    // Writes the value little-endian, as WAV requires, whatever the host byte order.
    const unsigned char bytes[] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::fwrite(bytes, 1, 4, out);
}

void Put16(std::FILE* out, uint16_t value) {
    const unsigned char bytes[] = {uint8_t(value), uint8_t(value >> 8)};
    std::fwrite(bytes, 1, 2, out);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clickgen OUT.wav\n");
        return 2;
    }
    const std::vector<int16_t> samples = Click();
    // 1323 samples of 2 bytes each give 2646 data bytes.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fwrite("RIFF", 1, 4, out);
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data header (8), plus the samples.
    Put32(out, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, out);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // Byte rate is 44100 × 2 = 88200, and each mono 16-bit frame takes 2 bytes.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    std::fwrite("data", 1, 4, out);
    Put32(out, dataBytes);
    for (int16_t sample : samples) Put16(out, uint16_t(sample));
    // Write errors are checked before fclose, and fclose's own failure is checked too, since
    // buffered bytes may only be written then.
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "clickgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
