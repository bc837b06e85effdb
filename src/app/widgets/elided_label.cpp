/*
 * Keeps the full text and shortens it only when painting or asked for shownText, so a label that
 * grows wider shows more of it again.
 */
#include "app/widgets/elided_label.h"

#include "app/theme/app_theme.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(AppTheme::dark().colors.text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hint follows the text, so the layout must be told as well; colour and alignment
    // only need a repaint.
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &colour)
{
    m_color = colour;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(m_text) + 2, fm.height()};
}

// Room for the ellipsis alone is enough, which lets a layout squeeze the label far below its full
// text width.
QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(QStringLiteral("…")) + 2, fm.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), static_cast<int>(m_alignment), shownText());
}
