/*
 * Sizes a square button from its icon, rounds it into a circle and redraws the icon when the glyph
 * changes, keeping the colour and size given at construction.
 */
#include "app/widgets/icon_button.h"

#include "app/theme/style_sheets.h"

IconButton::IconButton(IconGlyph glyph, const QColor &colour, int iconPx, QWidget *parent)
    : QToolButton(parent)
    , m_glyph(glyph)
    , m_colour(colour)
    , m_iconPx(iconPx)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(iconPx, iconPx));
    // A 24 px icon gives a 42 px square, and the radius of 21 below makes it round.
    setFixedSize(iconPx + 18, iconPx + 18);
    const QColor hover = withAlpha(AppTheme::dark().colors.text, 0.08);
    setStyleSheet(iconButtonSheet((iconPx + 18) / 2, hover));
    setIcon(makeIcon(glyph, colour, iconPx));
}

void IconButton::setGlyph(IconGlyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    setIcon(makeIcon(glyph, m_colour, m_iconPx));
}
