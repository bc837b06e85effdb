// The shared figure widgets of the grid screens: the strategy card's texts, colours, taps and
// drags, the summary bar, the stat row and the back arrow of the header bar.
#include "support/grid_support.h"

#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"
#include "app/widgets/chip.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/summary_bar.h"

namespace {

const ColorRoles &roles()
{
    return AppTheme::dark().colors;
}

QString textOf(const QWidget &card, const char *name)
{
    auto *label = child<QLabel>(&card, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

QColor colourOf(const QWidget &card, const char *name)
{
    return labelColor(child<QLabel>(&card, QString::fromLatin1(name)));
}

Strategy strategyWith(const QJsonObject &extra)
{
    QJsonObject json = strategyJson(QStringLiteral("k1"), QStringLiteral("BTCUSDT"), 1);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return Strategy::fromJson(json);
}

} // namespace

class GridWidgetsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::dark().apply(*qApp); }

    void title_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("title");
        QTest::newRow("tenths") << 0.002 << 0.004 << "BTCUSDT  步长0.2%  止盈0.4%";
        QTest::newRow("zero step") << 0.0 << 0.0125 << "BTCUSDT  步长0%  止盈1.25%";
        QTest::newRow("whole percent") << 0.2 << 0.001 << "BTCUSDT  步长20%  止盈0.1%";
        QTest::newRow("two decimals kept") << 0.00005 << 0.123 << "BTCUSDT  步长0.01%  止盈12.3%";
        QTest::newRow("rounds to nothing") << 0.000049 << 1.0 << "BTCUSDT  步长0%  止盈100%";
    }

    void title()
    {
        QFETCH(double, step);
        QFETCH(double, profit);
        QFETCH(QString, title);
        StrategyCard card(strategyWith({{QStringLiteral("config"),
                                         QJsonObject{{QStringLiteral("stepRatio"), step},
                                                     {QStringLiteral("profitRatio"), profit}}}}),
                          {}, {});
        QCOMPARE(card.title(), title);
    }

    void priceAgainstBase_data()
    {
        QTest::addColumn<double>("ask");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QColor>("colour");
        const ColorRoles &c = roles();
        QTest::newRow("bid when no ask") << 0.0 << 101.5 << 100.0 << "$101.50"
                                         << "+1.50%" << c.profit;
        QTest::newRow("no price at all") << 0.0 << 0.0 << 100.0 << "--"
                                         << "0.00%" << c.text;
        QTest::newRow("no base price") << 105.0 << 0.0 << 0.0 << "$105.00"
                                       << "0.00%" << c.text;
        QTest::newRow("equal to base is up") << 100.0 << 99.0 << 100.0 << "$100.00"
                                             << "+0.00%" << c.profit;
        QTest::newRow("below base") << 99.6 << 0.0 << 100.0 << "$99.60"
                                    << "-0.40%" << c.loss;
    }

    void priceAgainstBase()
    {
        QFETCH(double, ask);
        QFETCH(double, bid);
        QFETCH(double, base);
        QFETCH(QString, price);
        QFETCH(QString, delta);
        QFETCH(QColor, colour);
        StrategyCard card(strategyWith({{QStringLiteral("currentAsk"), ask},
                                        {QStringLiteral("currentBid"), bid},
                                        {QStringLiteral("config"),
                                         QJsonObject{{QStringLiteral("basePrice"), base}}}}),
                          {}, {});
        QCOMPARE(textOf(card, "priceValue"), price);
        QCOMPARE(textOf(card, "deltaValue"), delta);
        QCOMPARE(colourOf(card, "deltaValue"), colour);
    }

    void figuresAndTheirColours_data()
    {
        QTest::addColumn<QJsonObject>("report");
        QTest::addColumn<int>("doneSell");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QColor>("profitColour");
        QTest::addColumn<QString>("exposure");
        QTest::addColumn<QColor>("exposureColour");
        QTest::addColumn<QColor>("doneColour");
        const ColorRoles &c = roles();
        QTest::newRow("zero profit is green, no filled orders is grey")
            << QJsonObject{{QStringLiteral("profit"), 0}, {QStringLiteral("positionLoss"), 2.5}}
            << 0 << "$0.00" << c.profit << "$2.50" << c.profit << c.dimText;
        QTest::newRow("negative exposure is red, one filled order is red")
            << QJsonObject{{QStringLiteral("profit"), 1234.567},
                           {QStringLiteral("positionLoss"), -3.5}}
            << 1 << "$1,234.57" << c.profit << "$-3.50" << c.loss << c.loss;
    }

    void figuresAndTheirColours()
    {
        QFETCH(QJsonObject, report);
        QFETCH(int, doneSell);
        QFETCH(QString, profit);
        QFETCH(QColor, profitColour);
        QFETCH(QString, exposure);
        QFETCH(QColor, exposureColour);
        QFETCH(QColor, doneColour);
        report.insert(QStringLiteral("todayBuyMoney"), 1000.4);
        report.insert(QStringLiteral("todaySellMoney"), 234.2);
        StrategyCard card(strategyWith({{QStringLiteral("profitReport"), report},
                                        {QStringLiteral("tradeStats"),
                                         QJsonObject{{QStringLiteral("totalTradeMoney"), 10.6}}},
                                        {QStringLiteral("buyLiveN"), 3},
                                        {QStringLiteral("sellLiveN"), 2},
                                        {QStringLiteral("doneSellN"), doneSell}}),
                          {}, {});
        QCOMPARE(textOf(card, "profitValue"), profit);
        QCOMPARE(colourOf(card, "profitValue"), profitColour);
        QCOMPARE(textOf(card, "exposureValue"), exposure);
        QCOMPARE(colourOf(card, "exposureValue"), exposureColour);
        QCOMPARE(textOf(card, "totalTradeValue"), QStringLiteral("$11"));
        QCOMPARE(textOf(card, "todayTradeValue"), QStringLiteral("$1,235"));
        QCOMPARE(textOf(card, "liveOrdersText"), QStringLiteral("活动单 买 3 / 卖 2"));
        QCOMPARE(textOf(card, "doneOrdersText"),
                 QStringLiteral("待处理 买 0 / 卖 %1").arg(doneSell));
        QCOMPARE(colourOf(card, "doneOrdersText"), doneColour);
    }

    void badgeAndToggleFollowTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("running");
        QTest::newRow("1 runs") << 1 << "运行中" << true;
        QTest::newRow("0 is paused") << 0 << "已暂停" << false;
        QTest::newRow("2 is paused too") << 2 << "已暂停" << false;
    }

    void badgeAndToggleFollowTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, badge);
        QFETCH(bool, running);
        StrategyCard card(strategyWith({{QStringLiteral("status"), status}}), {}, {});
        QCOMPARE(textOf(card, "statusBadge"), badge);
        QCOMPARE(child(&card, QStringLiteral("toggleButton"))->property("running").toBool(),
                 running);
    }

    void theToggleNeverOpensTheCard()
    {
        int taps = 0;
        int toggles = 0;
        StrategyCard card(
            strategyWith({}), [&taps]() { ++taps; }, [&toggles]() { ++toggles; });
        card.resize(400, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        tap(child(&card, QStringLiteral("toggleButton")));
        QCOMPARE(toggles, 1);
        QCOMPARE(taps, 0);
        tap(child(&card, QStringLiteral("priceValue")));
        QCOMPARE(taps, 1);
        QCOMPARE(toggles, 1);
    }

    void aPressThatMovesIsADragNotATap_data()
    {
        const int far = QApplication::startDragDistance();
        QTest::addColumn<QList<QPoint>>("path"); // moves after the press; the last one releases
        QTest::addColumn<bool>("tapped");
        QTest::newRow("still") << QList<QPoint>{{0, 0}} << true;
        QTest::newRow("a jitter") << QList<QPoint>{{far - 1, 0}} << true;
        QTest::newRow("as far as a drag") << QList<QPoint>{{0, far}} << false;
        QTest::newRow("a pull down") << QList<QPoint>{{0, 30}, {0, 60}} << false;
        QTest::newRow("away and back") << QList<QPoint>{{far + 5, 0}, {0, 0}} << false;
    }

    void aPressThatMovesIsADragNotATap()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(bool, tapped);
        int taps = 0;
        StrategyCard card(strategyWith({}), [&taps]() { ++taps; }, {});
        card.resize(400, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *price = child(&card, QStringLiteral("priceValue"));
        const QPoint from = price->rect().topLeft() + QPoint(2, 2);
        QTest::mousePress(price, Qt::LeftButton, {}, from);
        for (const QPoint &step : path)
            QTest::mouseMove(price, from + step);
        QTest::mouseRelease(price, Qt::LeftButton, {}, from + path.last());
        QCOMPARE(taps, tapped ? 1 : 0);
    }

    void theBackArrowTakesTheBarsIconSize()
    {
        HeaderBar bar;
        QCOMPARE(bar.showBackButton()->iconSize(), QSize(18, 18));
        HeaderBar smaller;
        QCOMPARE(smaller.showBackButton(16)->iconSize(), QSize(16, 16));
    }

    void chipsInOrderOrNone()
    {
        const ColorRoles &c = roles();
        StrategyCard card(strategyWith({}), {}, {});
        card.show();
        QVERIFY(!child(&card, QStringLiteral("cardChips"))->isVisible());
        const QList<StrategyCardTag> tags{
            {QStringLiteral("OKX"), c.accent, withAlpha(c.accent, 0.1), std::nullopt},
            {QStringLiteral("main"), c.mutedText, c.inputFill, c.hairline}};
        card.setStrategy(strategyWith({}), tags);
        QVERIFY(child(&card, QStringLiteral("cardChips"))->isVisible());
        auto *first = child<Chip>(&card, QStringLiteral("cardChip0"));
        auto *second = child<Chip>(&card, QStringLiteral("cardChip1"));
        QCOMPARE(first->text(), QStringLiteral("OKX"));
        QCOMPARE(first->chipStyle().border, QColor(Qt::transparent));
        QCOMPARE(second->text(), QStringLiteral("main"));
        QCOMPARE(second->chipStyle().border, c.hairline);
    }

    void summaryAndStatRowsDefaultToTheTextColour()
    {
        SummaryBar bar({{QStringLiteral("累计成交"), QStringLiteral("$1"), std::nullopt},
                        {QStringLiteral("运行中"), QStringLiteral("3/5"), roles().profit}});
        QCOMPARE(bar.valueText(1), QStringLiteral("3/5"));
        QCOMPARE(bar.valueColor(0), roles().text);
        QCOMPARE(bar.valueColor(1), roles().profit);
        bar.setItems({{QStringLiteral("累计成交"), QStringLiteral("$2"), std::nullopt}});
        QCOMPARE(bar.count(), 1);
        QCOMPARE(bar.valueText(0), QStringLiteral("$2"));

        StatRow row(QStringLiteral("手续费"), QStringLiteral("-$1.00"));
        QCOMPARE(row.valueColor(), roles().text);
        row.setValue(QStringLiteral("-$2.00"), roles().loss);
        QCOMPARE(row.value(), QStringLiteral("-$2.00"));
        QCOMPARE(row.valueColor(), roles().loss);
    }
};

QTEST_MAIN(GridWidgetsTest)
#include "app_grid_widgets_test.moc"
