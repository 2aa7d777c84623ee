/*
 * Reads a PDF back through the poppler command-line tools and turns their output into millimetre
 * positions, counts, font tables and grey images for tests. Each query runs one tool through Run,
 * which records a test failure when the tool times out or exits non-zero, and then picks fields
 * out of the text with regular expressions. Every point value is scaled by kMmPerPoint. SheetOf
 * writes a copy of a PDF with /Rotate 90 inserted after its first page line, and moves the
 * cross-reference offsets to match, so queries on that copy read the turned sheet. RenderSheet
 * turns a rendered image the same way instead of editing the file.
 */
#include "PdfPage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTransform>
#include <gtest/gtest.h>
#include <map>

namespace pdf {
namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 72 pt become 25.4 mm and 595 pt become about
// 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// Waits up to 30 s. A timeout or a non-zero exit fails the test and prints the tool's stderr, but
// the function still returns whatever standard output there was, so callers go on parsing text
// that may be empty.
QString Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

double Attribute(const QString& tag, const QString& name) {
    const QRegularExpression re(name + QStringLiteral("=\"([-0-9.]+)\""));
    return re.match(tag).captured(1).toDouble();
}

// The text of an XML element: the entities the tools write, and the
// ampersand last so that "&amp;lt;" stays "&lt;".
QString XmlText(QString text) {
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace(
        "&amp;", "&");
}

}  // namespace

std::vector<Word> Words(const QString& path) {
    const QString html = Run("pdftotext", {"-bbox-layout", path, "-"});
    // [^>]* stops at the first '>' and [^<]* at the first '<', so a word whose text holds any
    // element is not matched at all.
    static const QRegularExpression wordTag(QStringLiteral("<word ([^>]*)>([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString tag = m.captured(1);
        words.push_back({XmlText(m.captured(2)), Attribute(tag, "xMin") * kMmPerPoint,
                         Attribute(tag, "yMin") * kMmPerPoint, Attribute(tag, "xMax") * kMmPerPoint,
                         Attribute(tag, "yMax") * kMmPerPoint});
    }
    return words;
}

// -xml writes fontspec elements that give each font id a size, then text elements that name a font
// id. The first loop maps id to size and the second looks each text up. -zoom 1 keeps left and top
// in points before they are scaled to mm, and -i leaves images out.
std::vector<SizedText> SizedTexts(const QString& path) {
    const QString xml = Run("pdftohtml", {"-xml", "-i", "-stdout", "-zoom", "1", path});
    // The closing quote must follow the digits, so a fontspec with a fractional size is skipped,
    // and texts in that font get 0 points below.
    static const QRegularExpression fontTag(QStringLiteral("<fontspec id=\"(\\d+)\" size=\"(\\d+)\""));
    std::map<QString, int> sizes;
    for (auto it = fontTag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // A repeated id overwrites the earlier size.
        sizes[m.captured(1)] = m.captured(2).toInt();
    }
    static const QRegularExpression textTag(QStringLiteral("<text ([^>]*)>([^<]*)</text>"));
    static const QRegularExpression fontOf(QStringLiteral("font=\"(\\d+)\""));
    std::vector<SizedText> texts;
    for (auto it = textTag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString tag = m.captured(1);
        // A text whose font id has no matching fontspec gets 0 points.
        const auto font = sizes.find(fontOf.match(tag).captured(1));
        texts.push_back({XmlText(m.captured(2)), Attribute(tag, "left") * kMmPerPoint,
                         Attribute(tag, "top") * kMmPerPoint, font == sizes.end() ? 0 : font->second});
    }
    return texts;
}

int Pages(const QString& path) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(Run("pdfinfo", {path})).captured(1).toInt();
}

// Example: "595 x 842 pts" gives about 209.9 x 297.0 mm.
QSizeF PageSizeMm(const QString& path) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(Run("pdfinfo", {path}));
    return {m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint};
}

QString Fonts(const QString& path) { return Run("pdffonts", {path}); }

// pdftoppm takes dots per inch, so 10 dots/mm renders at 254 dpi. -singlefile writes only the
// first page, to stem.png with no page suffix. The image is loaded into memory before the
// temporary directory is removed on return.
QImage Render(const QString& path, int dotsPerMm) {
    QTemporaryDir dir;
    const QString stem = dir.filePath("page");
    Run("pdftoppm", {"-gray", "-png", "-singlefile", "-r", QString::number(dotsPerMm * 25.4), path, stem});
    QImage image(stem + ".png");
    EXPECT_FALSE(image.isNull());
    return image;
}

