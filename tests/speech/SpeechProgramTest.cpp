// The installed speech program end to end: started as the main program
// starts it, one argument holding the tagged text.

#include "WavReader.h"
#include "speech/modSpeech.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using speech_testing::ReadWav;
using speech_testing::Wav;

namespace {

// The peak memory of one run of the program, as the kernel counts it, in
// kilobytes; -1 when it did not end normally.
long PeakKilobytes(const QString& request, const QStringList& environment) {
    const QByteArray program = TOLVIK_SPEECH_PROGRAM;
    QByteArray argument = request.toUtf8();
    std::vector<QByteArray> variables;
    for (const QString& variable : environment) variables.push_back(variable.toUtf8());
    std::vector<char*> argv{const_cast<char*>(program.constData()), argument.data(), nullptr};
    std::vector<char*> envp;
    for (QByteArray& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;  // standard output and error together
};

class SpeechProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString WavPath() const { return dir_.filePath("speech.wav"); }

    ProgramRun Start(const QString& request, const QProcessEnvironment& environment) {
        return Start(TOLVIK_SPEECH_PROGRAM, request, environment);
    }

    ProgramRun Start(const QString& programFile, const QString& request, const QProcessEnvironment& environment) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(programFile, {request});
        ProgramRun run;
        // Generous: a run takes well under a second.
        run.finished = program.waitForFinished(60000);
        if (!run.finished) program.kill();
        run.exitCode = program.exitCode();
        run.output = program.readAll();
        return run;
    }

    // What the program says for `request`, through the WAV seam.
    Wav Heard(const QString& request) {
        QFile::remove(WavPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVIK_SPEECH_WAV", WavPath());
        const ProgramRun run = Start(request, environment);
        EXPECT_TRUE(run.finished && run.exitCode == 0) << request.toStdString();
        EXPECT_EQ(run.output, "") << request.toStdString();
        const std::optional<Wav> wav = ReadWav(WavPath());
        EXPECT_TRUE(wav.has_value()) << "no WAV file for " << request.toStdString();
        return wav.value_or(Wav{});
    }

    QTemporaryDir dir_;
};

TEST_F(SpeechProgramTest, SpeaksAnEnglishWord) {
    const Wav hello = Heard("eng hello");
    EXPECT_GT(hello.Seconds(), 0.25);
    EXPECT_LT(hello.Seconds(), 1.5);
    EXPECT_GT(hello.Peak(), 3000);
}

TEST_F(SpeechProgramTest, SpeaksAJapaneseGlossByItsKanaReading) {
    const Wav gloss = Heard("jpn 能力，才能");
    const Wav kana = Heard("jpn のうりょく，さいのう");
    EXPECT_GT(kana.Seconds(), 0.5);
    EXPECT_NEAR(gloss.Seconds(), kana.Seconds(), 0.05 * kana.Seconds());
    EXPECT_GT(gloss.Peak(), 3000);

    const Wav number = Heard("jpn １０億");
    EXPECT_NEAR(number.Seconds(), Heard("jpn じゅうおく").Seconds(), 0.15 * number.Seconds());
    EXPECT_GT(number.Seconds(), Heard("jpn 億").Seconds() + 0.15);
}

// The reading seam of the program as installed: our readings dictionary
// beside it is in use (辛い is からい, hot, only through it).
TEST_F(SpeechProgramTest, WritesTheTextItReadsToTheReadingFile) {
    const QString readingFile = dir_.filePath("reading.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOLVIK_SPEECH_WAV", WavPath());
    environment.insert("TOLVIK_SPEECH_READING", readingFile);
    for (const QString request : {"jpn 能力，才能", "jpn 暑い，辛い，１７歳", "eng hello", "jpn （a fewで）少しの"}) {
        const ProgramRun run = Start(request, environment);
        EXPECT_TRUE(run.finished && run.exitCode == 0) << request.toStdString();
    }
    QFile file(readingFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "のうりょく，さいのう\n"
              "あつい，からい，じゅうななさい\n"
              "hello\n"
              "（\ta few\tで）すこしの\n");
}

// Our readings dictionary beside the program cut short, or compiled against
// another system dictionary (its left context count differs): the system
// dictionary reads alone (辛い is つらい without ours), and nothing goes silent.
TEST_F(SpeechProgramTest, ReadsWithTheSystemDictionaryWhenOursWillNotLoad) {
    QFile dictionary(QFileInfo(TOLVIK_SPEECH_PROGRAM).dir().filePath("tolvik-readings.dic"));
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    const QByteArray whole = dictionary.readAll();
    ASSERT_GT(whole.size(), 100);
    QByteArray otherSystem = whole;
    constexpr int kLeftContextsAt = 16;  // magic, version, type, entry count, then the left contexts
    quint32 leftContexts = 0;
    std::memcpy(&leftContexts, otherSystem.constData() + kLeftContextsAt, sizeof leftContexts);
    ++leftContexts;
    std::memcpy(otherSystem.data() + kLeftContextsAt, &leftContexts, sizeof leftContexts);

    for (const QByteArray& broken : {whole.left(whole.size() / 2), otherSystem}) {
        QTemporaryDir beside;
        ASSERT_TRUE(beside.isValid());
        const QString program = beside.filePath("Orvane.exe");
        ASSERT_TRUE(QFile::copy(TOLVIK_SPEECH_PROGRAM, program));
        QFile copy(beside.filePath("tolvik-readings.dic"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(broken), broken.size());
        copy.close();

        const QString readingFile = beside.filePath("reading.txt");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVIK_SPEECH_WAV", WavPath());
        environment.insert("TOLVIK_SPEECH_READING", readingFile);
        QFile::remove(WavPath());
        const ProgramRun run = Start(program, "jpn 能力，辛い", environment);
        EXPECT_TRUE(run.finished && run.exitCode == 0);
        EXPECT_EQ(run.output, "");
        QFile reading(readingFile);
        ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(reading.readAll()), "のうりょく，つらい\n");
        const std::optional<Wav> wav = ReadWav(WavPath());
        ASSERT_TRUE(wav.has_value());
        EXPECT_GT(wav->Seconds(), 0.5);
    }
}

TEST_F(SpeechProgramTest, EndsQuietlyWithoutASoundDevice) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TOLVIK_SPEECH_WAV");
    // No sound server and no sound card, whatever this machine has.
    environment.insert("PULSE_SERVER", dir_.filePath("no-such-server"));
    QFile alsa(dir_.filePath("asound.conf"));
    ASSERT_TRUE(alsa.open(QIODevice::WriteOnly));
    alsa.close();
    environment.insert("ALSA_CONFIG_PATH", alsa.fileName());

