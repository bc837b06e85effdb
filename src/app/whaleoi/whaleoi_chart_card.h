// A chart card of the Whale OI detail: a translucent rounded panel 240 pixels high with a title in
// its top-left corner and one chart over a list of bars. The chart's geometry is computed when the
// bars or the size change, and its picture is kept until then, so scrolling only copies pixels.
#pragma once

#include "app/whaleoi/whaleoi_charts.h"

#include <QPixmap>
#include <QWidget>

class QPainter;

// Draws `geometry` with `painter`, whose clip and origin are the chart's canvas.
void paintChartGeometry(QPainter &painter, const whaleoi::charts::ChartGeometry &geometry,
                        const ChartStyle &style);

// Draws a whole card of `size` (panel, chart, title) with `painter`.
void paintChartCard(QPainter &painter, QSize size, const QString &title,
                    const whaleoi::charts::ChartGeometry &geometry, const ChartStyle &style);

class WhaleOIChartCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIChartCard)

public:
    WhaleOIChartCard(const QString &title, WhaleOIChartKind kind, QWidget *parent = nullptr);

    // Replaces the bars; the card redraws itself in place when they differ from the last ones.
    void setBars(const QList<WhaleOIBar> &bars);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] WhaleOIChartKind kind() const { return m_kind; }
    // What the chart draws at the card's present size.
    [[nodiscard]] const whaleoi::charts::ChartGeometry &chartGeometry() const { return m_geometry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void recompute();

    const ChartStyle &m_style;
    QString m_title;
    WhaleOIChartKind m_kind;
    QList<WhaleOIBar> m_bars;
    whaleoi::charts::ChartGeometry m_geometry;
    QPixmap m_picture; // null when the geometry or the pixel ratio changed since it was drawn
};
