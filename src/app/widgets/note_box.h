// A note on a tinted, rounded box: an icon at the top left and a wrapped plain text beside it,
// with more room between the lines than a label gives.
#pragma once

#include "app/theme/icons.h"

#include <QColor>
#include <QFont>
#include <QWidget>

struct NoteBoxStyle
{
    QColor fill;
    QColor icon;
    QColor text;
    QFont font;
    int radius;
    int iconPx;
    qreal lineHeight; // times the font's height
};

class NoteBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteBox)

public:
    NoteBox(IconGlyph glyph, NoteBoxStyle style, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] const QString &text() const { return m_text; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in `width` and gives its height; draws it at `origin` when asked.
    qreal layText(qreal width, QPainter *painter, QPointF origin) const;
    [[nodiscard]] int textLeft() const;

    IconGlyph m_glyph;
    NoteBoxStyle m_style;
    QString m_text;
};
