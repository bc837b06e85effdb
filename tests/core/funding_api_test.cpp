// Funding rates of both services and the history of one contract.
#include "support/client_fixture.h"
#include "support/test_server.h"

#include "core/models/reply_limits.h"
#include "core/services/funding_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
const QString GET = QStringLiteral("GET");
const QString OKX_RATES = QStringLiteral("/okxbot/v1/funding/rates");
const QString BN_RATES = QStringLiteral("/bnbot/v1/funding/rates");

// Wraps the text in a list and takes the first element, so an object and a bare list both come out
// as one QJsonValue. The canned replies need both shapes.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}
} // namespace

// The tests talk to a local TestServer that plays both services under one base address; the path
// tells them apart. Each test sets up its own server and client, so canned replies and recorded
// requests do not carry over.
class FundingApiTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratesOfBothServices();
    void oneServiceDown_data();
    void oneServiceDown();
    void rateRecord_data();
    void rateRecord();
    void historyQueryIsPercentEncoded_data();
    void historyQueryIsPercentEncoded();
    void historyRecordsInOrderOrEmpty();
    void longListsAreCutToTheirBound();
};

void FundingApiTest::ratesOfBothServices()
{
    TestServer server;
    // This service wraps its rows in "data", with numbers as text, while the other one below sends
    // a bare list. getRates has to read both shapes.
    server.on(GET, OKX_RATES, CannedReply::json(200, parse(R"({"code":"0","data":[
        {"instId":"BTC-USDT-SWAP","fundingRate":"0.0001","nextFundingTime":"1700000000000","fundingIntervalHours":8},
        "junk",
        {"instId":"ETH-USDC-SWAP","fundingRate":"-0.0003"}]})")));
    server.on(
        GET, BN_RATES,
        CannedReply::json(
            200,
            parse(R"([{"symbol":"BTCUSDT","fundingRate":0.0001,"fundingIntervalHours":"8.0"}])")));
    ClientFixture fx(server.baseUrl());

    const FundingRatesReply reply = await(FundingApi(*fx.client).getRates());
    QCOMPARE(reply.error, std::nullopt);
    const QList<FundingRate> &rows = reply.rows;
    // Two OKX rows and one BN row: the entry "junk" is not an object and is dropped without
    // failing the reply. OKX rows come first.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].exchange, QStringLiteral("OKX"));
    QCOMPARE(rows[0].symbol, QStringLiteral("BTC"));
    QCOMPARE(rows[0].nextFundingTime, std::optional<qint64>(1700000000000));
    QCOMPARE(rows[0].fundingIntervalHours, std::optional<qint64>(8));
    // Only the ending -USDT-SWAP is cut off. A contract in USDC keeps its whole id, so it cannot
    // be confused with the USDT one.
    QCOMPARE(rows[1].symbol, QStringLiteral("ETH-USDC-SWAP"));
    // The rate is a fraction and ratePct is its percentage with four decimals: -0.0003 * 100 =
    // -0.03, written "-0.0300".
    QCOMPARE(rows[1].ratePct, QStringLiteral("-0.0300"));
    QCOMPARE(rows[2].exchange, QStringLiteral("BN"));
    QCOMPARE(rows[2].instId, QStringLiteral("BTCUSDT"));
    QCOMPARE(rows[2].symbol, QStringLiteral("BTC"));
    // The text "0.0001" and the number 0.0001 have to give the same rate, so rows of both services
    // can be compared.
    QCOMPARE(rows[2].rate, rows[0].rate);
    // The reply says "8.0". Text with a decimal point is not read as a whole number, so the
    // interval is unknown and not 8.
    QCOMPARE(rows[2].fundingIntervalHours, std::nullopt);
    QCOMPARE(rows[2].nextFundingTime, std::nullopt);
}

void FundingApiTest::oneServiceDown_data()
{
    QTest::addColumn<bool>("okxUp");
    QTest::addColumn<bool>("bnUp");
    QTest::addColumn<QStringList>("exchanges");
    QTest::addColumn<QString>("failure"); // why the whole load failed; empty: it did not
    // One failing service must not hide the other's rows, and it is not reported as an error
    // either. Only when both fail does the reply carry an error, with the text from the body.
    QTest::newRow("binance down") << true << false << QStringList{QStringLiteral("OKX")}
                                  << QString();
    QTest::newRow("okx down") << false << true << QStringList{QStringLiteral("BN")} << QString();
    QTest::newRow("both down") << false << false << QStringList{} << QStringLiteral("down");
}

