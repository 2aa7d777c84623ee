#pragma once
#include <QCache>
#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRect;

namespace platform::forms {

// Draws one line of cell text exactly as QPainter::drawText(rect,
// alignment | Qt::TextSingleLine, text) does, but keeps each string's shaped
// layout, so that repainting the same cells (a scroll, a jump back) costs
// only the glyph drawing. Holds at most `capacity` strings of one font at
// one resolution; a change of either starts afresh.
class CellTextCache {
public:
    explicit CellTextCache(int capacity = 2048) : layouts_(capacity) {}
    void Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text);

private:
    QTextLayout* Layout(const QString& text);

    QFont font_;
    QSize dpi_;
    QCache<QString, QTextLayout> layouts_;
};

}  // namespace platform::forms
