// Our corrections to the IPA dictionary's readings (the readings dictionary
// and the list comma) checked against the whole word table: every gloss
// whose reading one of them changes must be in the reviewed list, with the
// reading the reviewer accepted, so that no correction silently breaks
// another gloss.

#include "platform/voice/SpeechText.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using platform::voice::Corrections;
using platform::voice::JapaneseSpeech;
using platform::voice::Kana;
using platform::voice::SpeechPart;

namespace {

const QString kListComma = u"，→、"_qs;
const QString kTogether = u"together"_qs;

QStringList Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// What the trainer sends for a gloss: every "～" read as なになに.
QString Request(QString gloss) { return gloss.replace(u'～', u"なになに"_qs); }

// What is read for `gloss` as the trainer sends it, written as in the list.
QString Reading(const QString& gloss, Corrections corrections) {
    QString reading;
    for (const SpeechPart& part : JapaneseSpeech(Request(gloss), Kana::AsWritten, corrections)) reading += part.text;
    return reading.replace(u"なになに"_qs, u"～"_qs);
}

struct Review {
    QString correction;
    QString word;
    QString gloss;
    QString before;
    QString after;
    QString verdict;

    QString Line() const { return QStringList{correction, word, gloss, before, after, verdict}.join(u'\t'); }
};

// The reviews of one gloss, by kind of correction.
struct GlossReviews {
    const Review* dictionary = nullptr;
    const Review* listComma = nullptr;
    const Review* together = nullptr;
};

class ReadingCorrectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/../../platform/voice/readings.csv"))
            entries_.insert(line.section(u',', 0, 0));
        for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/reading_corrections.tsv")) {
            if (line.startsWith(u'#')) continue;
            const QStringList fields = line.split(u'\t');
            ASSERT_EQ(fields.size(), 6) << line.toStdString();
            reviews_.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        }
        for (const Review& review : reviews_) {
            GlossReviews& of = byGloss_[review.gloss];
            const Review*& slot = review.correction == kTogether    ? of.together
                                  : review.correction == kListComma ? of.listComma
                                                                    : of.dictionary;
            EXPECT_EQ(slot, nullptr) << "reviewed twice: " << review.Line().toStdString();
            slot = &review;
        }
    }

    std::vector<Review> reviews_;
    QHash<QString, GlossReviews> byGloss_;
    QSet<QString> entries_;
};

TEST_F(ReadingCorrectionsTest, TheReviewNamesRealGlossesEntriesAndVerdicts) {
    QSet<QString> glosses;
    for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/../../data/words.tsv"))
        glosses.insert(line.section(u'\t', 2, 2));
    EXPECT_GT(reviews_.size(), 100u);
    for (const Review& review : reviews_) {
        const std::string line = review.Line().toStdString();
        EXPECT_TRUE(glosses.contains(review.gloss)) << "not a gloss of the word table: " << line;
        EXPECT_TRUE(QStringList({u"fixes"_qs, u"same"_qs, u"breaks"_qs}).contains(review.verdict)) << line;
        if (review.correction == kTogether || review.correction == kListComma) continue;
        for (const QString& entry : review.correction.split(u' ')) {
            EXPECT_TRUE(entries_.contains(entry)) << "no such entry in readings.csv: " << line;
            EXPECT_TRUE(Request(review.gloss).contains(entry)) << "the entry is not in the gloss: " << line;
        }
    }
}

// Each correction alone against the IPA dictionary alone, then all of them
// as spoken: any change not reviewed, or reviewed with another reading, and
// any review of a change no longer made, fails; a correction may break a
// gloss only where the review of all of them together mends it.
TEST_F(ReadingCorrectionsTest, EveryChangeToAGlossOfTheWordTableIsReviewed) {
    QStringList unreviewed, stale, broken;
    const auto check = [&](const Review* review, const QString& correction, const QString& word,
                           const QString& gloss, const QString& before, const QString& after) {
        const Review made{correction, word, gloss, before, after, u"?"_qs};
        if (before == after && correction != kTogether) {
            if (review) stale << review->Line();
        } else if (!review || review->before != before || review->after != after) {
            unreviewed << made.Line();
        }
    };
    for (const QString& line : Lines(TOLVIK_SPEECH_TEST_DATA "/../../data/words.tsv")) {
        const QString word = line.section(u'\t', 1, 1), gloss = line.section(u'\t', 2, 2);
        const GlossReviews of = byGloss_.value(gloss);
        const QString plain = Reading(gloss, {false, false});
        const QString dictionary = Reading(gloss, {true, false});
        const QString listComma = Reading(gloss, {false, true});
        const QString spoken = Reading(gloss, {true, true});
        check(of.dictionary, of.dictionary ? of.dictionary->correction : u"?"_qs, word, gloss, plain, dictionary);
        check(of.listComma, kListComma, word, gloss, plain, listComma);

        // What the reviews say is spoken; with both corrections at work, the
        // two are reviewed together.
        const bool both = dictionary != plain && listComma != plain;
        const QString implied = dictionary != plain && !both ? dictionary : listComma != plain && !both ? listComma : plain;
        if (both || spoken != implied) check(of.together, kTogether, word, gloss, plain, spoken);
        else if (of.together) stale << of.together->Line();

        const Review* spokenBy = both || spoken != implied ? of.together
                              : dictionary != plain     ? of.dictionary
                              : listComma != plain      ? of.listComma
                                                        : nullptr;
        if (spokenBy && spokenBy->verdict == u"breaks"_qs) broken << spokenBy->Line();
    }
    EXPECT_TRUE(unreviewed.isEmpty()) << "changes to review (reading before and after; give the correction and a verdict):\n"
                                      << qPrintable(unreviewed.join(u'\n'));
    EXPECT_TRUE(stale.isEmpty()) << "reviews of changes no longer made:\n" << qPrintable(stale.join(u'\n'));
    EXPECT_TRUE(broken.isEmpty()) << "glosses spoken wrong:\n" << qPrintable(broken.join(u'\n'));
}

}  // namespace