void FundingApiTest::oneServiceDown()
{
    QFETCH(bool, okxUp);
    QFETCH(bool, bnUp);
    QFETCH(QStringList, exchanges);
    QFETCH(QString, failure);
    TestServer server;
    // Both services fail with the same body, so "down" is the expected text whichever failure is
    // reported.
    const auto error =
        CannedReply::json(503, QJsonObject{{QStringLiteral("error"), QStringLiteral("down")}});
    server.on(GET, OKX_RATES,
              okxUp ? CannedReply::json(200, parse(R"({"data":[{"instId":"A-USDT-SWAP"}]})"))
                    : error);
    server.on(GET, BN_RATES,
              bnUp ? CannedReply::json(200, parse(R"([{"symbol":"AUSDT"}])")) : error);
    ClientFixture fx(server.baseUrl());
    const FundingRatesReply reply = await(FundingApi(*fx.client).getRates());
    QStringList got;
    for (const FundingRate &r : reply.rows)
        got << r.exchange;
    QCOMPARE(got, exchanges);
    // An absent error reads as an empty text here, which is what the failure column holds when the
    // load worked.
    QCOMPARE(reply.error.value_or(QString()), failure);
}

void FundingApiTest::rateRecord_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("ratePct");
    QTest::addColumn<QString>("symbol");
    // Ids of both styles are shortened, -USDT-SWAP here and USDT in the next row. Both are decoded
    // as "BN", so the shortening does not depend on the exchange.
    QTest::newRow("text rate") << QByteArray(R"({"instId":"SOL-USDT-SWAP","fundingRate":"0.0001"})")
                               << 0.0001 << QStringLiteral("0.0100") << QStringLiteral("SOL");
    QTest::newRow("number rate") << QByteArray(R"({"symbol":"SOLUSDT","fundingRate":0.0001})")
                                 << 0.0001 << QStringLiteral("0.0100") << QStringLiteral("SOL");
    // A rate that is missing or unreadable becomes 0 and the row stays in the list.
    QTest::newRow("missing rate") << QByteArray(R"({"symbol":"X"})") << 0.0
                                  << QStringLiteral("0.0000") << QStringLiteral("X");
    QTest::newRow("unparsable rate") << QByteArray(R"({"symbol":"X","fundingRate":"abc"})") << 0.0
                                     << QStringLiteral("0.0000") << QStringLiteral("X");
    QTest::newRow("negative keeps sign")
        << QByteArray(R"({"symbol":"X","fundingRate":"-0.00025"})") << -0.00025
        << QStringLiteral("-0.0250") << QStringLiteral("X");
    QTest::newRow("instId before symbol")
        << QByteArray(R"({"instId":"A-USDT-SWAP","symbol":"BUSDT"})") << 0.0
        << QStringLiteral("0.0000") << QStringLiteral("A");
    // Cutting the ending repeatedly would leave nothing of "USDTUSDT"; one cut leaves "USDT".
    QTest::newRow("only one suffix removed") << QByteArray(R"({"symbol":"USDTUSDT"})") << 0.0
                                             << QStringLiteral("0.0000") << QStringLiteral("USDT");
    QTest::newRow("numeric id as text") << QByteArray(R"({"symbol":42})") << 0.0
                                        << QStringLiteral("0.0000") << QStringLiteral("42");
}

void FundingApiTest::rateRecord()
{
    QFETCH(QByteArray, item);
    QFETCH(double, rate);
    QFETCH(QString, ratePct);
    QFETCH(QString, symbol);
    const FundingRate r =
        FundingRate::fromJson(QJsonDocument::fromJson(item).object(), QStringLiteral("BN"));
    QCOMPARE(r.rate, rate);
    QCOMPARE(r.ratePct, ratePct);
    QCOMPARE(r.symbol, symbol);
}

void FundingApiTest::historyQueryIsPercentEncoded_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("instId");
    QTest::addColumn<QString>("target");
    // Path and parameter name both depend on the exchange: OKX asks by instId, BN by symbol.
    QTest::newRow("okx plain") << QStringLiteral("OKX") << QStringLiteral("BTC-USDT-SWAP")
                               << QStringLiteral("/okxbot/v1/funding/history?instId=BTC-USDT-SWAP");
    QTest::newRow("binance plain") << QStringLiteral("BN") << QStringLiteral("BTCUSDT")
                                   << QStringLiteral("/bnbot/v1/funding/history?symbol=BTCUSDT");
    // Left raw, & would start another parameter, # would end the query, and + is often read as a
    // space. Each has to arrive as part of the id.
    QTest::newRow("reserved characters")
        << QStringLiteral("OKX") << QStringLiteral("A B/C?&=%#+")
        << QStringLiteral("/okxbot/v1/funding/history?instId=A%20B%2FC%3F%26%3D%25%23%2B");
    // The character is encoded byte by byte from its UTF-8 form, E5 B8 81. The letters after it
    // stay as they are.
    QTest::newRow("non-ascii") << QStringLiteral("BN") << QStringLiteral("币USDT")
                               << QStringLiteral("/bnbot/v1/funding/history?symbol=%E5%B8%81USDT");
}

