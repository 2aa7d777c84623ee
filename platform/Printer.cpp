/*
 * Draws one document either into a PDF file, when the test seam holds a path, or onto the default
 * CUPS printer, or the first installed one when there is no default. Page set-up only takes effect
 * before the first drawing, and that drawing starts a QPainter through Begin; millimetre
 * coordinates become dots through the printer's resolution. Each failure is kept in error_, and
 * the first message wins. EndDoc closes the painter and then checks the painter's end, the printer
 * state, and either the PDF's end marker or the last CUPS status.
 */
#include "platform/Printer.h"

#include "platform/Fonts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cups/cups.h>

namespace platform {
namespace {

struct PdfSeam {
    QString path;
    QMarginsF marginsMm;
};

// One seam is shared by every Printer: its path is read when a Printer is built, and its margins
// are read when that Printer's job begins.
PdfSeam& Seam() {
    static PdfSeam seam;
    return seam;
}

// The file printer of the seam draws at the resolution of a common laser
// printer, so that line widths in dots mean what they mean on paper.
constexpr int kFilePrinterDpi = 600;

QString DefaultPrinterName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? QString() : names.first();
}

// A PDF that was cut short (a full disk, a file size limit) lacks its
// closing marker; Qt does not report the failed writes itself.
bool PdfIsComplete(const QString& path) {
    QFile file(path);
    // A file under 16 bytes counts as cut short; only its last 64 bytes are searched, so a
    // 1,000-byte file is read from offset 936.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

}  // namespace

Printer::Printer() {
    if (!Seam().path.isEmpty()) {
        pdfPath_ = Seam().path;
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfPath_);
        printer_->setResolution(kFilePrinterDpi);
        return;
    }
    const QString name = DefaultPrinterName();
    // Without printer_, Begin returns false, so every drawing is skipped and this message is what
    // ErrorText gives.
    if (name.isEmpty()) {
        error_ = QStringLiteral("no printer is installed");
        return;
    }
    printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

Printer::~Printer() {
    if (painter_ && painter_->isActive()) painter_->end();
}

int Printer::Count() {
    if (!Seam().path.isEmpty()) return 1;
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size());
}

void Printer::PrintToPdfForTest(const QString& path, const QMarginsF& marginsMm) { Seam() = {path, marginsMm}; }

void Printer::SetPaperSize(PaperSize size) {
    // Only A4 is acted on; any other size, and any call after the job has begun, leaves the page
    // size as it was.
    if (printer_ && !begun_ && size == PaperSize::A4) printer_->setPageSize(QPageSize(QPageSize::A4));
}

void Printer::SetOrientation(PrinterOrientation orientation) {
    if (!printer_ || begun_) return;
    printer_->setPageOrientation(orientation == PrinterOrientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
}

// Widths below 1 are raised to 1, so 0 or -3 both draw 1-dot lines.
void Printer::SetDrawWidth(int dots) { drawWidth_ = std::max(1, dots); }

void Printer::SetForeColor(const QColor& color) { color_ = color; }

void Printer::SetFontSize(double points) { fontPoints_ = points; }

bool Printer::Begin() {
    // Begin runs once; later calls only report whether a painter exists, so after a failed begin
    // every later drawing returns at once.
    if (begun_) return painter_ != nullptr;
    begun_ = true;
    if (!printer_) return false;
    if (!pdfPath_.isEmpty()) printer_->setPageMargins(Seam().marginsMm, QPageLayout::Millimeter);
    printer_->setFullPage(false);  // the origin is the printable area's corner
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        Fail(QStringLiteral("the print job could not begin"));
        return false;
    }
    return true;
}

void Printer::Fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
}

// At 600 dpi, 25.4 mm gives 600 dots and 10 mm gives about 236.2.
double Printer::Dots(double mm) const { return mm * printer_->resolution() / 25.4; }

void Printer::Print(const QString& text) {
    if (!Begin()) return;
    QFont font(kPGothic);
    font.setPointSizeF(fontPoints_);
    painter_->setFont(font);
    painter_->setPen(color_);
    const QFontMetricsF metrics(painter_->font(), printer_.get());
    // drawText places the baseline, so the ascent, measured at the printer's resolution, is added
    // to put the top of the line at y.
    painter_->drawText(QPointF(Dots(x_), Dots(y_) + metrics.ascent()), text);
}

void Printer::Line(double x1, double y1, double x2, double y2) {
    if (!Begin()) return;
    QPen pen(color_);
    pen.setWidthF(drawWidth_);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(Dots(x1), Dots(y1)), QPointF(Dots(x2), Dots(y2)));
}

bool Printer::EndDoc() {
    if (!begun_) return true;  // nothing drawn, nothing to send
    // A job that was begun but has no painter failed in Begin, which has already recorded why.
    if (!painter_) return false;
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended || printer_->printerState() == QPrinter::Error) {
        Fail(QStringLiteral("the document could not be finished"));
    } else if (!pdfPath_.isEmpty()) {
        if (!PdfIsComplete(pdfPath_)) Fail(QStringLiteral("the output file could not be written whole"));
    } else if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // The last request of this thread was the job's submission.
        Fail(QStringLiteral("the print service refused the job: ") + QString::fromUtf8(cupsLastErrorString()));
    }
    return error_.isEmpty();
}

}  // namespace platform
