/*
 * Measures and paints wrapped text with its own line spacing. heightForWidth and paintEvent both
 * go through layText with the same text width, so the height a layout reserves matches what is
 * drawn.
 */
#include "app/widgets/note_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

#include <utility>

namespace {
constexpr int kPadding = 14;
constexpr int kIconGap = 10;
} // namespace

NoteBox::NoteBox(IconGlyph glyph, NoteBoxStyle style, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth, since a narrower box wraps its text into more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NoteBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

int NoteBox::textLeft() const
{
    return kPadding + m_style.iconPx + kIconGap;
}

// Each line advances by the font's height times lineHeight: a height of 20 at 1.5 gives steps of
// 30, with 5 above the glyphs. Empty paragraphs still take a step, so an empty text measures one
// line.
qreal NoteBox::layText(qreal width, QPainter *painter, QPointF origin) const
{
    const QFontMetricsF metrics(m_style.font);
    const qreal step = metrics.height() * m_style.lineHeight;
    // The extra room of a line goes half above and half below its glyphs.
    const qreal lead = (step - metrics.height()) / 2;
    qreal y = 0;
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            y += step;
            continue;
        }
        QTextLayout layout(paragraph, m_style.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y + lead));
            y += step;
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, origin);
    }
    return y;
}

int NoteBox::heightForWidth(int width) const
{
    // With a 20 pixel icon the text starts at 44, so a width of 320 leaves it 262. The floor of 20
    // keeps the wrap width positive in very narrow boxes; paintEvent must use the same formula.
    const qreal textWidth = qMax(20, width - textLeft() - kPadding);
    const int text = qCeil(layText(textWidth, nullptr, {}));
    // A text shorter than the icon does not make the box cut the icon off.
    return qMax(text, m_style.iconPx) + 2 * kPadding;
}

QSize NoteBox::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize NoteBox::minimumSizeHint() const
{
    return {textLeft() + kPadding + 20, m_style.iconPx + 2 * kPadding};
}

void NoteBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
    painter.drawPixmap(QRect(kPadding, kPadding, m_style.iconPx, m_style.iconPx),
                       iconPixmap(m_glyph, m_style.icon, m_style.iconPx, devicePixelRatioF()));
    painter.setPen(m_style.text);
    painter.setFont(m_style.font);
    layText(qMax(20, width() - textLeft() - kPadding), &painter, QPointF(textLeft(), kPadding));
}
