// A small pill-shaped tag (exchange, account, interval), painted from its chip style.
#pragma once

#include "app/theme/app_theme.h"

#include <QWidget>

class QPainter;

class Chip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Chip)

public:
    Chip(const QString &text, const ChipStyle &style, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    void setChipStyle(const ChipStyle &style);
    [[nodiscard]] const ChipStyle &chipStyle() const { return m_style; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The same chip painted into `box` of another widget, for rows a delegate paints.
    static void paint(QPainter &painter, const QRect &box, const QString &text,
                      const ChipStyle &style);
    // The size a chip of `style` needs for `text`.
    [[nodiscard]] static QSize sizeFor(const QString &text, const ChipStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyFont();

    QString m_text;
    ChipStyle m_style;
    QFont m_font;
};
