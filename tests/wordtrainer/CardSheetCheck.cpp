/*
 * Builds where each card's texts should sit and checks a PDF against that. ExpectExactly reads the
 * words and sized texts from the PDF and matches each expected text to one word within 0.5 mm of
 * its place, shifted by `origin`. It checks the word's font size and then removes the word, so
 * leftovers are reported as unexpected. ExpectCutLines samples a rendered sheet every 0.5 mm along
 * fixed cut-line positions and fails on any light sample.
 */
#include "CardSheetCheck.h"

#include "PdfPage.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace card_sheet {
namespace {

const QString kMark = QStringLiteral("●");
constexpr double kToleranceMm = 0.5;

}  // namespace

// Cards 0–7 fill the left column and cards 8–15 the right one, 80 mm further for the front and 70
// mm for the back, with rows 26 mm apart. For example, n = 10 gives second = true and y0 = 52, so
// the front word sits at (95, 57) in 28 points.
std::vector<Placed> CardTexts(int n, const QString& word, const QString& gloss) {
    const bool second = n >= 8;
    const double y0 = 26.0 * (n % 8);
    return {{word, second ? 95.0 : 15.0, y0 + 5, 28},
            {kMark, second ? 85.0 : 5.0, y0 + 8, 11},
            {word, second ? 240.0 : 170.0, y0 + 2, 24},
            {gloss, second ? 228.0 : 158.0, y0 + 15, 11},
            {kMark, second ? 231.0 : 161.0, y0 + 7, 11}};
}

namespace {

// The font size of the text that pdftohtml finds where pdftotext found
// `word` (its corner is given in whole points: within 1.5 mm); 0 if none.
int PointsOf(const pdf::Word& word, const std::vector<pdf::SizedText>& sized) {
    constexpr double kNearMm = 1.5;
    for (const pdf::SizedText& s : sized)
        if (s.text == word.text && std::abs(s.left - word.xMin) <= kNearMm && std::abs(s.top - word.yMin) <= kNearMm)
            return s.points;
    return 0;
}

}  // namespace

void ExpectExactly(const std::vector<Placed>& expected, const QString& pdfPath, QPointF origin) {
    const pdf::SheetOf sheet(pdfPath);
    std::vector<pdf::Word> words = pdf::Words(sheet.Path());
    const std::vector<pdf::SizedText> sized = pdf::SizedTexts(sheet.Path());
    for (const Placed& want : expected) {
        const auto found = std::find_if(words.begin(), words.end(), [&](const pdf::Word& w) {
            return w.text == want.text && std::abs(w.xMin - origin.x() - want.x) <= kToleranceMm &&
                   std::abs(w.yMin - origin.y() - want.y) <= kToleranceMm;
        });
        if (found == words.end()) {
            ADD_FAILURE() << "missing " << want.text.toStdString() << " at (" << want.x << ", " << want.y << ")";
            continue;
        }
        EXPECT_EQ(PointsOf(*found, sized), want.points)
            << "font size of " << want.text.toStdString() << " at (" << want.x << ", " << want.y << ")";
        // Removing the match means two equal expected texts need two separate words, and whatever
        // is left afterwards counts as unexpected.
        words.erase(found);
    }
    for (const pdf::Word& extra : words)
        ADD_FAILURE() << "unexpected " << extra.text.toStdString() << " at (" << extra.xMin << ", " << extra.yMin
                      << ")";
}

void ExpectCutLines(const QString& pdfPath, QPointF origin) {
    constexpr int kDots = 4;
    ExpectCutLines(pdf::RenderSheet(pdfPath, kDots), kDots, origin);
}

void ExpectCutLines(const QImage& sheet, int dotsPerMm, QPointF origin) {
    const auto dark = [&](double x, double y) {
        return pdf::DarkNear(sheet, dotsPerMm, origin.x() + x, origin.y() + y);
    };
    // From a printable area that starts further in, the lines run off the
    // paper.
    const double bottom = std::min(209.0, 209.0 - origin.y());
    // With origin (0, 0) the lines are sampled to 209 and 289.5 mm; an origin of y = 6 cuts the
    // vertical scan to 203 mm, so it stays on the paper.
    const double right = std::min(289.5, 296.0 - origin.x());
    for (double x : {77.0, 154.0, 224.0}) {
        int gaps = 0;
        for (double y = 1; y < bottom; y += 0.5) gaps += !dark(x, y);
        EXPECT_EQ(gaps, 0) << "vertical line at x = " << x;
    }
    for (int i = 1; i <= 7; ++i) {
        // For i = 1..7 this gives y = 23, 49, …, 179, which is 3 mm above each 26 mm row boundary.
        const double y = 26.0 * i - 3;
        int gaps = 0;
        for (double x = 1; x < right; x += 0.5) gaps += !dark(x, y);
        EXPECT_EQ(gaps, 0) << "horizontal line at y = " << y;
        // The end of the line is checked only when 292 mm, shifted by the origin, still falls on
        // the 297 mm paper.
        if (origin.x() + 292 < 297) {
            EXPECT_FALSE(dark(292, y)) << "the line at y = " << y << " ends at 290 mm";
        }
    }
}

}  // namespace card_sheet
