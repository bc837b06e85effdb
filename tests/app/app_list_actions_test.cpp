// The start and pause buttons of the strategy lists (grid, DCA, Whale OI monitor): a second press
// while the strategy's action waits for its reply sends nothing and shows nothing, and once the
// reply is in, the next press acts again.
#include "support/grid_support.h"

#include "app/dca/dca_list_page.h"
#include "app/grid/grid_list_page.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_list_page.h"

#include <QPushButton>

#include <future>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { grid, dca, whaleoi };

// What differs between the lists: their routes, the record they list and the card's names.
struct ListCase
{
    QString listPath;
    QString actionPath;
    QString cardName;
    QString buttonName;
    QJsonObject record;
};

QJsonObject dcaRecord(const QString &key, int status)
{
    return QJsonObject{
        {u"key"_s, key},
        {u"strategyType"_s, u"dca"_s},
        {u"status"_s, status},
        {u"detail"_s, QJsonObject{{u"config"_s, QJsonObject{{u"instId"_s, u"BTC-USDT"_s}}}}},
    };
}

QJsonObject whaleRecord(const QString &key)
{
    return QJsonObject{
        {u"key"_s, key},
        {u"status"_s, 0},
        {u"detail"_s, QJsonObject{{u"config"_s, QJsonObject{{u"symbol"_s, u"AUSDT"_s}}},
                                  {u"openPositions"_s, 1}}},
    };
}

ListCase listCase(Kind kind, bool okx, bool running)
{
    const int status = running ? 1 : 0;
    const char *action = running ? "stop" : "start";
    switch (kind) {
    case Kind::grid:
        return {botPath(okx, "/v1/grid/list"), botPath(okx, "/v1/grid/") + QLatin1String(action),
                u"strategyCard_s1"_s, u"toggleButton"_s,
                strategyJson(u"s1"_s, okx ? u"BTC-USDT-SWAP"_s : u"BTCUSDT"_s, status)};
    case Kind::dca:
        return {botPath(okx, "/v1/dca/list"), botPath(okx, "/v1/dca/") + QLatin1String(action),
                u"dcaCard_s1"_s, u"toggleButton"_s, dcaRecord(u"s1"_s, status)};
    case Kind::whaleoi:
        return {u"/bnbot/v1/whaleoi/list"_s, u"/bnbot/v1/whaleoi/start"_s, u"whaleoiCard_s1"_s,
                u"startButton"_s, whaleRecord(u"s1"_s)};
    }
    return {};
}

QWidget *listPage(Kind kind)
{
    const auto ignore = [](StrategyType) {
    };
    switch (kind) {
    case Kind::grid:
        return new GridListPage(StrategyType::grid, ignore);
    case Kind::dca:
        return new DcaListPage(StrategyType::dca, ignore);
    case Kind::whaleoi:
        return new WhaleOIListPage(StrategyType::whaleoi, ignore);
    }
    return nullptr;
}

} // namespace

class ListActionsTest final : public QObject
{
    Q_OBJECT

private:
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    void init() { server.server.clearRequests(); }

    void aSecondPressWaitsForTheReply_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("okx");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("notice");
        const QString started = u"策略已启动"_s;
        QTest::newRow("grid, OKX start") << int(Kind::grid) << true << false << started;
        QTest::newRow("grid, Binance start") << int(Kind::grid) << false << false << started;
        QTest::newRow("grid, Binance pause") << int(Kind::grid) << false << true << u"策略已暂停"_s;
        QTest::newRow("DCA, OKX start") << int(Kind::dca) << true << false << started;
        QTest::newRow("DCA, Binance start") << int(Kind::dca) << false << false << started;
        QTest::newRow("DCA, OKX pause") << int(Kind::dca) << true << true << u"策略已暂停"_s;
        QTest::newRow("Whale OI monitor start") << int(Kind::whaleoi) << false << false << started;
    }

    void aSecondPressWaitsForTheReply()
    {
        QFETCH(int, kind);
        QFETCH(bool, okx);
        QFETCH(bool, running);
        QFETCH(QString, notice);
        const Kind list = Kind(kind);
        const ListCase c = listCase(list, okx, running);
        server.onBot(c.listPath, okReply(QJsonArray{c.record}));
        server.onBot(u"/bnbot/v1/whaleoi/tickers"_s, okReply(QJsonArray{}));
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, okReply());
        held.heldUntil = release.get_future().share();
        server.server.on(u"POST"_s, c.actionPath, held);

        QWidget *page = listPage(list);
        TestWindow w(page);
        const ApiKey key = okx ? gridKey(u"okx-1"_s, u"okx"_s, u"OKX main"_s)
                               : gridKey(u"bn-1"_s, u"binance"_s, u"BN main"_s);
        if (okx)
            w.keys().setOkxKey(key);
        else
            w.keys().setBnKey(key);
        w.show();
        if (list == Kind::whaleoi)
            tap(child<QPushButton>(page, u"positionsTabButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(child(page, c.cardName), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        const auto button = [&]() {
            return child(child(page, c.cardName), c.buttonName);
        };
        const auto confirmIfAsked = [&]() {
            if (!running)
                return;
            QTRY_VERIFY_WITH_TIMEOUT(child(&w.window, u"confirmDialog"_s), kWaitMs);
            tap(child(child(&w.window, u"confirmDialog"_s), u"dialogConfirm"_s));
        };

        tap(button());
        tap(button());
        confirmIfAsked();
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(c.actionPath).size(), 1, kWaitMs);
        // At most one question was asked: once it is answered, none is left.
        QTRY_VERIFY_WITH_TIMEOUT(!child(&w.window, u"confirmDialog"_s), kWaitMs);
        tap(button());
        QVERIFY(!child(&w.window, u"confirmDialog"_s));
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(w.log.all(), QStringList{notice}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QTest::qWait(50); // fixed: room for a second request that must not come
        QCOMPARE(server.server.requestsTo(c.actionPath).size(), 1);
        QCOMPARE(w.log.all(), QStringList{notice});

        // The reply is in: the next press acts again.
        tap(button());
        confirmIfAsked();
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(c.actionPath).size(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.log.count(), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }
};

QTEST_MAIN(ListActionsTest)
#include "app_list_actions_test.moc"
