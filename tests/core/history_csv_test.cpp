// The CSV text of the history exports: quoting, figures, times and each kind's columns.
#include "core/models/history_csv.h"
#include "core/utils/csv_writer.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A fixed offset of 28800 seconds with no daylight saving, so the expected texts don't depend on
// the zone of the machine running the tests.
const QTimeZone beijing(8 * 3600);
// These are raw UTF-8 bytes, not text: rowsArePaddedToTheHeader() compares them as part of the
// output, and exports() cuts them off before decoding.
const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
// 2024-03-14 00:00:00 UTC
constexpr qint64 march14 = Q_INT64_C(1710374400000);

// Each preferred value comes directly before its fallback (avgPx then px, accFillSz then sz). All
// are strings, so swapped arguments would still compile.
OrderInfo order(const QString &side, const QString &avgPx, const QString &px,
                const QString &accFillSz, const QString &sz, const QString &uTime)
{
    OrderInfo o;
    o.side = side;
    o.avgPx = avgPx;
    o.px = px;
    o.accFillSz = accFillSz;
    o.sz = sz;
    o.uTime = uTime;
    return o;
}

QList<OrderInfo> orders()
{
    // The first order shows that avgPx and accFillSz win over px and sz. In the second, "-" counts
    // as no value, so the row takes px 0.00000012 and sz 2. The third has an empty side, exported
    // as 卖出, and an unreadable time, exported as an empty column.
    return {
        order(u"buy"_s, u"65000.5"_s, u"0"_s, u"0.001"_s, u"0"_s, QString::number(march14)),
        order(u"sell"_s, u"-"_s, u"0.00000012"_s, u"-"_s, u"2"_s, QString::number(march14 + 123)),
        order(u""_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"not a time"_s)};
}

QList<WhaleOITrade> trades()
{
    WhaleOITrade awkward;
    // A comma, quotes and a line feed in one symbol: the whole field gets quotes, each inner quote
    // is doubled and the line feed stays as it is.
    awkward.symbol = u"ODD,\"COIN\"\nX"_s;
    awkward.isLong = true;
    awkward.result = u"tp"_s;
    awkward.pnlUsdt = 1.25;
    // The text "100.0" is exported with its trailing zero, while the "-" below becomes an empty
    // column.
    awkward.entryPrice = u"100.0"_s;
    awkward.closePrice = u"-"_s;
    awkward.entryTime = u"2024-03-14T00:00:00Z"_s;
    // Milliseconds and a numeric offset must both be read: 01:30:00.250 at +00:00 becomes
    // 09:30:00.250+08:00 in the export.
    awkward.closeTime = u"2024-03-14T01:30:00.250+00:00"_s;
    awkward.holdTime = u"1h 30m"_s;
    awkward.entryOI = 12345678.9;
    awkward.entryCVD = -1234.56;
    awkward.entryFunding = 0.0001;

    // isLong and the three entry figures stay at their defaults here, which the export shows as 做空
    // and as 0,0,0.
    WhaleOITrade plain;
    plain.symbol = u"ETHUSDT"_s;
    // A result the export has no wording for becomes 未知 rather than being copied.
    plain.result = u"x"_s;
    plain.pnlUsdt = -0.4;
    // Price text in exponent form is rewritten in plain digits, here 0.0000001.
    plain.entryPrice = u"1e-7"_s;
    plain.closePrice = u"2"_s;
    // A number instead of text gives an empty time column, while the unreadable text in closeTime
    // is passed through as "yesterday".
    plain.entryTime = 5;
    plain.closeTime = u"yesterday"_s;
    plain.holdTime = u"-"_s;
    return {awkward, plain};
}

QList<FundingHistoryRecord> fundings()
{
    FundingHistoryRecord first;
    first.fundingTime = march14;
    first.rate = 0.0001;
    // fundingTime is left unset: the record must still get its row, with an empty time column.
    FundingHistoryRecord timeless;
    timeless.rate = -0.00000003;
    return {first, timeless};
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a matching _data() slot runs once for each
// row that slot adds; rowsArePaddedToTheHeader() has none and runs once.
class HistoryCsvTest final : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void decimal_data();
    void decimal();
    void time_data();
    void time();
    void rowsArePaddedToTheHeader();
    void exports_data();
    void exports();
};

void HistoryCsvTest::field_data()
{
    // The column names and types must match the QFETCH calls in field(), which look them up by
    // name at run time.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text stays") << u"做多"_s << u"做多"_s;
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("comma is quoted") << u"a,b"_s << u"\"a,b\""_s;
    QTest::newRow("quote is doubled") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
    QTest::newRow("line feed is quoted") << u"a\nb"_s << u"\"a\nb\""_s;
    // A carriage return counts on its own, without a line feed after it.
    QTest::newRow("carriage return is quoted") << u"a\rb"_s << u"\"a\rb\""_s;
    QTest::newRow("blanks need no quotes") << u" a b "_s << u" a b "_s;
}

void HistoryCsvTest::field()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(csvField(field), expected);
}