void FundingApiTest::historyQueryIsPercentEncoded()
{
    QFETCH(QString, exchange);
    QFETCH(QString, instId);
    QFETCH(QString, target);
    // No reply is set up, since only the request matters here; the history that comes back is
    // dropped.
    TestServer server;
    ClientFixture fx(server.baseUrl());
    await(FundingApi(*fx.client).getHistory(exchange, instId));
    QCOMPARE(server.requests().size(), 1);
    // Compares the target as recorded, still encoded. Decoding it first would hide a character
    // that was sent raw.
    QCOMPARE(server.requests()[0].target, target);
}

void FundingApiTest::historyRecordsInOrderOrEmpty()
{
    TestServer server;
    server.on(GET, QStringLiteral("/okxbot/v1/funding/history"),
              CannedReply::json(200, parse(R"({"data":[
        {"fundingTime":"1000","fundingRate":"0.0002"}, 7, {"fundingTime":2000.5,"fundingRate":-0.0001}]})")));
    // A history that cannot be loaded comes back as an empty list. The caller gets no exception
    // and cannot tell this from a contract without records.
    server.on(GET, QStringLiteral("/bnbot/v1/funding/history"),
              CannedReply::json(404, QJsonObject{{QStringLiteral("error"),
                                                  QStringLiteral("unknown instrument")}}));
    ClientFixture fx(server.baseUrl());
    FundingApi api(*fx.client);

    const auto okx = await(api.getHistory(QStringLiteral("OKX"), QStringLiteral("BTC-USDT-SWAP")));
    // The 7 between the two records is dropped, and the others keep the order in which the service
    // sent them.
    QCOMPARE(okx.size(), 2);
    QCOMPARE(okx[0].fundingTime, 1000);
    QCOMPARE(okx[0].ratePct, QStringLiteral("0.0200"));
    QCOMPARE(okx[1].fundingTime, 0); // not a whole number
    QCOMPARE(okx[1].ratePct, QStringLiteral("-0.0100"));
    QVERIFY(await(api.getHistory(QStringLiteral("BN"), QStringLiteral("NOPE"))).isEmpty());
}

// A reply with more rows than there are contracts keeps its first ones, up to the bound, on the
// rates tab and in a history alike.
void FundingApiTest::longListsAreCutToTheirBound()
{
    const qsizetype cap = reply_limits::kMaxFundingRows;
    QJsonArray rates;
    QJsonArray history;
    // Makes twice as many rows as allowed. The index goes into the symbol and into the funding
    // time, so the last row kept tells which part of the list survived.
    for (qsizetype i = 0; i < 2 * cap; ++i) {
        rates.append(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("C%1USDT").arg(i)},
                                 {QStringLiteral("fundingRate"), 0.0001}});
        history.append(QJsonObject{{QStringLiteral("fundingTime"), double(i)},
                                   {QStringLiteral("fundingRate"), 0.0001}});
    }
    TestServer server;
    // With OKX failing, all rows come from BN, so the size checked below is that of one service's
    // list.
    server.on(GET, OKX_RATES, CannedReply::json(500, QJsonObject{}));
    server.on(GET, BN_RATES, CannedReply::json(200, rates));
    server.on(GET, QStringLiteral("/bnbot/v1/funding/history"), CannedReply::json(200, history));
    ClientFixture fx(server.baseUrl());
    FundingApi api(*fx.client);
    const FundingRatesReply reply = await(api.getRates());
    QCOMPARE(reply.rows.size(), cap);
    // The last kept row has index cap - 1. Had the end of the list been kept, it would be 2 * cap
    // - 1, with the same number of rows.
    QCOMPARE(reply.rows.last().instId, QStringLiteral("C%1USDT").arg(cap - 1));
    const auto kept = await(api.getHistory(QStringLiteral("BN"), QStringLiteral("BTCUSDT")));
    QCOMPARE(kept.size(), cap);
    // The same proof for the history, this time through the funding time.
    QCOMPARE(kept.last().fundingTime, cap - 1);
}

// The QCoreApplication made here is needed for more than the test run: Qt's networking and event
// loop, on which server and client rely, require one.
QTEST_GUILESS_MAIN(FundingApiTest)
#include "funding_api_test.moc"
