#pragma once
#include <QImage>
#include <QPointF>
#include <QString>
#include <vector>

// Checks of a printed card sheet against the card sheet's table, read back
// from a PDF of the paper, on which the sheet lies turned a quarter to the
// left (millimetres on the sheet turned back; `origin` is the printable
// area's corner there).
namespace card_sheet {

struct Placed {
    QString text;
    double x, y;
    int points;  // font size
};

// Where the texts of the n-th printed word go: front word and mark, back
// word, gloss and mark.
std::vector<Placed> CardTexts(int n, const QString& word, const QString& gloss);

// Every expected text is found once at its place (±0.5 mm) in its font
// size, and nothing else is on the page.
void ExpectExactly(const std::vector<Placed>& expected, const QString& pdfPath, QPointF origin = {});

// Three vertical cut lines down to the paper's bottom, seven horizontal ones
// from the left edge to 290 mm, counted from `origin`: on the PDF of the
// paper, or on the sheet rendered at `dotsPerMm`.
void ExpectCutLines(const QString& pdfPath, QPointF origin = {});
void ExpectCutLines(const QImage& sheet, int dotsPerMm, QPointF origin);

}  // namespace card_sheet
