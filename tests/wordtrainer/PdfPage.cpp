#include "PdfPage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace pdf {
namespace {

constexpr double kMmPerPoint = 25.4 / 72;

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

std::vector<SizedText> SizedTexts(const QString& path) {
    const QString xml = Run("pdftohtml", {"-xml", "-i", "-stdout", "-zoom", "1", path});
    static const QRegularExpression fontTag(QStringLiteral("<fontspec id=\"(\\d+)\" size=\"(\\d+)\""));
    std::map<QString, int> sizes;
    for (auto it = fontTag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        sizes[m.captured(1)] = m.captured(2).toInt();
    }
    static const QRegularExpression textTag(QStringLiteral("<text ([^>]*)>([^<]*)</text>"));
    static const QRegularExpression fontOf(QStringLiteral("font=\"(\\d+)\""));
    std::vector<SizedText> texts;
    for (auto it = textTag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString tag = m.captured(1);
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

QSizeF PageSizeMm(const QString& path) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(Run("pdfinfo", {path}));
    return {m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint};
}

QString Fonts(const QString& path) { return Run("pdffonts", {path}); }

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
    const auto px = [dpi](double mm) { return QString::number(qRound(mm * dpi / 25.4)); };
    Run("pdftoppm", {"-gray", "-png", "-singlefile", "-r", QString::number(dpi), "-x", px(areaMm.x()), "-y",
                     px(areaMm.y()), "-W", px(areaMm.width()), "-H", px(areaMm.height()), path, stem});
    QImage image(stem + ".png");
    EXPECT_FALSE(image.isNull());
    return image;
}

bool DarkNear(const QImage& page, int dotsPerMm, double xMm, double yMm) {
    const int cx = static_cast<int>(xMm * dotsPerMm), cy = static_cast<int>(yMm * dotsPerMm);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (page.valid(x, y) && qGray(page.pixel(x, y)) < 128) return true;
        }
    return false;
}

}  // namespace pdf
