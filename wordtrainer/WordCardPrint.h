#pragma once

// The word card sheet: one A4 landscape page cut into 4 columns of 8 cards.
// The n-th printed word (n = 0 to 15) has its front card in column 1 (n < 8)
// or 2 and its back card in column 3 or 4, in row n mod 8. Millimetres from
// the top-left of the printable area; y is the top of the text.
namespace tolvik::cards {

constexpr int kWordsPerSheet = 16;

struct CardText {
    double x, y;
};

CardText FrontWord(int n);  // 28 pt
CardText FrontMark(int n);  // 11 pt
CardText BackWord(int n);   // 24 pt
CardText Gloss(int n);      // 11 pt
CardText BackMark(int n);   // 11 pt

}  // namespace tolvik::cards
