#include "platform/Fonts.h"
#include "platform/forms/CellText.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform::forms;

namespace {

struct Cell {
    QString text;
    Qt::Alignment alignment;
};

// One cell drawn on a white image, through `draw`, in `font`.
template <class Draw>
QImage Paint(const QFont& font, const QRect& rect, const Cell& cell, Draw draw) {
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter, rect, cell);
    return image;
}

// The cached drawing matches drawText pixel for pixel, whether the layout is
// new or reused, at every alignment, for text that fits, overflows (and is
// clipped), has spaces at its ends, or mixes scripts.
TEST(CellTextCache, DrawsAsDrawTextDoes) {
    const QStringList texts = {QStringLiteral("American"), QStringLiteral("4010"), QStringLiteral("●"),
                               QStringLiteral("アメリカの，アメリカ人"), QStringLiteral(" padded  "),
                               QStringLiteral("a word far too long for the narrow cell it is in"),
                               QStringLiteral("mixed 日本 text 3.5"), QStringLiteral("x")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignRight | Qt::AlignBottom};
    const QRect rects[] = {QRect(2, 0, 120, 21), QRect(7, 3, 45, 13), QRect(0, 5, 150, 30)};
    QImage blank(160, 40, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    for (const QFont& font : {platform::MakeFont(platform::kGothic, 12), platform::MakeFont(platform::kPGothic, 9.75)}) {
        CellTextCache cache;
        for (int pass = 0; pass < 2; ++pass)  // laid out afresh, then from the cache
            for (const QString& text : texts)
                for (const Qt::Alignment alignment : alignments)
                    for (const QRect& rect : rects) {
                        const Cell cell{text, alignment};
                        const QImage expected = Paint(font, rect, cell, [](QPainter& p, const QRect& r, const Cell& c) {
                            p.drawText(r, int(c.alignment | Qt::TextSingleLine), c.text);
                        });
                        const QImage drawn = Paint(font, rect, cell, [&](QPainter& p, const QRect& r, const Cell& c) {
                            cache.Draw(p, r, c.alignment, c.text);
                        });
                        ASSERT_NE(expected, blank) << text.toStdString();
                        ASSERT_EQ(drawn, expected) << text.toStdString() << " alignment " << int(alignment)
                                                   << " font " << font.family().toStdString() << " pass " << pass;
                    }
    }
}

// Text that drawText breaks or expands, an empty cell, and a change of
// font between paints all come out as drawText draws them.
TEST(CellTextCache, SpecialTextAndFontChanges) {
    CellTextCache cache;
    const QRect rect(2, 2, 150, 30);
    const QStringList texts = {QStringLiteral("two\nlines"), QStringLiteral("tab\there"), QString(),
                               QStringLiteral("American")};
    for (const double size : {9.0, 14.0, 9.0})
        for (const QString& text : texts) {
            const QFont font = platform::MakeFont(platform::kPGothic, size);
            const Cell cell{text, Qt::AlignLeft | Qt::AlignVCenter};
            const QImage expected = Paint(font, rect, cell, [](QPainter& p, const QRect& r, const Cell& c) {
                p.drawText(r, int(c.alignment | Qt::TextSingleLine), c.text);
            });
            const QImage drawn = Paint(font, rect, cell, [&](QPainter& p, const QRect& r, const Cell& c) {
                cache.Draw(p, r, c.alignment, c.text);
            });
            ASSERT_EQ(drawn, expected) << text.toStdString() << " size " << size;
        }
}

}  // namespace
