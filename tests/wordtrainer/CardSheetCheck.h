#pragma once
#include <QPointF>
#include <QString>
#include <vector>

// Checks of a printed card sheet against the card sheet's table, read back
// from the PDF (millimetres; `origin` is the printable area's corner on
// the page).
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
// from the left edge to 290 mm, counted from `origin`.
void ExpectCutLines(const QString& pdfPath, QPointF origin = {});

}  // namespace card_sheet
