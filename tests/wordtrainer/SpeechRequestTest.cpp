// Pronunciation requests of the trainer window: what is sent, when, and how
// often during continuous display.

#include "TrainerFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using tolvik::frmGakushuGrid;

namespace {

// The fixture's recorder catches every start, so each request lands in programs and requests and
// no process runs.
class SpeechRequestTest : public trainer_testing::TrainerFixture {};

// The fixture sets the program directory to /opt/tolvik, so every recorded start names this path.
const QString kProgram = "/opt/tolvik/Vasktor.exe";

TEST_F(SpeechRequestTest, TheButtonsSendTheShownWordAndGlossAsOneArgument) {
    frmGakushuGrid& t = Open();
    t.chkImi.SetValue(1);
    // Ticking the gloss box first makes the gloss visible. The step then moves from row 1 to row
    // 2, whose word and gloss the two buttons speak.
    t.btnNext_Click();
    QTest::mouseClick(t.btnSpeech(0).Widget(), Qt::LeftButton);
    QTest::mouseClick(t.btnSpeech(1).Widget(), Qt::LeftButton);
    EXPECT_EQ(programs, (QStringList{kProgram, kProgram}));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], QStringList{"eng " + Word(2)});
    // The whole "jpn …" text arrives as one argument, with each full-width tilde replaced.
    EXPECT_EQ(requests[1], QStringList{"jpn " + QString(Gloss(2)).replace(u'～', "なになに")});
}

TEST_F(SpeechRequestTest, TheGlossIsTrimmedAndEveryTildeIsReadAsNaninani) {
    struct Case {
        QString shown, request;
    };
    // A request is the language tag, one space and the trimmed text. Only the full-width tilde is
    // replaced. A gloss that is blank after trimming sends nothing.
    const Case cases[] = {{"～と～の間", "jpn なになにとなになにの間"},
                          {"  走る ", "jpn 走る"},
                          {"～", "jpn なになに"},
                          {"a~b〜c", "jpn a~b〜c"},  // other tildes stay
                          {"   ", ""},
                          {"", ""}};
    frmGakushuGrid& t = Open();
    for (const Case& c : cases) {
        requests.clear();
        t.txtImi.SetText(c.shown);
        t.btnSpeech_Click(1);
        // Blank cases expect no request at all. The others expect exactly one argument vector
        // holding one string.
        EXPECT_EQ(requests, c.request.isEmpty() ? QList<QStringList>{} : QList<QStringList>{{c.request}})
            << c.shown.toStdString();
    }
}

TEST_F(SpeechRequestTest, ABlankWordOrGlossSendsNothing) {
    frmGakushuGrid& t = Open();
    t.chkTango.SetValue(0);
    t.chkImi.SetValue(0);
    // With the word box unticked, the large label holds a single space, which counts as blank.
    ASSERT_EQ(t.lblTango.Caption(), " ");
    t.btnSpeech_Click(0);
    t.btnSpeech_Click(1);
    PressKey(Qt::Key_F1, Qt::ControlModifier);
    PressKey(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(requests.isEmpty());
}

// A word is spoken Int(interval / 2900) times: at once, then by Timer2.
TEST_F(SpeechRequestTest, ContinuousDisplayRepeatsTheWordAsOftenAs2900MsFit) {
    struct Case {
        const char* seconds;
        int count;
    };
    // Worked from Int(interval / 2900): 3.0 s gives Int(3000/2900) = 1, 6.0 s gives 2 and 9.0 s
    // gives 3. At 2.0 s or less the word is not spoken at all.
    const Case cases[] = {{"0.05", 0}, {"2.0", 0}, {"3.0", 1}, {"5.0", 1}, {"6.0", 2}, {"8.0", 2},
                          {"9.0", 3},  {"10.0", 3}};
    frmGakushuGrid& t = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ChooseInterval(c.seconds);
        requests.clear();
        t.btnAuto_Click(0);
        // Two words are checked for each interval: the one shown when the run starts and one
        // reached through Timer1.
        for (int step = 0; step < 2; ++step) {
            const QStringList word{"eng " + ShownWord()};
            EXPECT_EQ(requests.size(), std::min(c.count, 1));  // the first at once
            EXPECT_EQ(t.Timer2.Enabled(), c.count > 1);
            EXPECT_EQ(t.Timer2.Interval(), 2900);
            int guard = 0;
            while (t.Timer2.Enabled() && ++guard < 10) ASSERT_TRUE(t.Timer2.FireNow());
            EXPECT_EQ(requests, QList<QStringList>(c.count, word));
            requests.clear();
            ASSERT_TRUE(t.Timer1.FireNow());
        }
        // Clicking the same button again ends the run before the next interval is chosen.
        t.btnAuto_Click(0);
    }
}