    for (const QString request : {"eng hello", "jpn 能力，才能"}) {
        const ProgramRun run = Start(request, environment);
        EXPECT_TRUE(run.finished) << request.toStdString();
        EXPECT_EQ(run.exitCode, 0) << request.toStdString();
        EXPECT_EQ(run.output, "") << request.toStdString();
    }
}

TEST_F(SpeechProgramTest, AFailureToWriteTheWavFileIsSilent) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOLVIK_SPEECH_WAV", dir_.filePath("missing/speech.wav"));
    const ProgramRun run = Start("eng hello", environment);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

// A request far beyond anything the trainer sends (120 kB, about as much as
// one argument can hold) speaks its first kLongestSpokenText characters
// only: as long as those alone, in a well-formed WAV file, in about the same
// time and memory as a short request.
TEST_F(SpeechProgramTest, ARequestBeyondTheLongestSpokenIsCutAndBounded) {
    QString text;
    while (text.size() < 40'000) text += "あいうえおかきくけこ";
    const QString cut = text.left(tolvik::kLongestSpokenText);
    const QString readingFile = dir_.filePath("reading.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOLVIK_SPEECH_WAV", WavPath());
    environment.insert("TOLVIK_SPEECH_READING", readingFile);

    QElapsedTimer clock;
    clock.start();
    const ProgramRun run = Start("jpn " + text, environment);
    const qint64 longMs = clock.elapsed();
    ASSERT_TRUE(run.finished && run.exitCode == 0);
    const std::optional<Wav> heard = ReadWav(WavPath());
    ASSERT_TRUE(heard.has_value()) << "no well-formed WAV file";
    QFile reading(readingFile);
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(reading.readAll()), cut + "\n");

    clock.restart();
    const Wav alone = Heard("jpn " + cut);
    const qint64 aloneMs = clock.elapsed();
    EXPECT_GT(alone.Seconds(), 5);
    EXPECT_NEAR(heard->Seconds(), alone.Seconds(), 0.01 * alone.Seconds());
    EXPECT_LT(longMs, 2 * aloneMs + 2000) << "long " << longMs << " ms, alone " << aloneMs << " ms";

    const QStringList variables = environment.toStringList();
    const long shortPeak = PeakKilobytes("jpn あ", variables);
    const long longPeak = PeakKilobytes("jpn " + text, variables);
    ASSERT_GT(shortPeak, 0);
    ASSERT_GT(longPeak, 0);
    EXPECT_LT(longPeak, shortPeak + 32 * 1024) << "short " << shortPeak << " kB, long " << longPeak << " kB";
}

}  // namespace
