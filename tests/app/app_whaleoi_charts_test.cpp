// The Whale OI chart card as a widget: every kind painted with a full day of bars and with too
// little, the title in its corner, the picture following new bars and a new width in place, and
// the DI reference lines kept inside the card, hairlines on whole device pixels at every pixel
// ratio, and what a chart draws later lying over what it draws before.
#include "app/theme/chart_style.h"
#include "app/whaleoi/whaleoi_chart_card.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace whaleoi::charts;

Q_DECLARE_METATYPE(WhaleOIChartKind)

namespace {

constexpr qint64 kStart = 1709773500000;

// `count` bars of five minutes with price, open interest, volume delta, liquidations and DI
// moving, so that every chart has something of each kind to draw.
QList<WhaleOIBar> moving(int count)
{
    QList<WhaleOIBar> bars;
    for (int i = 0; i < count; ++i) {
        WhaleOIBar b;
        b.ts = kStart + qint64(i) * 300000;
        b.hasTs = true;
        b.close = 2 + std::sin(i / 5.0) * 0.1;
        b.oiQty = 1e6 * (1 + 0.05 * std::cos(i / 3.0));
        b.hasOiQty = true;
        b.cvdCum = 1e4 * i * (i % 2 ? 1 : -0.5);
        b.hasCvdCum = true;
        b.liqShortVal = i % 3 == 0 ? 2000 : 0;
        b.liqLongVal = i % 3 == 1 ? 1500 : 0;
        b.di1h = 3 * std::sin(i / 4.0);
        bars << b;
    }
    return bars;
}

QList<WhaleOIBar> tooFew()
{
    QList<WhaleOIBar> one = moving(1);
    one.first().liqShortVal = 0;
    return one;
}

// A card in a window of its own, as wide as the window's layout makes it.
struct Fixture
{
    QWidget window;
    QPointer<WhaleOIChartCard> card;

    Fixture(WhaleOIChartKind kind, int width = 600)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        card = new WhaleOIChartCard(QStringLiteral("OI 变化 (5m)"), kind, &window);
        card->setObjectName(QStringLiteral("chartCard"));
        layout->addWidget(card);
        window.resize(width, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    [[nodiscard]] QImage picture() const { return card->grab().toImage(); }
};

// How many pixels of `area` differ from the card's plain fill (taken at `fillAt`).
int marks(const QImage &image, const QRect &area, QPoint fillAt = QPoint(8, 120))
{
    const QRgb fill = image.pixel(fillAt);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != fill;
    }
    return count;
}

// Whether a pixel of `area` is close to `colour` (the card's fill shows through bar colours).
bool hasHue(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int apart = std::abs(c.hue() - colour.hue());
            if (c.hue() >= 0 && std::min(apart, 360 - apart) <= 8 && c.saturation() > 120)
                return true;
        }
    }
    return false;
}

} // namespace

class AppWhaleOIChartsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each kind with a day of bars draws inside its plot, in the colour of its marks.
    void paintsFullCharts_data()
    {
        QTest::addColumn<WhaleOIChartKind>("kind");
        QTest::addColumn<QColor>("mark");
        const ChartStyle &s = ChartStyle::get();
        QTest::newRow("scatter: the newest points") << WhaleOIChartKind::Scatter << s.latestRing;
        QTest::newRow("OI bars") << WhaleOIChartKind::OIBars << s.barUp;
        QTest::newRow("liquidations") << WhaleOIChartKind::LiqBars << s.barDown;
        QTest::newRow("series: the price line") << WhaleOIChartKind::TimeSeries << s.priceLine;
        QTest::newRow("DI bars") << WhaleOIChartKind::DIBars << s.diStrongUp;
    }

    void paintsFullCharts()
    {
        QFETCH(WhaleOIChartKind, kind);
        QFETCH(QColor, mark);
        Fixture f(kind);
        f.card->setBars(moving(60));
        const QImage image = f.picture();
        QCOMPARE(image.size(), QSize(600, 240));
        QCOMPARE(f.card->chartGeometry().plot.right(),
                 kind == WhaleOIChartKind::TimeSeries ? 550.0 : 586.0);
        QVERIFY(hasHue(image, QRect(50, 34, 536, 170), mark));
        // The value labels right of x 46 are left of the plot; the time labels under it.
        QVERIFY(marks(image, QRect(8, 30, 38, 178)) > 0);
        QVERIFY(marks(image, QRect(40, 210, 520, 12)) > 0);
    }

    // Too little to draw: only the centred text, or nothing but the title.
    void paintsEmptyCharts_data()
    {
        QTest::addColumn<WhaleOIChartKind>("kind");
        QTest::addColumn<QRect>("textArea"); // empty when the chart draws nothing
        QTest::newRow("scatter: centred both ways")
            << WhaleOIChartKind::Scatter << QRect(260, 108, 80, 24);
        QTest::newRow("OI bars: from the centre")
            << WhaleOIChartKind::OIBars << QRect(300, 120, 60, 18);
        QTest::newRow("liquidations: no amounts")
            << WhaleOIChartKind::LiqBars << QRect(250, 120, 100, 18);
        QTest::newRow("DI: nothing") << WhaleOIChartKind::DIBars << QRect();
    }

    void paintsEmptyCharts()
    {
        QFETCH(WhaleOIChartKind, kind);
        QFETCH(QRect, textArea);
        Fixture f(kind);
        f.card->setBars(tooFew());
        const QImage image = f.picture();
        const QRect body(8, 40, 584, 190);
        const int all = marks(image, body);
        if (textArea.isNull()) {
            QCOMPARE(all, 0);
            return;
        }
        QVERIFY(all > 0);
        QCOMPARE(marks(image, textArea), all);
    }

    // The title sits with its top at y 14 from x 16, in white at 70 %.
    void title()
    {
        Fixture f(WhaleOIChartKind::DIBars);
        const QImage image = f.picture();
        QCOMPARE(marks(image, QRect(8, 4, 300, 10)), 0);
        QVERIFY(marks(image, QRect(16, 14, 120, 16)) > 0);
        QCOMPARE(marks(image, QRect(4, 14, 11, 16)), 0);
    }

    // New bars and a new width redraw the same card in place.
    void updatesInPlace()
    {
        Fixture f(WhaleOIChartKind::TimeSeries);
        f.card->setBars(moving(30));
        const QImage before = f.picture();
        QCOMPARE(marks(before, QRect(290, 110, 80, 20)) > 0, true);
        QPointer<WhaleOIChartCard> same = f.card;
        f.card->setBars({});
        QVERIFY(same);
        QCOMPARE(f.card->chartGeometry().texts.size(), 1);
        const QImage empty = f.picture();
        QVERIFY(empty != before);
        QCOMPARE(marks(empty, QRect(8, 40, 584, 190)), marks(empty, QRect(300, 120, 80, 20)));

        f.card->setBars(moving(30));
        f.window.resize(400, 240);
        QTRY_COMPARE_WITH_TIMEOUT(f.card->width(), 400, 5000);
        QCOMPARE(f.card->chartGeometry().plot.right(), 350.0);
        QCOMPARE(f.picture().size(), QSize(400, 240));
    }

    // DI values within ±1.6 put the dashed +2 line above the plot but inside the card: it is drawn
    // there, not cut off at the plot.
    void diLineAbovePlot()
    {
        Fixture f(WhaleOIChartKind::DIBars);
        QList<WhaleOIBar> calm = moving(20);
        for (WhaleOIBar &b : calm)
            b.di1h = 1.6 * *b.di1h / 3;
        calm[6].di1h = 1.6;
        calm[19].di1h = -1.6;
        f.card->setBars(calm);
        const ChartGeometry &g = f.card->chartGeometry();
        const int upper = static_cast<int>(g.range.yOf(2, g.plot));
        QVERIFY(upper > 14 && upper < 34);
        const QImage image = f.picture();
        QVERIFY(marks(image, QRect(300, upper - 1, 280, 3)) > 0);
        QCOMPARE(marks(image, QRect(300, upper - 8, 280, 4)), 0);
    }

    // What is drawn later lies over what is drawn before: the series legend over the lines, the
    // scatter's points over its regression text. Real bars keep lines and points off those places
    // (the ranges have margins), so a line and a point are moved there to show the order.
    void laterPartsLieOverEarlierOnes()
    {
        const ChartStyle &style = ChartStyle::get();
        const QSize size(600, 240);
        const auto paint = [&](const ChartGeometry &g) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            paintChartGeometry(painter, g, style);
            return image;
        };

        // The volume-delta line run straight through the middle of the price legend's square.
        ChartGeometry series = timeSeriesGeometry(moving(20), size, style);
        QVERIFY(!series.rects.isEmpty() && series.paths.size() == 2);
        const QRectF square = series.rects.first().rect;
        QCOMPARE(series.rects.first().fill, style.priceLegend);
        const QPointF middle = square.center();
        series.paths[1].points = QPolygonF{QPointF(series.plot.left(), middle.y()),
                                           QPointF(series.plot.right(), middle.y())};
        QCOMPARE(paint(series).pixelColor(middle.toPoint()), style.priceLegend);

        // The newest point grown over the whole regression text, in a colour of its own.
        ChartGeometry scatter = scatterGeometry(moving(20), size, style);
        const auto text =
            std::find_if(scatter.texts.cbegin(), scatter.texts.cend(), [](const ChartText &t) {
                return t.text.startsWith(QStringLiteral("斜率: "));
            });
        QVERIFY(text != scatter.texts.cend());
        const QFontMetricsF metrics(style.legendFont);
        const QRectF words(text->anchor - QPointF(metrics.horizontalAdvance(text->text), 0),
                           QSizeF(metrics.horizontalAdvance(text->text), metrics.height()));
        QVERIFY(scatter.circles.size() >= 2);
        ChartCircle &point = scatter.circles[scatter.circles.size() - 2];
        QCOMPARE(point.strokeWidth, 0.0);
        point.centre = words.center();
        point.radius = std::hypot(words.width(), words.height()) / 2 + 4;
        const QColor pointColour(Qt::blue);
        point.colour = pointColour;
        const QImage image = paint(scatter);
        int shown = 0;
        for (int y = qCeil(words.top()); y < qFloor(words.bottom()); ++y) {
            for (int x = qCeil(words.left()); x < qFloor(words.right()); ++x)
                shown += image.pixelColor(x, y) != pointColour;
        }
        QCOMPARE(shown, 0);
    }

    // Grid rows fall between pixels; the lines still cover whole device pixels at full strength,
    // as many as the hairline's width at the ratio, not a blur over one more.
    void hairlinesCoverWholePixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("a plain screen") << 1.0;
        QTest::newRow("a screen at 150%") << 1.5;
        QTest::newRow("a screen at 200%") << 2.0;
    }

    void hairlinesCoverWholePixels()
    {
        QFETCH(qreal, ratio);
        const ChartStyle &style = ChartStyle::get();
        const QSize size(200, 100);
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        ChartGeometry geometry;
        geometry.lines.append({QLineF(10, 40.3, 190, 40.3), Qt::white, style.hairlineWidth});
        geometry.lines.append({QLineF(120.6, 5, 120.6, 95), Qt::white, style.hairlineWidth});
        {
            QPainter painter(&image);
            paintChartGeometry(painter, geometry, style);
        }
        const int covered = std::max(1, int(std::lround(style.hairlineWidth * ratio)));
        // Down a column through the horizontal line, then along a row through the vertical one.
        const auto lit = [&image](QPoint from, QPoint step) {
            QList<QRgb> out;
            for (QPoint p = from; image.rect().contains(p); p += step) {
                if (image.pixel(p) != qRgb(0, 0, 0))
                    out << image.pixel(p);
            }
            return out;
        };
        const QList<QRgb> across = lit(QPoint(qRound(50 * ratio), 0), QPoint(0, 1));
        const QList<QRgb> down = lit(QPoint(0, qRound(70 * ratio)), QPoint(1, 0));
        QCOMPARE(across, QList<QRgb>(covered, qRgb(255, 255, 255)));
        QCOMPARE(down, QList<QRgb>(covered, qRgb(255, 255, 255)));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppWhaleOIChartsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "app_whaleoi_charts_test.moc"
