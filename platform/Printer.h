#pragma once
#include <QColor>
#include <QMarginsF>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

namespace platform {

// Paper size and orientation codes, as the windows write them.
enum class PaperSize { A4 = 9 };
enum class PrinterOrientation { Portrait = 1, Landscape = 2 };

// One document on the system's default printer (a CUPS queue; when queues
// exist but none is the default, the first). Coordinates are millimetres
// from the top-left corner of the printable area; a text's y is the top of
// its line; font sizes are points. Page set-up comes first; the job begins
// with the first drawing and is sent by EndDoc. The typeface is the
// printer's default one, a Japanese Gothic, embedded in what is sent.
//
// A failure never throws: it is remembered, the rest of the document is
// dropped, and EndDoc reports it. Nothing is retried.
class Printer {
public:
    Printer();
    ~Printer();  // a document that was not ended is ended, as a program's end does
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The installed printers the system's print service knows; 0 when the
    // service cannot be reached.
    static int Count();

    void SetPaperSize(PaperSize size);
    void SetOrientation(PrinterOrientation orientation);
    // Width of lines, in printer dots.
    void SetDrawWidth(int dots);
    // Colour of lines and texts.
    void SetForeColor(const QColor& color);
    void SetFontSize(double points);
    // Where the next Print puts the top-left corner of its text.
    void SetCurrentX(double mm) { x_ = mm; }
    void SetCurrentY(double mm) { y_ = mm; }
    // Prints `text` on one line at the current position: never wrapped nor
    // clipped at the edge of the printable area.
    void Print(const QString& text);
    void Line(double x1, double y1, double x2, double y2);

    // Sends the document: the page drawn so far is printed. False when the
    // job could not begin, the output could not be written or the print
    // service refused the job; ErrorText then says why (for logs and tests,
    // the window shows its own message). A document with nothing drawn is
    // not sent and succeeds.
    bool EndDoc();
    QString ErrorText() const { return error_; }

    // Seam for tests: while `path` is set, the printer is a file printer
    // writing a PDF there with the given printable-area margins (mm), through
    // the same drawing code, and Count() is 1.
    static void PrintToPdfForTest(const QString& path, const QMarginsF& marginsMm = {});

private:
    bool Begin();
    void Fail(const QString& why);
    double Dots(double mm) const;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    QString pdfPath_;  // the file printer's output, when printing to a file
    QColor color_ = Qt::black;
    int drawWidth_ = 1;
    double fontPoints_ = 9;
    double x_ = 0, y_ = 0;
    bool begun_ = false;
    QString error_;
};

}  // namespace platform