void HistoryCsvTest::decimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole number without point") << 65000.0 << u"65000"_s;
    QTest::newRow("no thousands separators") << 1234567.891 << u"1234567.891"_s;
    QTest::newRow("tiny value without exponent") << 1e-7 << u"0.0000001"_s;
    QTest::newRow("huge value without exponent") << 1e21 << u"1000000000000000000000"_s;
    QTest::newRow("negative fraction") << -0.4 << u"-0.4"_s;
    // The sum is not the double nearest to 0.3, so all 17 significant digits are needed to tell
    // the two apart.
    QTest::newRow("shortest that reads back") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    // The sign is dropped here, unlike in shortestDecimal(), which number_text_test.cpp expects to
    // write "-0.0".
    QTest::newRow("negative zero is zero") << -0.0 << u"0"_s;
    // QString() equals any empty string in QCOMPARE, so null and empty results both pass.
    QTest::newRow("not a number is empty") << std::numeric_limits<double>::quiet_NaN() << QString();
    QTest::newRow("infinity is empty") << std::numeric_limits<double>::infinity() << QString();
}

void HistoryCsvTest::decimal()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(csvDecimal(value), expected);
}

void HistoryCsvTest::time_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("east of UTC") << QDateTime::fromMSecsSinceEpoch(march14, beijing)
                                 << u"2024-03-14T08:00:00+08:00"_s;
    // The offset is -12600 seconds, so midnight UTC falls on the previous day at 20:30.
    QTest::newRow("west of UTC, half hour")
        << QDateTime::fromMSecsSinceEpoch(march14, QTimeZone(-(3 * 3600 + 1800)))
        << u"2024-03-13T20:30:00-03:30"_s;
    // UTC is written as +00:00 and not as Z, which gives every row the same shape of offset.
    QTest::newRow("UTC keeps a numeric offset")
        << QDateTime::fromMSecsSinceEpoch(march14, QTimeZone::utc())
        << u"2024-03-14T00:00:00+00:00"_s;
    // The fraction is padded to three digits: 7 ms becomes .007. The rows above show that it is
    // left out when it is zero.
    QTest::newRow("milliseconds when present")
        << QDateTime::fromMSecsSinceEpoch(march14 + 7, beijing)
        << u"2024-03-14T08:00:00.007+08:00"_s;
    QTest::newRow("invalid time is empty") << QDateTime() << QString();
}

void HistoryCsvTest::time()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(csvTime(time), expected);
}

void HistoryCsvTest::rowsArePaddedToTheHeader()
{
    CsvWriter csv({u"a"_s, u"b"_s, u"c"_s});
    // One value under three columns: the two missing ones become empty fields, so the line still
    // has two commas.
    csv.addRow({u"1"_s});
    QCOMPARE(csv.bytes(), bom + "a,b,c\r\n1,,\r\n");
}

// The exports are made here, while the rows are being built, so all of them have run before
// exports() checks the first one.
void HistoryCsvTest::exports_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("expected");

    // With an empty quantity list, the quantities come from the orders themselves.
    QTest::newRow("grid and DCA orders") << orderHistoryCsv(orders(), {}, beijing)
                                         << u"时间,方向,价格,数量\r\n"
                                            "2024-03-14T08:00:00+08:00,买入,65000.5,0.001\r\n"
                                            "2024-03-14T08:00:00.123+08:00,卖出,0.00000012,2\r\n"
                                            ",卖出,1,1\r\n"_s;
    // mid(1, 1) picks the second order alone. The given 0.5 replaces the 2 that the row above
    // shows for the same order.
    QTest::newRow("quantities as the cards count them")
        << orderHistoryCsv(orders().mid(1, 1), {0.5}, beijing)
        << u"时间,方向,价格,数量\r\n"
           "2024-03-14T08:00:00.123+08:00,卖出,0.00000012,0.5\r\n"_s;
    QTest::newRow("Whale OI closed trades")
        << whaleOITradesCsv(trades(), beijing)
        << u"合约,方向,盈亏 (USDT),开仓时间,平仓时间,持仓,开仓价,平仓价,开仓OI,开仓CVD,"
           "开仓资金费,平仓原因\r\n"
           "\"ODD,\"\"COIN\"\"\nX\",做多,1.25,2024-03-14T08:00:00+08:00,"
           "2024-03-14T09:30:00.250+08:00,1h 30m,100.0,,12345678.9,-1234.56,0.0001,止盈\r\n"
           "ETHUSDT,做空,-0.4,,yesterday,,0.0000001,2,0,0,0,未知\r\n"_s;
    QTest::newRow("funding history") << fundingHistoryCsv(fundings(), beijing)
                                     << u"时间,费率\r\n"
                                        "2024-03-14T08:00:00+08:00,0.0001\r\n"
                                        ",-0.00000003\r\n"_s;
    QTest::newRow("empty history keeps the header")
        << fundingHistoryCsv({}, beijing) << u"时间,费率\r\n"_s;
}

void HistoryCsvTest::exports()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, expected);
    // The mark is checked on the bytes and then cut off, so the expected texts can start at the
    // header.
    QVERIFY(csv.startsWith(bom));
    QCOMPARE(QString::fromUtf8(csv.mid(bom.size())), expected);
}

// Builds a main() without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(HistoryCsvTest)
#include "history_csv_test.moc"
