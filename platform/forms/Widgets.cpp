/*
 * Paints buttons, check boxes, option buttons, frames and outline shapes by hand. The three button
 * kinds keep their caption away from the style and draw it wrapped through PaintWrappedCaption.
 * ButtonWidget draws the style's button, or a flat bevelled face once given a valid colour.
 * LabelWidget turns a left press and release inside it into clicked. FrameWidget and ShapeWidget
 * draw outlines in palette colours.
 */
#include "platform/forms/Widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextOption>

namespace platform::forms {

void PaintWrappedCaption(QWidget& widget, QPainter& painter, const QRect& area, const QString& text,
                         Qt::Alignment alignment) {
    QTextOption option(alignment);
    // Lines break at word boundaries first, and inside a word only when that word alone is wider
    // than the area.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A disabled widget takes its colour from the disabled group, so its caption greys out; push
    // buttons use ButtonText, everything else WindowText.
    const QPalette::ColorGroup group = widget.isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(widget.palette().color(group, qobject_cast<QPushButton*>(&widget) ? QPalette::ButtonText
                                                                                       : QPalette::WindowText));
    painter.setFont(widget.font());
    painter.drawText(QRectF(area), text, option);
}

void ButtonWidget::setFace(const QColor& colour) {
    face_ = colour;
    update();
}

void ButtonWidget::paintFlatFace(QPainter& painter, const QStyleOptionButton& option) {
    const QRect r = rect();
    // The whole rectangle is filled first, and the two edge rings are then drawn over its outer
    // two pixels.
    painter.fillRect(r, face_);
    // A checked toggle button (State_On) is drawn sunken, the same as a pressed one.
    const bool sunken = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark),
                 shadow = palette().color(QPalette::Shadow);
    // Two-pixel edge: light above and left, shadow and dark below and right;
    // the other way round while pressed.
    const auto edge = [&](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    edge(r, sunken ? shadow : light, sunken ? light : shadow);
    // The inner ring uses the face colour on one side, so only one bevel line shows there: dark
    // below and right when raised, dark above and left when sunken.
    edge(r.adjusted(1, 1, -1, -1), sunken ? dark : face_, sunken ? face_ : dark);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // A 3-pixel inset keeps the focus frame clear of both edge rings.
        focus.rect = r.adjusted(3, 3, -3, -3);
        focus.backgroundColor = face_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ButtonWidget::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The caption is removed so the style draws the button without text; it is painted afterwards,
    // wrapped.
    option.text.clear();
    if (face_.isValid()) paintFlatFace(painter, option);
    else painter.drawControl(QStyle::CE_PushButton, option);
    // The style's contents area is narrowed by one pixel at each side before the caption wraps
    // into it.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
    PaintWrappedCaption(*this, painter, area, caption, Qt::AlignCenter);
}

namespace {

// Draws a check box or option button: the indicator at the left, centred
// from top to bottom, and the caption wrapped beside it.
void PaintIndicatorControl(QAbstractButton& button, QStyle::PrimitiveElement indicator) {
    QStylePainter painter(&button);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.state |= button.isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (auto* box = qobject_cast<QCheckBox*>(&button)) {
        // Partially checked maps to State_NoChange, so the style draws its greyed indicator.
        option.state |= box->checkState() == Qt::Checked          ? QStyle::State_On
                        : box->checkState() == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                    : QStyle::State_Off;
    } else {
        option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    }
    const QStyle::PixelMetric widthMetric =
        indicator == QStyle::PE_IndicatorCheckBox ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
    const int size = button.style()->pixelMetric(widthMetric, &option, &button);
    // The indicator starts one pixel in and is centred vertically: height 20 and size 13 give y =
    // (20 - 13) / 2 = 3.
    option.rect = QRect(1, (button.height() - size) / 2, size, size);
    painter.drawPrimitive(indicator, option);
    // The caption starts 5 pixels past the indicator and takes the rest of the width: a 100-wide
    // button with a 13-pixel indicator gives x 18 and width 82.
    const QRect area(size + 5, 0, button.width() - size - 5, button.height());
    PaintWrappedCaption(button, painter, area, button.text(), Qt::AlignLeft | Qt::AlignVCenter);
    if (button.hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&button);
        // The focus frame hugs the caption area, one pixel further left and one pixel in at the
        // top and bottom.
        focus.rect = area.adjusted(-1, 1, 0, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace

void CheckBoxWidget::paintEvent(QPaintEvent*) { PaintIndicatorControl(*this, QStyle::PE_IndicatorCheckBox); }

void OptionWidget::paintEvent(QPaintEvent*) { PaintIndicatorControl(*this, QStyle::PE_IndicatorRadioButton); }

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a click; a press of any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on the label and with the pointer still inside, so
    // dragging off cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // The signal comes after the base handling, so QLabel finishes the release first.
    if (click) emit clicked();
}

FrameWidget::FrameWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void FrameWidget::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void FrameWidget::setBorder(bool on) {
    border_ = on;
    update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
    // Without a border nothing is drawn beyond the background that autofill paints.
    if (!border_) return;
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The top line runs through the middle of the font's height, so the caption sits centred on
    // it.
    const int lineY = metrics.height() / 2;
    const QRect box = rect().adjusted(0, lineY, -1, -1);
    // Etched line: a dark line with a light one just inside it.
    painter.setPen(palette().color(QPalette::Dark));
    // The dark rectangle is shrunk one pixel at the right and bottom, and the light one is shifted
    // one pixel down and right; together they form a two-pixel etched line.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(box.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty()) return;
    const int textLeft = 8;
    const QRect textRect(textLeft, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
    // Filling the caption's box with the window colour breaks the border line behind the text; the
    // width grows by 4 and the text is shifted by 2, giving 2 pixels of padding on each side.
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

ShapeWidget::ShapeWidget(bool rounded, QWidget* parent) : QWidget(parent), rounded_(rounded) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the antialiased line stays
    // crisp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (rounded_) {
        // The corner radius is a sixth of the shorter side: a 61 by 31 widget gives a 60 by 30 box
        // and a radius of 5.
        const qreal radius = std::min(box.width(), box.height()) / 6.0;
        painter.drawRoundedRect(box, radius, radius);
    } else {
        painter.drawRect(box);
    }
}

}  // namespace platform::forms