QImage RenderArea(const QString& path, int dpi, const QRectF& areaMm) {
    QTemporaryDir dir;
    const QString stem = dir.filePath("area");
    // Each crop value is given in pixels at the chosen dpi, converted from mm and rounded. At 300
    // dpi, 10 mm becomes round(118.1) = 118 px.
    const auto px = [dpi](double mm) { return QString::number(qRound(mm * dpi / 25.4)); };
    Run("pdftoppm", {"-gray", "-png", "-singlefile", "-r", QString::number(dpi), "-x", px(areaMm.x()), "-y",
                     px(areaMm.y()), "-W", px(areaMm.width()), "-H", px(areaMm.height()), path, stem});
    QImage image(stem + ".png");
    EXPECT_FALSE(image.isNull());
    return image;
}

bool DarkNear(const QImage& page, int dotsPerMm, double xMm, double yMm) {
    // Truncation picks the pixel containing the point. At 4 dots/mm, (10.25, 5.0) mm gives centre
    // (41, 20), so x 40–42 and y 19–21 are checked. Pixels off the image are skipped.
    const int cx = static_cast<int>(xMm * dotsPerMm), cy = static_cast<int>(yMm * dotsPerMm);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (page.valid(x, y) && qGray(page.pixel(x, y)) < 128) return true;
        }
    return false;
}

namespace {

// Moves the offsets of a classic cross-reference table (and the pointer to
// it) that lie past `at` by `by` bytes, as an insertion at `at` does.
bool ShiftOffsets(QByteArray& pdf, qsizetype at, qsizetype by) {
    static const QRegularExpression table(QStringLiteral("\nxref\n0 (\\d+)\n"));
    static const QRegularExpression start(QStringLiteral("startxref\n(\\d+)"));
    // fromLatin1 maps each byte to one character, so match positions are also byte positions in
    // pdf.
    const auto t = table.match(QString::fromLatin1(pdf));
    const auto s = start.match(QString::fromLatin1(pdf));
    if (!t.hasMatch() || !s.hasMatch()) return false;
    // Only a subsection that starts at object 0 right after "xref" is found. Its count is the
    // number of 20-byte entries that follow the header line.
    for (int entry = 0; entry < t.captured(1).toInt(); ++entry) {
        const qsizetype field = t.capturedEnd() + 20 * entry;  // "oooooooooo ggggg n \n"
        const qint64 offset = pdf.mid(field, 10).toLongLong();
        // Only objects that lie past the insertion point move. The new offset is padded with zeros
        // to 10 digits so each entry keeps its 20 bytes and the later fields stay where the loop
        // expects them.
        if (offset > at) pdf.replace(field, 10, QByteArray::number(offset + by).rightJustified(10, '0'));
    }
    // This is done last. startxref follows the table, and the table edits kept their lengths, so
    // its captured position is still valid. Its own number may grow, e.g. 999 + 11 = 1010.
    pdf.replace(s.capturedStart(1), s.capturedLength(1), QByteArray::number(s.captured(1).toLongLong() + by));
    return true;
}

}  // namespace

SheetOf::SheetOf(const QString& paperPdf) : path_(dir_.filePath("sheet.pdf")) {
    QFile in(paperPdf);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << paperPdf.toStdString();
    QByteArray pdf = in.readAll();
    const QByteArray page = "/Type /Page\n", turn = "/Rotate 90\n";
    // When no page line exists, indexOf returns -1 and at becomes page.size() - 1, which the next
    // check reports. Construction still goes on.
    const qsizetype at = pdf.indexOf(page) + page.size();
    EXPECT_GE(at, page.size()) << "no page in " << paperPdf.toStdString();
    // The insertion pushes every later byte forward by turn.size(), which is why the
    // cross-reference offsets are shifted next.
    pdf.insert(at, turn);
    EXPECT_TRUE(ShiftOffsets(pdf, at, turn.size())) << "no cross-reference table in " << paperPdf.toStdString();
    QFile out(path_);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size());
}

QImage RenderSheet(const QString& paperPdf, int dotsPerMm) {
    // QTransform's +90 with y pointing down is a quarter turn clockwise on screen, the same turn
    // /Rotate 90 gives the page in SheetOf.
    return Render(paperPdf, dotsPerMm).transformed(QTransform().rotate(90));
}

}  // namespace pdf
