/*
 * Draws a short text in a rounded pill and works out the room it needs. sizeFor and paint are
 * static and share chipFont and the horizontal padding, so a row can measure and paint a chip
 * without creating a widget; sizeHint and paintEvent pass the widget's own text and style to them.
 */
#include "app/widgets/chip.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPadX = 8;
constexpr int kPadY = 3;

QFont chipFont(const ChipStyle &style)
{
    return AppTheme::dark().font(style.role, style.bold ? QFont::Bold : QFont::Medium);
}
} // namespace

Chip::Chip(const QString &text, const ChipStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    applyFont();
}

void Chip::setText(const QString &text)
{
    m_text = text;
    // The size hint follows the text, so the layout has to ask for it again; the repaint is needed
    // even when the size stays the same.
    updateGeometry();
    update();
}

void Chip::setChipStyle(const ChipStyle &style)
{
    m_style = style;
    applyFont();
    update();
}

void Chip::applyFont()
{
    setFont(chipFont(m_style));
    updateGeometry();
}

QSize Chip::sizeHint() const
{
    return sizeFor(m_text, m_style);
}

QSize Chip::sizeFor(const QString &text, const ChipStyle &style)
{
    // Eliding measures in fractions of a pixel: round the text's width up, or a chip exactly as
    // wide as its hint would cut its own last letter.
    const QFontMetricsF fm(chipFont(style));
    const QRectF ink = fm.boundingRect(text);
    // A last letter can reach past its advance, so the larger extent counts. A width of 20.3 gives
    // 21 + 1 + 16 = 38, which leaves paint 22 pixels for the text.
    const qreal textWidth = std::max(fm.horizontalAdvance(text), ink.right());
    return {static_cast<int>(std::ceil(textWidth)) + 1 + 2 * kPadX,
            static_cast<int>(std::ceil(fm.height())) + 2 * kPadY};
}

QSize Chip::minimumSizeHint() const
{
    const QFontMetrics fm(m_font);
    return {qMin(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("M…")) + 2 * kPadX),
            fm.height() + 2 * kPadY};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_text, m_style);
}

void Chip::paint(QPainter &painter, const QRect &box, const QString &text, const ChipStyle &style)
{
    // The painter may be a delegate's that goes on drawing, so its state is restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres the one-pixel border on whole pixels and keeps it inside the
    // box.
    const QRectF outline = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outline.height() / 2;
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    painter.fillPath(path, style.fill);
    if (style.border.alpha() > 0) {
        painter.setPen(QPen(style.border, 1));
        painter.drawPath(path);
    }
    const QFont font = chipFont(style);
    painter.setFont(font);
    painter.setPen(style.text);
    const QRect textBox = box.adjusted(kPadX, 0, -kPadX, 0);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, textBox.width()));
    painter.restore();
}
