// The WAV writer: size fields that always match the file, and no file at
// all for a sound too long for them.

#include "WavReader.h"
#include "platform/Errors.h"
#include "platform/voice/WavFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using platform::voice::kMostWavSamples;
using platform::voice::WavHeader;

namespace {

std::uint32_t U32At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

}  // namespace

// The RIFF size (file size − 8) and the data size, up to the largest sound a
// file holds; one sample more raises instead of wrapping.
TEST(WavFileTest, HeaderSizesAreExactUpToTheLargestAndRaiseBeyond) {
    for (const std::uint64_t samples : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{22050}, kMostWavSamples}) {
        const QByteArray header = WavHeader(22050, samples);
        ASSERT_EQ(header.size(), 44);
        EXPECT_EQ(U32At(header, 40), samples * 2) << samples;
        EXPECT_EQ(U32At(header, 4), 36 + samples * 2) << samples;
    }
    EXPECT_GT(kMostWavSamples * 2 + 36, 0xFFFFFFFFull - 2);  // the largest uses the field to its end
    for (const std::uint64_t samples : {kMostWavSamples + 1, std::uint64_t{1} << 31, std::uint64_t{3} << 31})
        EXPECT_THROW(WavHeader(22050, samples), platform::RuntimeError) << samples;
}

TEST(WavFileTest, WritesTheSamplesInOrderAfterTheHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.wav");
    std::vector<std::int16_t> samples(70000);  // more than one block of writing
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(i * 7919 % 65536 - 32768);
    platform::voice::WriteWavFile(path, 22050, samples);
    const std::optional<speech_testing::Wav> wav = speech_testing::ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->sampleRate, 22050);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->byteRate, 44100);
    EXPECT_EQ(wav->samples, samples);
}
