#include "app/whaleoi/whaleoi_chart_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

using namespace whaleoi::charts;

namespace {

// A long series is stroked in pieces of this many segments: the rasteriser's work on one outline
// grows faster than its length (a day of one-minute bars takes several times longer in one piece),
// and where two pieces meet the line lacks only its join, a fraction of a pixel at this width.
constexpr qsizetype kPathPiece = 32;

constexpr std::size_t kChartFonts = static_cast<std::size_t>(ChartFont::ScatterNoData) + 1;

const QFont &fontOf(ChartFont role, const ChartStyle &style)
{
    switch (role) {
    case ChartFont::Axis:
        return style.axisFont;
    case ChartFont::Legend:
        return style.legendFont;
    case ChartFont::NoData:
        return style.noDataFont;
    case ChartFont::ScatterNoData:
        return style.scatterNoDataFont;
    case ChartFont::Text:
        break;
    }
    return style.textFont;
}

// A filled point as a 16-sided polygon: at the few pixels of a scatter point it looks the same as
// a circle, and it skips turning the circle's curves into lines for each of a thousand points.
QPolygonF dot(QPointF centre, qreal radius)
{
    static const QPolygonF unit = [] {
        constexpr int corners = 16;
        QPolygonF out;
        for (int i = 0; i < corners; ++i) {
            const double angle = 2 * std::numbers::pi * i / corners;
            out << QPointF(std::cos(angle), std::sin(angle));
        }
        return out;
    }();
    QPolygonF out(unit.size());
    for (qsizetype i = 0; i < unit.size(); ++i)
        out[i] = centre + unit[i] * radius;
    return out;
}

// Sets the pen only when it differs: most items of a chart share theirs with the one before.
void usePen(QPainter &painter, const QColor &colour, qreal width)
{
    const QPen &pen = painter.pen();
    if (pen.style() == Qt::SolidLine && pen.color() == colour && pen.widthF() == width)
        return;
    QPen next(colour, width);
    next.setCapStyle(Qt::FlatCap);
    painter.setPen(next);
}

// A horizontal or vertical line moved to the nearest place where it covers whole device pixels,
// with its width rounded to whole device pixels: grid rows fall between pixels, and anti-aliasing
// would spread a one-pixel line over two rows at half strength. `ratio` is the device's pixels
// per unit. Other lines are left as they are.
ChartLine onPixelGrid(const ChartLine &line, qreal ratio)
{
    const QLineF &l = line.line;
    const bool across = l.y1() == l.y2();
    if (!across && l.x1() != l.x2())
        return line;
    const qreal covered = std::max<qreal>(1, std::round(line.width * ratio));
    // An odd number of device pixels is centred on a pixel's middle, an even one on its edge.
    const qreal offset = std::fmod(covered, 2) == 1 ? 0.5 : 0.0;
    const auto snap = [ratio, offset](qreal v) {
        return (std::round(v * ratio - offset) + offset) / ratio;
    };
    ChartLine out = line;
    out.width = covered / ratio;
    out.line = across ? QLineF(l.x1(), snap(l.y1()), l.x2(), snap(l.y2()))
                      : QLineF(snap(l.x1()), l.y1(), snap(l.x2()), l.y2());
    return out;
}

// The items of one pass of `geometry`.
void paintChartLayer(QPainter &painter, const ChartGeometry &geometry, ChartLayer layer,
                     const ChartStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const ChartLine &original : geometry.lines) {
        if (original.layer != layer)
            continue;
        const ChartLine line = onPixelGrid(original, ratio);
        usePen(painter, line.colour, line.width);
        painter.drawLine(line.line);
    }

    // Bars are axis-aligned: without anti-aliasing their edges stay crisp and fill fast.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ChartRect &rect : geometry.rects) {
        if (rect.layer == layer)
            painter.fillRect(rect.rect, rect.fill);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    for (const ChartCircle &circle : geometry.circles) {
        if (circle.layer != layer)
            continue;
        if (circle.strokeWidth > 0) {
            usePen(painter, circle.colour, circle.strokeWidth);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.centre, circle.radius, circle.radius);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(circle.colour);
            painter.drawPolygon(dot(circle.centre, circle.radius));
        }
    }
    painter.setBrush(Qt::NoBrush);

    for (const ChartPath &path : geometry.paths) {
        if (path.layer != layer)
            continue;
        QPen pen(path.colour, path.width);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        const qsizetype count = path.points.size();
        for (qsizetype from = 0; from < count - 1; from += kPathPiece)
            painter.drawPolyline(path.points.constData() + from,
                                 int(std::min(kPathPiece + 1, count - from)));
    }

    // One set of metrics per font of the chart, not per text.
    std::array<std::optional<QFontMetricsF>, kChartFonts> metricsOf;
    for (const ChartText &text : geometry.texts) {
        if (text.layer != layer)
            continue;
        const QFont &font = fontOf(text.font, style);
        painter.setFont(font);
        painter.setPen(text.colour);
        std::optional<QFontMetricsF> &cached = metricsOf[static_cast<std::size_t>(text.font)];
        if (!cached)
            cached.emplace(font);
        const QFontMetricsF &metrics = *cached;
        double x = text.anchor.x();
        if (text.align != TextAlign::Left) {
            const double width = metrics.horizontalAdvance(text.text);
            x -= text.align == TextAlign::Right ? width : width / 2;
        }
        const double top = text.middle ? text.anchor.y() - metrics.height() / 2 : text.anchor.y();
        painter.drawText(QPointF(x, top + metrics.ascent()), text.text);
    }
    painter.restore();
}

} // namespace

void paintChartGeometry(QPainter &painter, const ChartGeometry &geometry, const ChartStyle &style)
{
    for (const ChartLayer layer : {ChartLayer::Base, ChartLayer::Front})
        paintChartLayer(painter, geometry, layer, style);
}

void paintChartCard(QPainter &painter, QSize size, const QString &title,
                    const ChartGeometry &geometry, const ChartStyle &style)
{
    const QRectF box(QPointF(0, 0), QSizeF(size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(style.cardBorder, 1));
    painter.setBrush(style.cardFill);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), style.cardRadius, style.cardRadius);
    // The chart may reach past its plot (the DI reference lines): the card's rectangle ends it.
    painter.setClipRect(box);
    paintChartGeometry(painter, geometry, style);
    painter.setFont(style.titleFont);
    painter.setPen(style.title);
    painter.drawText(
        QPointF(style.titleOrigin) + QPointF(0, QFontMetricsF(style.titleFont).ascent()), title);
    painter.restore();
}

WhaleOIChartCard::WhaleOIChartCard(const QString &title, WhaleOIChartKind kind, QWidget *parent)
    : QWidget(parent)
    , m_style(ChartStyle::get())
    , m_title(title)
    , m_kind(kind)
{
    setFixedHeight(m_style.cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recompute();
}

void WhaleOIChartCard::setBars(const QList<WhaleOIBar> &bars)
{
    // A reload brings the same closed bars until the next one closes: the picture stays.
    if (bars == m_bars)
        return;
    m_bars = bars;
    recompute();
    update();
}

void WhaleOIChartCard::recompute()
{
    m_geometry = whaleoi::charts::chartGeometry(m_kind, m_bars, size(), m_style);
    m_picture = QPixmap();
}

void WhaleOIChartCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recompute();
}

void WhaleOIChartCard::paintEvent(QPaintEvent *)
{
    // A move to a screen of another pixel ratio redraws the picture at that ratio.
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        paintChartCard(picture, size(), m_title, m_geometry, m_style);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
