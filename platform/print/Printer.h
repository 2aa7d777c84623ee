#pragma once
#include "platform/print/PrinterQueue.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>

class QFileDevice;
class QPainter;
class QPdfWriter;

namespace platform {

// Paper size and orientation codes, as the windows write them.
enum class PaperSize { A4 = 9 };
enum class PrinterOrientation { Portrait = 1, Landscape = 2 };

// One document on the system's default printer (a CUPS queue; when queues
// exist but none is the default, the first). Coordinates are millimetres
// from the top-left corner of the printer's printable area (its least
// margins, as the queue reports them for the paper); a text's y is the top
// of its line; font sizes are points. Page set-up comes first; the first
// drawing asks the queue for its printable area and begins the document,
// a PDF in a temporary file; EndDoc checks that the file was written whole
// and only then sends it. The typeface is the printer's default one, a
// Japanese Gothic, embedded in what is sent. Each exchange with the print
// service spends from one budget of a few seconds, whatever the service
// does; a print that looks the printers up first passes its budget on.
//
// The paper is always fed in portrait. A landscape page is drawn turned a
// quarter to the left on it (the page's top along the paper's left edge),
// by the printer itself: a queue turns a landscape page whichever way its
// printer description says, and the printable area would then lie
// elsewhere on the page for each queue.
//
// A failure never throws: it is remembered, the rest of the document is
// dropped, and EndDoc reports it. Nothing is retried.
class Printer {
public:
    explicit Printer(printer_queue::ServiceBudget budget = printer_queue::ServiceBudget());
    ~Printer();  // a document that was not ended is ended, as a program's end does
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The installed printers the system's print service knows; 0 when the
    // service cannot be reached or does not answer within a few seconds.
    static int Count();
    static int Count(printer_queue::ServiceBudget& budget);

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
    // job could not begin, the document could not be written whole, or the
    // print service did not accept all of it in time; ErrorText then says
    // why (for logs and tests, the window shows its own message). A
    // document with nothing drawn is not sent and succeeds. The job is
    // named after the application, with a mark of this run and a number
    // (printer_queue::NewJobName). With what is left of the print's time,
    // held jobs that earlier given-up prints left are then cancelled
    // (printer_queue::CancelLeftJobs).
    bool EndDoc();
    QString ErrorText() const { return error_; }
    // After a failed EndDoc: the job was let go to print, but the service
    // did not confirm it in time; the page may still come out.
    bool MayStillPrint() const { return mayStillPrint_; }

    // For the close of the window that prints: where a print of this run
    // was given up, cancels the held jobs such prints left, waiting a
    // second at most. Nothing is asked of the service otherwise.
    static void CancelLeftJobs();

    // Seam for tests: while `path` is set, the printer is a file printer
    // writing a PDF there with the given printable-area margins (mm, on
    // the paper in portrait, as a queue reports them), through the same
    // drawing code, and Count() is 1. The PDF's page is the paper.
    static void PrintToPdfForTest(const QString& path, const QMarginsF& marginsMm = {});

private:
    bool Begin();
    bool OpenDocument(const QMarginsF& paperMarginsMm, int dotsPerInch);
    void Fail(const QString& why);
    double Dots(double mm) const;

    QPageSize pageSize_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QString queue_;                        // where the document goes; empty for the file printer
    std::unique_ptr<QFileDevice> file_;    // the document being written
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QColor color_ = Qt::black;
    int drawWidth_ = 1;
    double fontPoints_ = 9;
    double x_ = 0, y_ = 0;
    bool begun_ = false;
    QString error_;
    bool mayStillPrint_ = false;
    printer_queue::ServiceBudget budget_;  // what is left of the print's time with the service
};

}  // namespace platform
