// Word card printing: the print button of the trainer window and the card
// sheet it prints.

#include "wordtrainer/WordCardPrint.h"

#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/print/Printer.h"
#include "platform/Text.h"
#include "platform/forms/WaitCursor.h"
#include "shell/Globals.h"
#include "wordtrainer/frmGakushuGrid.h"

#include <algorithm>

namespace tolvik {
namespace cards {
namespace {

constexpr double kRowPitch = 26;

// Rows 0 to 7 of a column, 26 mm apart.
double Top(int n) { return kRowPitch * (n % 8); }
bool SecondHalf(int n) { return n >= 8; }

}  // namespace

CardText FrontWord(int n) { return {SecondHalf(n) ? 95.0 : 15.0, Top(n) + 5}; }
CardText FrontMark(int n) { return {SecondHalf(n) ? 85.0 : 5.0, Top(n) + 8}; }
CardText BackWord(int n) { return {SecondHalf(n) ? 240.0 : 170.0, Top(n) + 2}; }
CardText Gloss(int n) { return {SecondHalf(n) ? 228.0 : 158.0, Top(n) + 15}; }
CardText BackMark(int n) { return {SecondHalf(n) ? 231.0 : 161.0, Top(n) + 7}; }

}  // namespace cards

namespace {

using platform::Printer;

const QString kMark = QStringLiteral("●");
// Our own words for a print that failed: the window stays as it was.
const QString kPrintFailed = QStringLiteral("印刷できませんでした。プリンターの状態を確かめてください。");
// The job was let go to the printer, but the service did not confirm it.
const QString kMayStillPrint = QStringLiteral(
    "印刷できたか確かめられませんでした。カードが後から印刷されることがあります。プリンターの状態を確かめてください。");

void PrintAt(Printer& printer, cards::CardText at, const QString& text) {
    printer.SetCurrentX(at.x);
    printer.SetCurrentY(at.y);
    printer.Print(text);
}

// Three vertical lines left to right, then seven horizontal ones top down.
void DrawCutLines(Printer& printer) {
    for (double x : {77.0, 154.0, 224.0}) printer.Line(x, 0, x, 210);
    for (int i = 1; i <= 7; ++i) printer.Line(0, 26.0 * i - 3, 290, 26.0 * i - 3);
}

}  // namespace

void frmGakushuGrid::btnPrint_Click() {
    using namespace platform;
    if (MsgBox(QStringLiteral("一覧表の単語のカードをプリントしますか？"), MsgBoxButtons::YesNo, kAppTitle) ==
        MsgBoxResult::No)
        return;
    // From the answer on, the whole print waits for the service a few
    // seconds at most.
    printer_queue::ServiceBudget budget;
    forms::WaitCursor busy;
    const int printers = Printer::Count(budget);
    busy.End();
    if (printers > 0)
        WordDataPrint(budget);
    else
        MsgBox(QStringLiteral("プリンターが見つかりません。"), MsgBoxButtons::Ok, kAppTitle);
}

void frmGakushuGrid::WordDataPrint(const platform::printer_queue::ServiceBudget& budget) {
    using namespace platform;
    if (grdData.Rows() <= 1) return;

    forms::WaitCursor busy;  // the print may wait for the service
    // Drawing the screen takes up a close asked for during the wait for the
    // printers: the print of a window that is gone stops here.
    if (!IsLoaded()) return;
    Printer printer(budget);  // millimetres are its scale
    printer.SetPaperSize(PaperSize::A4);
    printer.SetOrientation(PrinterOrientation::Landscape);
    printer.SetDrawWidth(4);  // the line attribute 4: four printer dots wide
    printer.SetForeColor(Rgb(0, 0, 0));

    const int first = grdData.TopRow();
    const int last = std::min(first + cards::kWordsPerSheet - 1, grdData.Rows() - 1);
    const auto word = [this](int row) { return TrimBlanks(grdData.TextMatrix(row, 2)); };

    DrawCutLines(printer);
    printer.SetFontSize(28);
    for (int row = first; row <= last; ++row) PrintAt(printer, cards::FrontWord(row - first), word(row));
    for (int row = first; row <= last; ++row) {
        printer.SetFontSize(24);
        PrintAt(printer, cards::BackWord(row - first), word(row));
        printer.SetFontSize(11);
        PrintAt(printer, cards::Gloss(row - first), TrimBlanks(grdData.TextMatrix(row, 4)));
    }
    printer.SetFontSize(11);
    for (int row = first; row <= last; ++row) {
        PrintAt(printer, cards::FrontMark(row - first), kMark);
        PrintAt(printer, cards::BackMark(row - first), kMark);
    }
    const bool printed = printer.EndDoc();
    busy.End();
    if (!printed) MsgBox(printer.MayStillPrint() ? kMayStillPrint : kPrintFailed, MsgBoxButtons::Ok, kAppTitle);
}

}  // namespace tolvik