TEST_F(SpeechRequestTest, WithTheLargeWordOffARunSendsEngAlone) {
    frmGakushuGrid& t = Open();
    t.chkTango.SetValue(0);
    ChooseInterval("3.0");
    t.btnAuto_Click(0);
    ASSERT_TRUE(t.Timer1.FireNow());
    // The word is hidden, so only "eng " is sent. At 3.0 s there is one request at the start and
    // one when Timer1 shows the next word.
    EXPECT_EQ(requests, (QList<QStringList>{{"eng "}, {"eng "}}));
}

TEST_F(SpeechRequestTest, NothingIsRequestedFromTheButtonsOrKeysDuringARun) {
    frmGakushuGrid& t = Open();
    t.chkImi.SetValue(1);
    ChooseInterval("10.0");
    // The voice box is cleared, so the run itself sends nothing. Any request recorded could only
    // come from the buttons or keys.
    t.chkVoice.SetValue(0);
    t.btnAuto_Click(0);
    QTest::mouseClick(t.btnSpeech(0).Widget(), Qt::LeftButton);
    t.btnSpeech_Click(1);
    PressKey(Qt::Key_F1, Qt::ControlModifier);
    PressKey(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(requests.isEmpty());
    t.btnAuto_Click(0);
    t.btnSpeech_Click(0);
    // Once the run has ended, the same button speaks again.
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(SpeechRequestTest, ClearingTheVoiceBoxTakesEffectFromTheNextWord) {
    frmGakushuGrid& t = Open();
    // At 9.0 s each word gets three requests: one at once and two from Timer2.
    ChooseInterval("9.0");
    t.btnAuto_Click(0);
    ASSERT_EQ(requests.size(), 1);
    QTest::mouseClick(t.chkVoice.Widget(), Qt::LeftButton);
    ASSERT_EQ(t.VoiceOn, 0);
    ASSERT_TRUE(t.Timer2.FireNow());  // the word's own repeats still come
    ASSERT_TRUE(t.Timer2.FireNow());
    EXPECT_FALSE(t.Timer2.Enabled());
    EXPECT_EQ(requests.size(), 3);
    ASSERT_TRUE(t.Timer1.FireNow());  // the next word is not spoken
    EXPECT_EQ(requests.size(), 3);
    EXPECT_FALSE(t.Timer2.Enabled());
}

TEST_F(SpeechRequestTest, WithoutTheSpeechProgramsNothingIsRequested) {
    // This is cleared before the first Show. Trainer() is used instead of Open() because there is
    // nothing to forget.
    tolvik::SpeechAvailable = 0;
    Trainer().Show();  // no greeting either
    frmGakushuGrid& t = Trainer();
    t.chkImi.SetValue(1);
    t.btnSpeech_Click(0);
    t.btnSpeech_Click(1);
    ChooseInterval("6.0");
    t.btnAuto_Click(0);
    ASSERT_TRUE(t.Timer2.FireNow());
    EXPECT_TRUE(programs.isEmpty());
    EXPECT_EQ(messages.Count(), 0);
}

// A real start: the program beside ours gets the request as its one
// argument, and a program that cannot be started is dropped silently.
TEST_F(SpeechRequestTest, TheSpeechProgramReceivesTheRequestAndAMissingOneIsDropped) {
    // Without the recorder, requests start real processes from the directory set next.
    platform::SetProcessRecorder(nullptr);
    const QString programDir = dir.File("programs");
    QDir().mkpath(programDir);
    platform::SetProgramDirectoryForTest(programDir);
    frmGakushuGrid& t = Open();  // the greeting finds no program
    // The button's start fails too, and it must still raise no message.
    t.btnSpeech_Click(0);
    EXPECT_EQ(messages.Count(), 0);

    const QString script = programDir + "/Vasktor.exe";
    // The script writes its argument count and arguments, each followed by '|', to a temporary
    // file and then renames it, so the test never reads half a file. The count 1 proves the
    // request is not split at its space.
    testing_support::WriteBytes(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > said.tmp && mv said.tmp said\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    t.txtImi.SetText("～の上");
    t.btnSpeech_Click(1);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists("said") && waited.elapsed() < 5000) QTest::qWait(10);
    EXPECT_EQ(QString::fromUtf8(testing_support::ReadBytes("said")), "1|jpn なになにの上|");
}

}  // namespace
