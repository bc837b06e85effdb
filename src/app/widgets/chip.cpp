#include "widgets/chip.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 8;
constexpr int kPadY = 3;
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
    setFont(AppTheme::dark().textFont(m_style.fontPx, m_style.bold ? QFont::Bold : QFont::Medium));
    updateGeometry();
}

QSize Chip::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(m_text) + 2 * kPadX, fm.height() + 2 * kPadY};
}

QSize Chip::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {qMin(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("M…")) + 2 * kPadX),
            fm.height() + 2 * kPadY};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, m_style.fill);
    if (m_style.border.alpha() > 0) {
        painter.setPen(QPen(m_style.border, 1));
        painter.drawPath(path);
    }
    painter.setPen(m_style.text);
    const QRect textBox = rect().adjusted(kPadX, 0, -kPadX, 0);
    painter.drawText(textBox, Qt::AlignCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textBox.width()));
}
