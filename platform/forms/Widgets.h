#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

class QStyleOptionButton;

// Qt widgets drawn the way the windows expect, where Qt's own differ.
namespace platform::forms {

// A label that reports a click (press and release on it).
class LabelWidget : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// Captions of buttons, check boxes and option buttons wrap onto further
// lines when they do not fit, as the windows' narrow controls need.
void PaintWrappedCaption(QWidget& widget, QPainter& painter, const QRect& area, const QString& text,
                         Qt::Alignment alignment);

// A push button; given a face colour it is drawn flat in that colour with
// a raised edge (sunken while pressed), else as the style draws it.
class ButtonWidget : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    void setFace(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFlatFace(QPainter& painter, const QStyleOptionButton& option);

    QColor face_;
};

// Check boxes and option buttons answer a click anywhere on their surface,
// not only on the box and its text.
class CheckBoxWidget : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
    // A click on a greyed box ticks it; greyed is set from code only.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

class OptionWidget : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
};

// A frame with an etched border and its caption set into the top line.
class FrameWidget : public QWidget {
    Q_OBJECT
public:
    explicit FrameWidget(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setBorder(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    bool border_ = true;
};

// An outline shape that lets the pointer through.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    ShapeWidget(bool rounded, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool rounded_;
};

}  // namespace platform::forms
