// The records of a Whale OI strategy's detail: the price and amount texts, the change windows of
// open interest and volume delta with their fallbacks, the summary values, the positions'
// floating results, the win-rate text, the opening time in either ISO 8601 form and the forgiving
// reading of every member.
#include "core/models/whaleoi_detail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Timestamps here are in milliseconds, so a five-minute window spans 300'000 of them. The fixed
// kNow keeps every window row independent of the clock of the machine that runs the tests.
constexpr qint64 kMinute = 60'000;
constexpr qint64 kNow = 1'700'000'000'000;

// Builds a bar whose time and open interest count as present, so an oiQty of 0 is a received zero
// and not a missing member. The cumulative delta is flagged present just when an argument is
// given, which lets rows tell "no delta" from "delta 0".
WhaleOIBar bar(qint64 ts, double oiQty, std::optional<double> cvdCum = std::nullopt,
               double close = 0)
{
    WhaleOIBar b;
    b.ts = ts;
    b.hasTs = true;
    b.oiQty = oiQty;
    b.hasOiQty = true;
    b.close = close;
    if (cvdCum) {
        b.cvdCum = *cvdCum;
        b.hasCvdCum = true;
    }
    return b;
}

using Bars = QList<WhaleOIBar>;
using Current = std::optional<WhaleOIBar>;

// Aborts the whole run through qFatal when a literal is malformed. If it returned an empty object
// instead, the lenient readers would turn it into defaults and a typo in a row could pass as a
// valid case.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A top-level array parses without an error, so the object check is needed besides the error
    // code.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

} // namespace

