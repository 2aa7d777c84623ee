#include "platform/Fonts.h"
#include "platform/forms/CellText.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"

#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using namespace platform::forms;

namespace {

struct Cell {
    QString text;
    Qt::Alignment alignment;
};

// One cell drawn on a white image, through `draw`, in `font`.
template <class Draw>
QImage Paint(const QFont& font, const QRect& rect, const Cell& cell, Draw draw, int dpi = 96) {
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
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
// font or of the device's resolution between paints all come out as
// drawText draws them.
TEST(CellTextCache, SpecialTextAndFontChanges) {
    CellTextCache cache;
    const QRect rect(2, 2, 150, 30);
    const QStringList texts = {QStringLiteral("two\nlines"), QStringLiteral("tab\there"), QString(),
                               QStringLiteral("American")};
    const std::pair<double, int> settings[] = {{9.0, 96}, {14.0, 96}, {9.0, 96}, {9.0, 144}, {9.0, 96}};
    for (const auto& [size, dpi] : settings)
        for (const QString& text : texts) {
            const QFont font = platform::MakeFont(platform::kPGothic, size);
            const Cell cell{text, Qt::AlignLeft | Qt::AlignVCenter};
            const QImage expected = Paint(
                font, rect, cell,
                [](QPainter& p, const QRect& r, const Cell& c) {
                    p.drawText(r, int(c.alignment | Qt::TextSingleLine), c.text);
                },
                dpi);
            const QImage drawn = Paint(
                font, rect, cell, [&](QPainter& p, const QRect& r, const Cell& c) { cache.Draw(p, r, c.alignment, c.text); },
                dpi);
            ASSERT_EQ(drawn, expected) << text.toStdString() << " size " << size << " dpi " << dpi;
        }
}

class GridForm : public Form {
public:
    GridForm() : Form("frmGridPaint", ScaleMode::Twips) {}
    Grid grd;

protected:
    void BuildControls() override {
        SetClientSize(9000, 6000);
        grd.Create(*this, {0, 0, 8000, 5000}, 5, 1);
    }
};

// The grid's view draws its lines itself; every part of it, at any scroll
// position and with a current cell, looks as a plain table view with the
// table's own grid pen draws the same cells.
TEST(GridPaint, LinesMatchTheTablesOwnGrid) {
    GridForm form;
    form.Show();
    Grid& grd = form.grd;
    grd.SetFont(platform::MakeFont(platform::kGothic, 12));
    for (int i = 1; i <= 60; ++i)
        grd.AddItem({QString::number(i), i % 7 ? QStringLiteral("●") : QString(), "word" + QString::number(i), "x",
                     QStringLiteral("意味 ") + QString::number(i)});
    const double widths[] = {800, 750, 2000, 0, 3000};
    for (int c = 0; c < 5; ++c) grd.SetColWidth(c, widths[c]);
    grd.SetColAlignment(1, CellAlignment::Center);

    QTableView* view = grd.View();
    QTableView plain;
    plain.setModel(view->model());
    plain.setItemDelegate(view->itemDelegate());
    plain.setFont(view->font());
    plain.horizontalHeader()->setFont(view->font());
    plain.verticalHeader()->hide();
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    plain.verticalHeader()->setMinimumSectionSize(1);
    plain.verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
    plain.horizontalHeader()->setFixedHeight(view->horizontalHeader()->height());
    plain.setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 5; ++c) {
        plain.setColumnHidden(c, view->isColumnHidden(c));
        if (!view->isColumnHidden(c)) plain.setColumnWidth(c, view->columnWidth(c));
    }
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.resize(view->size());
    plain.show();
    // Sized so that its viewport is the grid's, whatever its frame and header.
    for (int i = 0; i < 3 && plain.viewport()->size() != view->viewport()->size(); ++i) {
        plain.resize(plain.size() + view->viewport()->size() - plain.viewport()->size());
        QCoreApplication::processEvents();
    }

    // Left to right the view draws the lines, right to left the table does.
    for (const auto& [top, direction] : {std::pair{1, Qt::LeftToRight}, {17, Qt::LeftToRight}, {50, Qt::LeftToRight},
                                        {17, Qt::RightToLeft}}) {
        view->setLayoutDirection(direction);
        plain.setLayoutDirection(direction);
        QCoreApplication::processEvents();
        grd.SetTopRow(top);
        grd.SetRow(top + 2);
        plain.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        plain.setCurrentIndex(view->currentIndex());
        const QRect whole = view->viewport()->rect();
        ASSERT_EQ(plain.viewport()->rect(), whole);
        // The whole view, a region of two rectangles (as a control lying
        // over the grid leaves it), and a strip that starts mid-row.
        const QRegion regions[] = {QRegion(whole),
                                   QRegion(whole.adjusted(0, 0, -4, -3)) + QRect(0, whole.height() - 3, whole.width(), 3),
                                   QRegion(QRect(37, 30, 150, 41))};
        for (const QRegion& region : regions) {
            QImage ours(whole.size(), QImage::Format_ARGB32_Premultiplied), theirs = ours;
            ours.fill(Qt::red);
            theirs.fill(Qt::red);
            view->viewport()->render(&ours, {}, region);
            plain.viewport()->render(&theirs, {}, region);
            ASSERT_EQ(ours, theirs) << "top " << top << " direction " << direction << " region "
                                    << region.boundingRect().x();
        }
        // The lines are there: the edge of the first column.
        QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
        view->viewport()->render(&image);
        const int x = view->columnViewportPosition(0) + (direction == Qt::LeftToRight ? view->columnWidth(0) - 1 : 0);
        const int inside = direction == Qt::LeftToRight ? x - 3 : x + 3;
        EXPECT_NE(image.pixelColor(x, 3), image.pixelColor(inside, 3)) << "top " << top;
    }
    form.Unload();
}

}  // namespace
