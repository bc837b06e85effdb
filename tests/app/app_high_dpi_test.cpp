// The painted pieces of the window on a screen of twice the pixels per unit (a 4K screen at 200 %;
// CTest runs this test with QT_SCALE_FACTOR=2): each one's picture has a pixel of its own for
// every device pixel, not a picture of half the size stretched, which would show every pixel as
// a block of four.
#include "app/strategy/card_toggle.h"
#include "app/theme/app_theme.h"
#include "app/theme/chart_style.h"
#include "app/theme/icons.h"
#include "app/whaleoi/whaleoi_chart_card.h"
#include "app/widgets/icon_button.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// An hour of one-minute bars with every figure moving.
QList<WhaleOIBar> anHourOfBars()
{
    QList<WhaleOIBar> bars;
    for (int i = 0; i < 60; ++i) {
        WhaleOIBar b;
        b.ts = 1709773500000 + qint64(i) * 60000;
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

// The blocks of 2 × 2 device pixels, each standing for one unit, whose four pixels differ: none
// in a picture drawn at one pixel per unit and stretched.
int detailedBlocks(const QImage &image)
{
    int count = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                image.pixel(x + 1, y + 1) != p)
                ++count;
        }
    }
    return count;
}

using Make = std::function<QWidget *()>;

} // namespace

Q_DECLARE_METATYPE(Make)

class HighDpiTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::dark().apply(*qApp); }

    void paintedPiecesAreSharp_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Whale OI chart card") << Make([]() -> QWidget * {
            auto *card = new WhaleOIChartCard(QStringLiteral("OI vs Price — 1小时 (1m)"),
                                              WhaleOIChartKind::Scatter);
            card->setBars(anHourOfBars());
            return card;
        }) << QSize(400, ChartStyle::get().cardHeight);
        QTest::newRow("strategy card toggle") << Make([]() -> QWidget * {
            auto *toggle = new CardToggle;
            toggle->setRunning(true);
            return toggle;
        }) << QSize(32, 32);
        QTest::newRow("header icon button") << Make([]() -> QWidget * {
            return new IconButton(IconGlyph::Gear, AppTheme::dark().colors.mutedText, 18);
        }) << QSize(36, 36);
    }

    void paintedPiecesAreSharp()
    {
        QFETCH(Make, make);
        QFETCH(QSize, size);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        QWidget *piece = make();
        piece->setParent(&window);
        column->addWidget(piece, 0, Qt::AlignLeft | Qt::AlignTop);
        piece->setFixedSize(size);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatioF(), 2.0);

        const QImage picture = piece->grab().toImage();
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        QCOMPARE(picture.size(), size * 2);
        QVERIFY2(detailedBlocks(picture) >= 20,
                 qPrintable(QString::number(detailedBlocks(picture))));
    }

    // The icons handed to buttons carry a picture for each ratio, each of its own pixels.
    void iconsCarryTwiceThePixels()
    {
        const QIcon icon = makeIcon(IconGlyph::Refresh, AppTheme::dark().colors.accent, 18);
        const QPixmap sharp = icon.pixmap(QSize(18, 18), 2.0);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.size(), QSize(36, 36));
        QVERIFY(detailedBlocks(sharp.toImage()) >= 10);
    }
};

QTEST_MAIN(HighDpiTest)
#include "app_high_dpi_test.moc"
