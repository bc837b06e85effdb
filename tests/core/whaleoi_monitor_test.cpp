// The records of the Whale OI monitor: what the ticker and strategy readers make of each member,
// which replies count, the order and the filter of the positions tab, the totals over every
// strategy, and the force-add body.
#include "core/models/whaleoi_monitor.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stops the run on a malformed literal, since the readers under test would accept an empty object
// and hide the mistake.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

// Builds a strategy with its symbol inside detail.config and none at the top level. A case that
// needs a strategy without a config has to be written out by hand.
QJsonObject item(const QString &key, const QJsonValue &symbol, int open, int trades, double pnl = 0)
{
    return QJsonObject{
        {u"key"_s, key},
        {u"detail"_s, QJsonObject{{u"config"_s, QJsonObject{{u"symbol"_s, symbol}}},
                                  {u"openPositions"_s, open},
                                  {u"totalTrades"_s, trades},
                                  {u"totalPnl"_s, pnl}}},
    };
}

// Reduces the records to their keys, so a single comparison checks both which strategies are left
// and their order.
QStringList keysOf(const QList<WhaleOIListItem> &items)
{
    QStringList out;
    for (const WhaleOIListItem &s : items)
        out << s.key;
    return out;
}

} // namespace

// QTEST compares a value with the current row's column of the given name, so the column's declared
// type must be the value's exact type.
class WhaleOIMonitorTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsATicker_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("changePct");
        QTest::addColumn<QString>("lastPrice");
        QTest::addColumn<double>("quoteVol");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("opensDetail");
        QTest::newRow("tracked")
            << R"({"symbol":"BTCUSDT","changePct":3.21,"lastPrice":64000.5,"quoteVol":1234500000,
                   "active":true,"key":"w1"})"_ba
            << u"BTCUSDT"_s << 3.21 << u"64000.5"_s << 1234500000.0 << true << u"w1"_s << true;
        // A price sent as text is passed through unchanged; going through a double could turn it
        // into exponent notation.
        QTest::newRow("price as text kept as received")
            << R"({"symbol":"PEPEUSDT","lastPrice":"0.00001234"})"_ba << u"PEPEUSDT"_s << 0.0
            << u"0.00001234"_s << 0.0 << false << QString() << false;
        QTest::newRow("nothing: the fallbacks")
            << "{}"_ba << QString() << 0.0 << QString() << 0.0 << false << QString() << false;
        // Opening the detail takes both an active ticker and a key that is not empty, so active
        // alone is not enough.
        QTest::newRow("active true with an empty key asks to force-add")
            << R"({"symbol":"ETHUSDT","active":true,"key":""})"_ba << u"ETHUSDT"_s << 0.0
            << QString() << 0.0 << true << QString() << false;
        // Nothing but a JSON true counts as active. The key is still read, but it does not open
        // the detail without the flag.
        QTest::newRow("active as the text true is not tracked")
            << R"({"symbol":"A","active":"true","key":"w2"})"_ba << u"A"_s << 0.0 << QString()
            << 0.0 << false << u"w2"_s << false;
        QTest::newRow("active as 1 is not tracked")
            << R"({"symbol":"A","active":1,"key":"w2"})"_ba << u"A"_s << 0.0 << QString() << 0.0
            << false << u"w2"_s << false;
        // Unlike the number reader of the strategy's detail, this one converts numeric text:
        // "-0.5" becomes -0.5 and "2e6" becomes 2000000. A null key reads as empty.
        QTest::newRow("numbers as texts, null key")
            << R"({"symbol":"A","changePct":"-0.5","quoteVol":"2e6","key":null})"_ba << u"A"_s
            << -0.5 << QString() << 2e6 << false << QString() << false;
    }

    void readsATicker()
    {
        QFETCH(QByteArray, json);
        const WhaleOITicker t = WhaleOITicker::fromJson(parse(json));
        QTEST(t.symbol, "symbol");
        QTEST(t.changePct, "changePct");
        QTEST(t.lastPrice, "lastPrice");
        QTEST(t.quoteVol, "quoteVol");
        QTEST(t.active, "active");
        QTEST(t.key, "key");
        QTEST(t.opensDetail(), "opensDetail");
    }

    // With the text of the reply's "data", each price reads as written in its own item.
    void tickerPricesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("prices");
        // Once parsed, 35.0 and 35 are the same double, so the difference can be recovered only
        // from the raw text passed along with the reply.
        QTest::newRow("a fraction of .0 is kept")
            << R"([{"lastPrice":35.0},{"lastPrice":35},{"lastPrice":"35.0"}])"_ba
            << QStringList{u"35.0"_s, u"35"_s, u"35.0"_s};
        // The raw text decides whether a fraction is shown, but the number is not copied digit by
        // digit: 2.50 reads "2.5" and 1E2 reads "100.0". The entries 1 and "x" give no record, and
        // must not use up a price either.
        QTest::newRow("items that are not objects do not shift the texts")
            << R"([1,{"lastPrice":2.50},"x",{"lastPrice":1E2}])"_ba
            << QStringList{u"2.5"_s, u"100.0"_s};
        // A search for the first lastPrice in the text would find the nested 1.0, so the scan has
        // to respect the nesting depth.
        QTest::newRow("the same key nested is not the item's")
            << R"([{"x":{"lastPrice":1.0},"lastPrice":4}])"_ba << QStringList{u"4"_s};
    }

    void tickerPricesAsWritten()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, prices);
        // The same bytes go into the reply and into the third argument below, because the texts
        // are matched to the parsed items by position.
        const QByteArray reply = R"({"code":200,"data":)"_ba + data + "}";
        const WhaleOITickerReply read = whaleOITickersOf(parse(reply), u"加载失败"_s, data);
        QStringList shown;
        for (const WhaleOITicker &t : read.records)
            shown << t.lastPrice;
        QCOMPARE(shown, prices);
    }

    void readsAStrategy_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("shownSymbol"); // "-" when there is none
        QTest::addColumn<QString>("sortSymbol");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("trades");
        QTest::addColumn<double>("winRate");
        QTest::addColumn<double>("pnl");
        // The symbol in the config wins over the item's own XUSDT. It is shown as received and
        // upper-cased only for sorting.
        QTest::newRow("the config's symbol first")
            << R"({"key":"a","symbol":"XUSDT","status":1,"detail":{"config":{"symbol":"btcusdt"},
                   "openPositions":2,"totalTrades":5,"winRate":49.96,"totalPnl":-12.345}})"_ba
            << u"btcusdt"_s << u"BTCUSDT"_s << true << 2 << 5 << 49.96 << -12.345;
        QTest::newRow("the item's symbol without a config")
            << R"({"key":"a","symbol":"ethusdt","status":2})"_ba << u"ethusdt"_s << u"ETHUSDT"_s
            << false << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("a null config symbol falls back")
            << R"({"key":"a","symbol":"SOLUSDT","detail":{"config":{"symbol":null}}})"_ba
            << u"SOLUSDT"_s << u"SOLUSDT"_s << false << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("no symbol anywhere") << R"({"key":"a","detail":{}})"_ba << u"-"_s
                                            << QString() << false << 0 << 0 << 0.0 << 0.0;
        // Counts are cut and not rounded, so 1.9 positions become 1, and the text "3" is accepted
        // as 3. A status of 1.0 equals 1 and means running.
        QTest::newRow("fractions of counts dropped")
            << R"({"key":"a","status":1.0,"detail":{"openPositions":1.9,"totalTrades":"3"}})"_ba
            << u"-"_s << QString() << true << 1 << 3 << 0.0 << 0.0;
        // A detail that is a list counts as missing: the numbers become 0 and the symbol comes
        // from the item itself.
        QTest::newRow("detail not an object")
            << R"({"key":"a","symbol":"A","status":0,"detail":[1,2]})"_ba << u"A"_s << u"A"_s
            << false << 0 << 0 << 0.0 << 0.0;
    }

    void readsAStrategy()
    {
        QFETCH(QByteArray, json);
        const WhaleOIListItem s = WhaleOIListItem::fromJson(parse(json));
        // The dash is put in by this test. The record leaves its symbol unset, and sortSymbol then
        // gives an empty text.
        QTEST(s.symbol.value_or(u"-"_s), "shownSymbol");
        QTEST(s.sortSymbol(), "sortSymbol");
        QTEST(s.isRunning(), "running");
        QTEST(s.openPositions, "open");
        QTEST(s.totalTrades, "trades");
        QTEST(s.winRate, "winRate");
        QTEST(s.totalPnl, "pnl");
    }

    void judgesTheReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        // Two of the six entries are objects. The second has no symbol and is still kept, so a
        // missing member does not disqualify an entry.
        QTest::newRow("objects kept in order, the rest dropped")
            << R"({"code":200,"data":[{"key":"a","symbol":"A"},1,"x",null,[],{"key":"b"}]})"_ba << 2
            << QString();
        // A reply without a code is accepted, and an empty list is a success with no records, not
        // an error.
        QTest::newRow("no code, a list") << R"({"data":[]})"_ba << 0 << QString();
        // The failing code outweighs the data: the record in it is discarded and the server's own
        // error text is reported instead of the fallback.
        QTest::newRow("a failing code")
            << R"({"code":500,"error":"down","data":[{"key":"a"}]})"_ba << 0 << u"down"_s;
        QTest::newRow("data not a list")
            << R"({"code":0,"data":{"key":"a"}})"_ba << 0 << u"加载失败"_s;
    }

    void judgesTheReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(QString, error);
        // An empty text in the table stands for no error. It becomes nullopt, so a reader that set
        // an empty error message would fail the comparison.
        const std::optional<QString> expected =
            error.isEmpty() ? std::nullopt : std::optional(error);
        // Both readers get the same reply and must judge it alike. The raw text is left out here,
        // as it matters just for how prices are written.
        const WhaleOITickerReply tickers = whaleOITickersOf(parse(reply), u"加载失败"_s);
        QCOMPARE(tickers.records.size(), count);
        QCOMPARE(tickers.error, expected);
        const WhaleOIListReply strategies = whaleOIListOf(parse(reply), u"加载失败"_s);
        QCOMPARE(strategies.records.size(), count);
        QCOMPARE(strategies.error, expected);
        if (count == 2) {
            QCOMPARE(tickers.records.first().symbol, u"A"_s);
            QCOMPARE(strategies.records.last().key, u"b"_s);
        }
    }

    void positionsTabFilterAndOrder_data()
    {
        QTest::addColumn<QList<QJsonObject>>("items");
        QTest::addColumn<QStringList>("shown");
        // By character code capitals sort before small letters, which would put ETHUSDT ahead of
        // btcusdt; comparing BTCUSDT with ETHUSDT gives the expected order.
        QTest::newRow("upper-cased symbols: btcusdt before ETHUSDT")
            << QList{item(u"e"_s, u"ETHUSDT"_s, 1, 0), item(u"b"_s, u"btcusdt"_s, 0, 1)}
            << QStringList{u"b"_s, u"e"_s};
        // Upper-cased, the two symbols are equal, so the key decides. The input is in reverse,
        // which shows that the order does not come from the list received.
        QTest::newRow("the same symbol by key")
            << QList{item(u"k2"_s, u"SOLUSDT"_s, 1, 1), item(u"k1"_s, u"solusdt"_s, 1, 1)}
            << QStringList{u"k1"_s, u"k2"_s};
        // An open position or a past trade is enough on its own to be shown; a strategy with
        // neither is left out.
        QTest::newRow("neither positions nor trades: hidden")
            << QList{item(u"idle"_s, u"AUSDT"_s, 0, 0), item(u"open"_s, u"BUSDT"_s, 1, 0),
                     item(u"traded"_s, u"CUSDT"_s, 0, 4)}
            << QStringList{u"open"_s, u"traded"_s};
        // The second item has no config, so its sort symbol is empty and comes before any other
        // text.
        QTest::newRow("no symbol sorts first")
            << QList{item(u"x"_s, u"AUSDT"_s, 1, 0),
                     QJsonObject{{u"key"_s, u"y"_s},
                                 {u"detail"_s, QJsonObject{{u"totalTrades"_s, 1}}}}}
            << QStringList{u"y"_s, u"x"_s};
        QTest::newRow("nothing shown") << QList{item(u"idle"_s, u"AUSDT"_s, 0, 0)} << QStringList{};
    }

    void positionsTabFilterAndOrder()
    {
        QFETCH(QList<QJsonObject>, items);
        QList<WhaleOIListItem> all;
        for (const QJsonObject &json : items)
            all << WhaleOIListItem::fromJson(json);
        QTEST(keysOf(whaleOIShownStrategies(all)), "shown");
    }

    void totalsCountHiddenStrategies_data()
    {
        QTest::addColumn<QList<QJsonObject>>("items");
        QTest::addColumn<qint64>("open");
        QTest::addColumn<double>("pnl");
        QTest::newRow("a hidden strategy's result counts")
            << QList{item(u"a"_s, u"AUSDT"_s, 2, 3, 10.5),
                     item(u"hidden"_s, u"BUSDT"_s, 0, 0, -4.25)}
            << qint64(2) << 6.25;
        // The fraction is dropped before adding: 1 + 1 is 2, whereas summing first would give 3.4
        // and then 3. The result sent as the text "1.5" is counted, and the missing one adds 0.
        QTest::newRow("fractional positions dropped per strategy")
            << QList{parse(R"({"key":"a","detail":{"openPositions":1.7,"totalPnl":"1.5"}})"),
                     parse(R"({"key":"b","detail":{"openPositions":1.7}})")}
            << qint64(2) << 1.5;
        QTest::newRow("no strategies") << QList<QJsonObject>{} << qint64(0) << 0.0;
    }

    void totalsCountHiddenStrategies()
    {
        QFETCH(QList<QJsonObject>, items);
        QList<WhaleOIListItem> all;
        for (const QJsonObject &json : items)
            all << WhaleOIListItem::fromJson(json);
        // The totals take the full list and not the output of whaleOIShownStrategies; with that,
        // the hidden strategy's -4.25 would be lost and the sum would be 10.5 instead of 6.25.
        const WhaleOITotals totals = whaleOITotals(all);
        QTEST(totals.openPositions, "open");
        QTEST(totals.pnl, "pnl");
    }

    void forceAddBody()
    {
        // The comparison is byte for byte, so the order of the members and the compact form are
        // part of what is checked. The symbol keeps its mixed case.
        QCOMPARE(whaleOIForceAddBody(u"AK"_s, u"SK"_s, u"dogeUSDT"_s).toJson(),
                 R"({"apiKey":"AK","secretKey":"SK","config":{"symbol":"dogeUSDT"}})"_ba);
    }
};

QTEST_GUILESS_MAIN(WhaleOIMonitorTest)
#include "whaleoi_monitor_test.moc"
