// A flat round button showing one glyph of the icon set, as used in header bars and rows.
#pragma once

#include "app/theme/icons.h"

#include <QToolButton>

class IconButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconButton)

public:
    IconButton(IconGlyph glyph, const QColor &colour, int iconPx, QWidget *parent = nullptr);

    void setGlyph(IconGlyph glyph);
    [[nodiscard]] IconGlyph glyph() const { return m_glyph; }

private:
    IconGlyph m_glyph;
    QColor m_colour;
    int m_iconPx;
};
