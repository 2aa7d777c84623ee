#include "platform/forms/CellText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace platform::forms {

namespace {

// Characters that QPainter::drawText treats specially (line breaks, tabs,
// length variants): such text goes the general way.
bool PlainLine(const QString& text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\t':
        case 0x009c:  // string end: length variants follow
        case 0x2028:  // line separator
        case 0x2029:  // paragraph separator
            return false;
        default: break;
        }
    }
    return true;
}

}  // namespace

QTextLayout* CellTextCache::Layout(const QString& text) {
    if (QTextLayout* cached = layouts_.object(text)) return cached;
    // Laid out as drawText lays out one unwrapped line: left-aligned in the
    // layout (the cell aligns it), trailing spaces counted, no line width.
    auto layout = std::make_unique<QTextLayout>(text, font_);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (!line.isValid() || layout->lineCount() != 1) return nullptr;
    QTextLayout* result = layout.get();
    return layouts_.insert(text, layout.release()) ? result : nullptr;
}

void CellTextCache::Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text) {
    const auto general = [&] { painter.drawText(rect, int(alignment | Qt::TextSingleLine), text); };
    if (text.isEmpty()) return;
    if (painter.layoutDirection() != Qt::LeftToRight || (alignment & Qt::AlignJustify) || !PlainLine(text))
        return general();
    // Layouts hold glyph metrics for one font at one resolution.
    const QPaintDevice* device = painter.device();
    const QSize dpi = device ? QSize(device->logicalDpiX(), device->logicalDpiY()) : QSize();
    if (painter.font() != font_ || painter.font().resolveMask() != font_.resolveMask() || dpi != dpi_) {
        layouts_.clear();
        font_ = painter.font();
        dpi_ = dpi;
    }
    QTextLayout* layout = Layout(text);
    if (!layout) return general();
    const QTextLine line = layout->lineAt(0);

    // The placing of drawText: the line box centred, or at the top or the
    // bottom, and the text at its side or centred by its advance.
    const QRectF r(rect);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal advance = line.horizontalAdvance();
    qreal yoff = 0, xoff = 0, boundsX = 0;
    if (alignment & Qt::AlignBottom) yoff = r.height() - height;
    else if (alignment & Qt::AlignVCenter) yoff = (r.height() - height) / 2;
    if (alignment & Qt::AlignRight) {
        boundsX = r.width() - width;
        xoff = r.width() - advance;
    } else if (alignment & Qt::AlignHCenter) {
        boundsX = (r.width() - width) / 2;
        xoff = (r.width() - advance) / 2;
    }
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, width, height);
    const bool clip = !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip) painter.restore();
}

}  // namespace platform::forms