// Each slot ending in _data fills a table of named rows, and Qt Test runs the slot of the same
// name without that ending once per row. A column's name and type must match the QFETCH that reads
// it.
class WhaleOIDetailTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersReadLeniently_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QJsonValue(2.5) << 2.5;
        QTest::newRow("whole number") << QJsonValue(7) << 7.0;
        // Undefined is what QJsonObject returns for a key it does not hold, so this row stands for
        // a missing member.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        // Text is not converted, even when it spells a number: "3.5" reads as 0 and not as 3.5. A
        // boolean is treated the same way, so true does not become 1.
        QTest::newRow("numeric text") << QJsonValue(u"3.5"_s) << 0.0;
        QTest::newRow("boolean") << QJsonValue(true) << 0.0;
    }

    void numbersReadLeniently()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a tiny relative error, but against an expected 0 that
        // tolerance vanishes and the result has to be exactly 0.
        QCOMPARE(whaleoi::jsonNumber(value), expected);
    }

    void priceTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        // The number of decimals grows as the price shrinks: none from 100, two from 1, four from
        // 0.01 and six below that. The rows at exactly 100 and 1 pin those limits as inclusive.
        QTest::newRow("from 100 no decimals") << 123.456 << u"123"_s;
        QTest::newRow("exactly 100") << 100.0 << u"100"_s;
        QTest::newRow("from 1 two decimals") << 5.5 << u"5.50"_s;
        QTest::newRow("exactly 1") << 1.0 << u"1.00"_s;
        QTest::newRow("from 0.01 four decimals") << 0.05 << u"0.0500"_s;
        QTest::newRow("below 0.01 six decimals") << 0.005 << u"0.005000"_s;
        QTest::newRow("zero six decimals") << 0.0 << u"0.000000"_s;
        // The choice goes by the signed value and not by its size: -250.5 lies below 0.01, so it
        // gets six decimals although 250.5 would get none.
        QTest::newRow("negative six decimals") << -250.5 << u"-250.500000"_s;
    }

    void priceTexts()
    {
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(whaleoi::fmtPriceBySize(price), text);
    }

    void largeNumberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The unit is chosen before rounding. 999.6 is still below 1000, so it gets no suffix and
        // then rounds to "1000" rather than reading "1.0K".
        QTest::newRow("below a thousand rounds whole") << 999.6 << u"1000"_s;
        QTest::newRow("small") << 12.4 << u"12"_s;
        QTest::newRow("thousands") << 1500.0 << u"1.5K"_s;
        // Here the magnitude picks the unit, unlike in the price texts; a signed comparison would
        // leave -2'500'000 without a suffix.
        QTest::newRow("negative millions keep the sign") << -2'500'000.0 << u"-2.5M"_s;
        QTest::newRow("billions") << 2e9 << u"2.0B"_s;
        QTest::newRow("negative thousands") << -1000.0 << u"-1.0K"_s;
    }

    void largeNumberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(whaleoi::fmtLargeNum(value), text);
    }

    void openInterestChange_data()
    {
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<Current>("current");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("expected");
        // Open interest of 100, 110 and 120 at 60, 4 and 1 minutes before kNow. The oldest bar
        // lies outside a five-minute window ending at kNow, so the base depends on the window's
        // length.
        const Bars hour{bar(kNow - 60 * kMinute, 100), bar(kNow - 4 * kMinute, 110),
                        bar(kNow - kMinute, 120)};
        QTest::newRow("no bars") << Bars{} << Current(bar(kNow, 150)) << 5 << 0.0;
        // The window opens at kNow minus five minutes, which makes the bar with 110 the base: (132
        // - 110) / 110 is 20 percent.
        QTest::newRow("base is the first bar inside the window")
            << hour << Current(bar(kNow, 132)) << 5 << 20.0;
        // With nothing in the last five minutes the base falls back to older bars, oldest first.
        // The first has no open interest and is skipped, so 80 is the base and (100 - 80) / 80
        // gives 25.
        QTest::newRow("no bar inside the window: the oldest with open interest")
            << Bars{bar(kNow - 30 * kMinute, 0), bar(kNow - 20 * kMinute, 80),
                    bar(kNow - 10 * kMinute, 90)}
            << Current(bar(kNow, 100)) << 5 << 25.0;
        // A current value of 0 is replaced by the newest bar with open interest, here 125 rather
        // than the trailing 0. Against the base of 100 that is 25 percent; taking the 0 literally
        // would read as a fall of 100 percent.
        QTest::newRow("current without open interest: the last bar that has some")
            << Bars{bar(kNow - 4 * kMinute, 100), bar(kNow - 2 * kMinute, 125),
                    bar(kNow - kMinute, 0)}
            << Current(bar(kNow, 0)) << 5 << 25.0;
        // Without a current bar, the last bar supplies both the end of the window and the newest
        // value. The window then runs from six minutes to one minute before kNow, so 120 is
        // compared with 110.
        QTest::newRow("no current: the window ends at the last bar")
            << hour << Current() << 5 << (120.0 - 110.0) / 110.0 * 100;
        // Ending at one minute before kNow, the window opens 61 minutes before it and takes in the
        // oldest bar: 100 to 120 is 20 percent.
        QTest::newRow("no current, longer window") << hour << Current() << 60 << 20.0;
        // No base can be found, so the change is 0 instead of a division by zero.
        QTest::newRow("no bar with open interest at all")
            << Bars{bar(kNow - kMinute, 0)} << Current(bar(kNow, 100)) << 5 << 0.0;
        // The first bar inside the window has no open interest, so the next one is the base: 50 to
        // 75 is 50 percent.
        QTest::newRow("inside bars without open interest are passed over")
            << Bars{bar(kNow - 4 * kMinute, 0), bar(kNow - 3 * kMinute, 50)}
            << Current(bar(kNow, 75)) << 5 << 50.0;
    }

    void openInterestChange()
    {
        QFETCH(Bars, bars);
        QFETCH(Current, current);
        QFETCH(int, minutes);
        QFETCH(double, expected);
        QCOMPARE(calcOIChange(bars, current, minutes), expected);
    }

    void volumeDeltaChange_data()
    {
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<Current>("current");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("expected");
        // Open interest stays at 100 while the cumulative delta climbs from 10 to 20 to 30, so
        // differences in the results come from the delta and the current bar.
        const Bars bars{bar(kNow - 10 * kMinute, 100, 10), bar(kNow - 4 * kMinute, 100, 20),
                        bar(kNow - kMinute, 100, 30)};
        QTest::newRow("no bars") << Bars{} << Current(bar(kNow, 100, 50)) << 5 << 0.0;
        // The base is the delta of the first bar in the window, 20, and the divisor is the current
        // open interest, not the base: (60 - 20) / 200 is 20 percent.
        QTest::newRow("in percent of the current open interest")
            << bars << Current(bar(kNow, 200, 60)) << 5 << 20.0;
        // The last bar does not stand in for a missing current bar here, although it does for the
        // open interest change. The result needs a current open interest to divide by.
        QTest::newRow("no current: every change is 0") << bars << Current() << 60 << 0.0;
        QTest::newRow("current with open interest 0")
            << bars << Current(bar(kNow, 0, 60)) << 5 << 0.0;
        // A current bar may lack its own delta. The last bar's 30 is then used, and (30 - 20) /
        // 100 gives 10 percent.
        QTest::newRow("current without a delta: the last bar's")
            << bars << Current(bar(kNow, 100)) << 5 << 10.0;
        // The current bar is an hour later, so its window holds no bar. The result is 0, with no
        // fallback to an older bar as the open interest change has.
        QTest::newRow("no bar inside the window")
            << bars << Current(bar(kNow + 60 * kMinute, 100, 60)) << 5 << 0.0;
        QTest::newRow("bars without a delta are passed over")
            << Bars{bar(kNow - 4 * kMinute, 100), bar(kNow - 3 * kMinute, 100, 40)}
            << Current(bar(kNow, 100, 50)) << 5 << 10.0;
    }

    void volumeDeltaChange()
    {
        QFETCH(Bars, bars);
        QFETCH(Current, current);
        QFETCH(int, minutes);
        QFETCH(double, expected);
        QCOMPARE(calcCVDDelta(bars, current, minutes), expected);
    }

    void summaryValues_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<double>>("values"); // price, change, oi, funding, oi 1h, oi 5m
        // One-minute bars alone do not make a summary; it takes a current bar or a five-minute
        // bar.
        QTest::newRow("no current and no bars: none")
            << QByteArray(R"({"bars1m":[{"ts":1}]})") << false << QList<double>{};
        // The price change is measured from the first five-minute bar, 100 to 110. The five-minute
        // window opens at 600000 - 300000 = 300000, and a bar exactly on that edge counts, so its
        // base is 250 and the change 20 percent. The hour reaches back to 200, which gives 50.
        QTest::newRow("current over the bars")
            << QByteArray(R"({"current":{"ts":600000,"close":110,"oiQty":300,"fundingRate":0.0002},
                  "bars5m":[{"ts":0,"close":100,"oiQty":200,"fundingRate":0.0001},
                            {"ts":300000,"close":105,"oiQty":250}]})")
            << true << QList<double>{110, 10, 300, 0.0002, 50, 20};
        // The last five-minute bar takes the place of the current one. Both windows end at 300000
        // and include the bar at 0, hence 25 percent twice.
        QTest::newRow("no current: the last five-minute bar, no one-minute bars")
            << QByteArray(R"({"bars5m":[{"ts":0,"close":100,"oiQty":200},
                  {"ts":300000,"close":90,"oiQty":250,"fundingRate":-0.0003}]})")
            << true << QList<double>{90, -10, 250, -0.0003, 25, 25};
        // When one-minute bars exist, both open interest windows use them: 200 to 300 is 50
        // percent, where the five-minute bar's 100 would give 200. The price change is 0 because
        // the first close is 0 and cannot be divided by.
        QTest::newRow("one-minute bars serve the short windows")
            << QByteArray(R"({"current":{"ts":600000,"close":100,"oiQty":300},
                  "bars5m":[{"ts":0,"close":0,"oiQty":100}],
                  "bars1m":[{"ts":480000,"oiQty":200},{"ts":540000,"oiQty":240}]})")
            << true << QList<double>{100, 0, 300, 0, 50, 50};
    }

    void summaryValues()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, shown);
        QFETCH(QList<double>, values);
        const std::optional<WhaleOISummary> summary =
            WhaleOISummary::of(WhaleOIDetail::fromJson(parse(payload)));
        QCOMPARE(summary.has_value(), shown);
        // The rows without a summary carry an empty list of values, so reading on would index past
        // its end.
        if (!summary)
            return;
        QCOMPARE(summary->price, values.at(0));
        QCOMPARE(summary->priceChangePct, values.at(1));
        QCOMPARE(summary->oi, values.at(2));
        QCOMPARE(summary->funding, values.at(3));
        QCOMPARE(summary->oiChange1h, values.at(4));
        QCOMPARE(summary->oiChange5m, values.at(5));
    }

    void unrealisedResult_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("entry");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("expected");
        QTest::newRow("long gains") << u"BUY"_s << 100.0 << 2.0 << 110.0 << 20.0;
        QTest::newRow("long named LONG") << u"LONG"_s << 100.0 << 2.0 << 110.0 << 20.0;
        QTest::newRow("short loses") << u"SELL"_s << 100.0 << 2.0 << 110.0 << -20.0;
        // A side that is neither BUY nor LONG takes the short formula: (100 - 90) * 1 is a gain of
        // 10.
        QTest::newRow("any other side counts as short") << u"x"_s << 100.0 << 1.0 << 90.0 << 10.0;
        // A price or entry of 0 means unknown, so the result is 0. Put through the formula, a
        // price of 0 would show a loss of 200 on this position.
        QTest::newRow("no price") << u"BUY"_s << 100.0 << 2.0 << 0.0 << 0.0;
        QTest::newRow("no entry") << u"BUY"_s << 0.0 << 2.0 << 110.0 << 0.0;
        QTest::newRow("no size") << u"SELL"_s << 100.0 << 0.0 << 110.0 << 0.0;
    }

    void unrealisedResult()
    {
        QFETCH(QString, side);
        QFETCH(double, entry);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, expected);
        WhaleOIPosition position;
        position.side = side;
        position.entryPrice = entry;
        position.qty = qty;
        QCOMPARE(position.unrealisedPnl(price), expected);
    }

    void markPrice_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("price");
        QTest::newRow("current") << QByteArray(R"({"current":{"close":3},"bars5m":[{"close":2}]})")
                                 << 3.0;
        // The five-minute bars are the fallback, newest last, so the price is 2 and not the
        // one-minute bar's 9.
        QTest::newRow("last five-minute bar")
            << QByteArray(R"({"bars5m":[{"close":1},{"close":2}],"bars1m":[{"close":9}]})") << 2.0;
        // One-minute bars do not supply a price. The 0 returned here is the value for which
        // unrealisedPnl gives 0 too.
        QTest::newRow("neither") << QByteArray(R"({"bars1m":[{"close":9}]})") << 0.0;
    }

    void markPrice()
    {
        QFETCH(QByteArray, payload);
        QFETCH(double, price);
        QCOMPARE(WhaleOIDetail::fromJson(parse(payload)).markPrice(), price);
    }

    void results_data()
    {
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<QString>("winRate");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("shown");
        // The rate divides by totalTrades and not by wins plus losses, which would make 100 here.
        // With no trades it is a bare "0" without the decimal, while the three wins are enough for
        // the results to be shown.
        QTest::newRow("no trades reads 0")
            << QByteArray(R"({"totalTrades":0,"winCount":3})") << u"0"_s << u"3/0"_s << true;
        QTest::newRow("one decimal")
            << QByteArray(R"({"totalTrades":3,"winCount":2,"lossCount":1})") << u"66.7"_s
            << u"2/1"_s << true;
        QTest::newRow("a quarter") << QByteArray(R"({"totalTrades":4,"winCount":1,"lossCount":3})")
                                   << u"25.0"_s << u"1/3"_s << true;
        QTest::newRow("nothing won or lost is not shown")
            << QByteArray(R"({"totalTrades":0})") << u"0"_s << u"0/0"_s << false;
    }

    void results()
    {
        QFETCH(QByteArray, stats);
        QFETCH(QString, winRate);
        QFETCH(QString, counts);
        QFETCH(bool, shown);
        const WhaleOIResults results = WhaleOIResults::fromJson(parse(stats));
        QCOMPARE(results.winRateText(), winRate);
        QCOMPARE(results.winCount + u'/' + results.lossCount, counts);
        QCOMPARE(results.isShown(), shown);
    }

    // A position is listed while its status is open or opening, but it can be closed only when it
    // is open and has an order id.
    void positionsListedAndClosable_data()
    {
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("closable");
        QTest::addColumn<qint64>("orderId"); // -1 when absent
        QTest::newRow("open with an order id")
            << QByteArray(R"({"status":"open","orderId":42})") << true << true << qint64(42);
        QTest::newRow("open with a textual order id")
            << QByteArray(R"({"status":"open","orderId":"77"})") << true << true << qint64(77);
        // An unreadable id becomes 0 yet still counts as present, so the position stays closable.
        // A null id leaves the optional empty and blocks closing.
        QTest::newRow("open with an unreadable order id is sent as 0")
            << QByteArray(R"({"status":"open","orderId":"x7"})") << true << true << qint64(0);
        QTest::newRow("open without an order id")
            << QByteArray(R"({"status":"open","orderId":null})") << true << false << qint64(-1);
        QTest::newRow("opening is listed, not closable")
            << QByteArray(R"({"status":"opening","orderId":5})") << true << false << qint64(5);
        QTest::newRow("closed is not listed")
            << QByteArray(R"({"status":"closed","orderId":5})") << false << false << qint64(5);
        QTest::newRow("no status") << QByteArray("{}") << false << false << qint64(-1);
    }

    void positionsListedAndClosable()
    {
        QFETCH(QByteArray, position);
        QFETCH(bool, listed);
        QFETCH(bool, closable);
        QFETCH(qint64, orderId);
        const WhaleOIPosition p = WhaleOIPosition::fromJson(parse(position));
        QCOMPARE(p.isListed(), listed);
        QCOMPARE(p.canClose(), closable);
        // The -1 stands for an empty optional, which keeps "no id" apart from the id 0 of an
        // unreadable text.
        QCOMPARE(p.orderId.value_or(-1), orderId);
    }

    // A position's opening time in ISO 8601's extended and basic forms names the same instant;
    // anything else gives no time.
    void openingTimeInEitherForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("when");
        const QDateTime utc(QDate(2024, 3, 7), QTime(1, 5), Qt::UTC);
        // The same zone-less time as in the local rows, taken in the zone of the machine, so those
        // rows hold wherever the test runs.
        const QDateTime local(QDate(2024, 3, 7), QTime(9, 5));
        QTest::newRow("extended, UTC") << u"2024-03-07T01:05:00Z"_s << utc;
        QTest::newRow("basic, UTC") << u"20240307T010500Z"_s << utc;
        // 09:05 at eight hours ahead of UTC is 01:05 UTC, so the offset rows must give the same
        // instant as the ones ending in Z.
        QTest::newRow("extended, offset") << u"2024-03-07T09:05:00+08:00"_s << utc;
        QTest::newRow("basic, offset") << u"20240307T090500+0800"_s << utc;
        QTest::newRow("basic, offset in hours") << u"20240307T090500+08"_s << utc;
        QTest::newRow("basic, fraction") << u"20240307T010500.250Z"_s << utc.addMSecs(250);
        QTest::newRow("basic, no seconds") << u"20240307T0105Z"_s << utc;
        QTest::newRow("extended, local") << u"2024-03-07T09:05:00"_s << local;
        QTest::newRow("basic, local") << u"20240307T090500"_s << local;
        // The shape is right, but February 2024 has 29 days, so the date is refused rather than
        // rolled over into March.
        QTest::newRow("basic, no such day") << u"20240230T090500"_s << QDateTime();
        // The two forms may not be mixed: a date without dashes and a time with colons give no
        // time.
        QTest::newRow("basic date, extended time") << u"20240307T09:05:00"_s << QDateTime();
        QTest::newRow("digits only") << u"202403070905"_s << QDateTime();
        QTest::newRow("words") << u"yesterday"_s << QDateTime();
    }

    void openingTimeInEitherForm()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, when);
        const WhaleOIPosition p =
            WhaleOIPosition::fromJson(QJsonObject{{u"side"_s, u"BUY"_s}, {u"entryTime"_s, text}});
        // An invalid QDateTime in the table means that no time is expected. This check comes first
        // because entryTime may be dereferenced only when it is set.
        QCOMPARE(p.entryTime.has_value(), when.isValid());
        if (when.isValid())
            QCOMPARE(p.entryTime->toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    }

    // The payload's members of unexpected types read as the defaults instead of failing.
    void payloadReadsLeniently()
    {
        // Entries of the wrong type inside a list are dropped while their neighbours are kept, so
        // bars5m, barLogs and positions each end up with one record. A list or object of the wrong
        // type as a whole counts as missing.
        const WhaleOIDetail detail = WhaleOIDetail::fromJson(parse(R"({
            "config": {"symbol": 5}, "status": "1", "current": [1],
            "bars5m": [{"ts": 1, "close": "9", "oiQty": null, "cvdCum": 0, "di1h": null}, 7, "x"],
            "bars1m": {"ts": 1}, "currentDi1h": "2", "currentDi30m": -1.5,
            "liqFadeConfig": {"enabled": "true"},
            "liqFadeState": {"phase": 3, "barsWaited": 4, "barLogs": [{"netPct": "1"}, 2]},
            "positions": [{"side": "BUY", "qty": "3", "entryTime": "not a time"}, null],
            "stats": [], "history": "none"})"));
        QCOMPARE(detail.symbol, u"-"_s);
        QVERIFY(!detail.running);
        QVERIFY(!detail.current);
        // QCOMPARE leaves the slot on failure, so checking the size first protects the constFirst
        // call below it.
        QCOMPARE(detail.bars5m.size(), 1);
        const WhaleOIBar &b = detail.bars5m.constFirst();
        QCOMPARE(b.close, 0.0);
        // The flags separate null from zero: oiQty null is not present, while cvdCum 0 is.
        QVERIFY(!b.hasOiQty);
        QVERIFY(b.hasCvdCum);
        QVERIFY(!b.di1h);
        QVERIFY(detail.bars1m.isEmpty());
        QCOMPARE(detail.di1h, 0.0);
        QCOMPARE(detail.di30m, -1.5);
        QVERIFY(!detail.liqFadeEnabled);
        QCOMPARE(detail.liqFade.phase, u"idle"_s);
        // barsWaited is held as text, so the number 4 is accepted here, while the phase has to be
        // text already and falls back to "idle" when it is 3.
        QCOMPARE(detail.liqFade.barsWaited, u"4"_s);
        QCOMPARE(detail.liqFade.barLogs.size(), 1);
        QCOMPARE(detail.liqFade.barLogs.constFirst().netPct, 0.0);
        QCOMPARE(detail.liqFade.barLogs.constFirst().result, QString());
        QCOMPARE(detail.positions.size(), 1);
        QCOMPARE(detail.positions.constFirst().qty, 0.0);
        QVERIFY(!detail.positions.constFirst().entryTime);
        QVERIFY(!detail.stats);
        QVERIFY(detail.history.isEmpty());
    }

    void payloadReadsTheServersShape()
    {
        // The status 1.9 counts as running because its fraction is dropped, while the text "1" in
        // the lenient payload does not.
        const WhaleOIDetail detail = WhaleOIDetail::fromJson(parse(R"({
            "config": {"symbol": "BTCUSDT"}, "status": 1.9,
            "current": {"ts": 5, "close": 1.5, "oiQty": 2, "cvdCum": 3, "fundingRate": 0.0001},
            "bars5m": [{"ts": 1, "liqShortVal": 4, "liqLongVal": 5, "di1h": 2.5}],
            "liqFadeConfig": {"enabled": true},
            "liqFadeState": {"phase": "armed", "peakLiq": 1500000,
                             "barLogs": [{"ts": 60000, "netPct": 0.123, "result": "spike"}]},
            "stats": {"winCount": 1}, "history": [{"side": "SELL", "holdTime": 65}]})"));
        QCOMPARE(detail.symbol, u"BTCUSDT"_s);
        QVERIFY(detail.running);
        QVERIFY(detail.current);
        QCOMPARE(detail.current->oiQty, 2.0);
        QCOMPARE(detail.bars5m.constFirst().liqShortVal, 4.0);
        QCOMPARE(detail.bars5m.constFirst().di1h, std::optional<double>(2.5));
        QVERIFY(detail.liqFadeEnabled);
        QCOMPARE(detail.liqFade.phase, u"armed"_s);
        QCOMPARE(detail.liqFade.peakLiq, 1.5e6);
        QCOMPARE(detail.liqFade.barsWaited, u"0"_s);
        QCOMPARE(detail.liqFade.barLogs.constFirst().ts, qint64(60000));
        QCOMPARE(detail.liqFade.barLogs.constFirst().result, u"spike"_s);
        QVERIFY(detail.stats);
        QCOMPARE(detail.stats->winCount, u"1"_s);
        QCOMPARE(detail.history.constFirst().holdTime, u"65"_s);
        QVERIFY(!detail.history.constFirst().isLong());
    }
};

// Provides a main with a QCoreApplication, so the test needs no display. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(WhaleOIDetailTest)
#include "whaleoi_detail_test.moc"
