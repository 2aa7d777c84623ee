#include "platform/print/Printer.h"

#include "platform/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTemporaryFile>
#include <QTransform>
#include <algorithm>

namespace platform {
namespace {

struct PdfSeam {
    QString path;
    QMarginsF marginsMm;
};

PdfSeam& Seam() {
    static PdfSeam seam;
    return seam;
}

// The resolution of the file printer, and of a queue that does not tell its
// own: a common laser printer's, so that line widths in dots mean what they
// mean on paper.
constexpr int kDefaultDpi = 600;

// Where the printable area's top-left corner of a page in `orientation`
// lies on portrait paper with `paper` margins, and how the page is turned
// there: a landscape page a quarter to the left, so that its top edge lies
// along the paper's left edge and its left edge along the paper's bottom.
QTransform PageOnPaper(const QMarginsF& paper, QPageLayout::Orientation orientation, double paperLength) {
    if (orientation == QPageLayout::Portrait) return QTransform::fromTranslate(paper.left(), paper.top());
    QTransform turned;
    turned.translate(paper.left(), paperLength - paper.bottom());
    turned.rotate(-90);
    return turned;
}

// A PDF cut short (a full disk, a file size limit) lacks its closing
// marker; the PDF writer does not report failed writes itself.
bool WrittenWhole(QFileDevice& file) {
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() < 16) return false;
    if (!file.seek(std::max<qint64>(0, file.size() - 64))) return false;
    return file.readAll().contains("%%EOF");
}

}  // namespace

Printer::Printer(printer_queue::ServiceBudget budget) : budget_(budget) {}

Printer::~Printer() {
    if (painter_) EndDoc();
}

int Printer::Count() {
    printer_queue::ServiceBudget budget;
    return Count(budget);
}

int Printer::Count(printer_queue::ServiceBudget& budget) {
    if (!Seam().path.isEmpty()) return 1;
    return printer_queue::Count(budget);
}

void Printer::CancelLeftJobs() {
    if (!Seam().path.isEmpty() || !printer_queue::JobsMayBeLeft()) return;
    printer_queue::ServiceBudget budget(printer_queue::kCloseBudget);
    printer_queue::CancelLeftJobs(QCoreApplication::applicationName(), budget);
}

void Printer::PrintToPdfForTest(const QString& path, const QMarginsF& marginsMm) { Seam() = {path, marginsMm}; }

void Printer::SetPaperSize(PaperSize size) {
    if (!begun_ && size == PaperSize::A4) pageSize_ = QPageSize(QPageSize::A4);
}

void Printer::SetOrientation(PrinterOrientation orientation) {
    if (begun_) return;
    orientation_ = orientation == PrinterOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void Printer::SetDrawWidth(int dots) { drawWidth_ = std::max(1, dots); }

void Printer::SetForeColor(const QColor& color) { color_ = color; }

void Printer::SetFontSize(double points) { fontPoints_ = points; }

bool Printer::Begin() {
    if (begun_) return painter_ != nullptr;
    begun_ = true;
    if (!Seam().path.isEmpty()) return OpenDocument(Seam().marginsMm, kDefaultDpi);

    QString why;
    const std::optional<printer_queue::Queue> queue = printer_queue::DefaultQueue(budget_, why);
    if (!queue) {
        Fail(why);
        return false;
    }
    queue_ = queue->name;
    return OpenDocument(queue->a4MarginsMm, queue->dotsPerInch > 0 ? queue->dotsPerInch : kDefaultDpi);
}

// The document goes to the file printer's file, or to a temporary file
// that is sent once it is whole.
bool Printer::OpenDocument(const QMarginsF& paperMarginsMm, int dotsPerInch) {
    if (queue_.isEmpty())
        file_ = std::make_unique<QFile>(Seam().path);
    else
        file_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tolvik-print-XXXXXX.pdf")));
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        Fail(QStringLiteral("the print job could not begin: ") + file_->errorString());
        return false;
    }
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setTitle(QCoreApplication::applicationName());
    writer_->setResolution(dotsPerInch);
    const QSizeF paper = pageSize_.size(QPageSize::Millimeter);
    if (!writer_->setPageLayout(QPageLayout(pageSize_, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter)) ||
        paperMarginsMm.left() + paperMarginsMm.right() >= paper.width() ||
        paperMarginsMm.top() + paperMarginsMm.bottom() >= paper.height()) {
        Fail(QStringLiteral("the printer's margins do not fit the page"));
        return false;
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        Fail(QStringLiteral("the print job could not begin"));
        return false;
    }
    // The painter's origin is the corner of the printable area, on the page
    // as it lies on the paper; its unit is the printer's dot.
    const double dotsPerMm = dotsPerInch / 25.4;
    painter_->setTransform(QTransform::fromScale(1 / dotsPerMm, 1 / dotsPerMm) *
                           PageOnPaper(paperMarginsMm, orientation_, paper.height()) *
                           QTransform::fromScale(dotsPerMm, dotsPerMm));
    return true;
}

void Printer::Fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
}

double Printer::Dots(double mm) const { return mm * writer_->resolution() / 25.4; }

void Printer::Print(const QString& text) {
    if (!Begin()) return;
    QFont font(kPGothic);
    font.setPointSizeF(fontPoints_);
    painter_->setFont(font);
    painter_->setPen(color_);
    const QFontMetricsF metrics(painter_->font(), writer_.get());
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
    if (!painter_) return false;
    const bool ended = painter_->end();
    painter_.reset();
    writer_.reset();
    if (!ended) {
        Fail(QStringLiteral("the document could not be finished"));
    } else if (!WrittenWhole(*file_)) {
        Fail(QStringLiteral("the document could not be written whole: ") + file_->errorString());
    } else if (!queue_.isEmpty()) {
        QString why;
        const QString program = QCoreApplication::applicationName();
        const printer_queue::Sent sent =
            printer_queue::SubmitPdf(queue_, printer_queue::NewJobName(program), *file_, budget_, why);
        if (sent != printer_queue::Sent::Accepted) Fail(why);
        mayStillPrint_ = sent == printer_queue::Sent::MayPrint;
        printer_queue::CancelLeftJobs(program, budget_);
    }
    file_.reset();  // a temporary document goes with it
    return error_.isEmpty();
}

}  // namespace platform
