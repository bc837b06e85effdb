// The Whale OI readers: the global settings as the settings screen shows and sends them, and the
// statistics and closed trades of the history screen with their texts and the "code" 200 rule.
// Times are read on a machine at UTC+8 (the program sets its zone before anything reads it).
#include "core/models/whaleoi_history.h"
#include "core/models/whaleoi_settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstdlib>
#include <ctime>

using S = WhaleOISetting;

namespace {

// Takes any JSON value, not just a whole document: the text becomes the only element of an array,
// and that element is handed back, so a row can hold a bare number, a quoted text or null.
QJsonValue parseValue(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    // A typo in a row's JSON ends the whole run here. Otherwise the empty document would yield an
    // undefined value, and the row would test the reader on input nobody wrote.
    if (error.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.array().at(0);
}

// Keeps the slot order, so a failed comparison names the index of the slot that differs.
QStringList textsOf(const WhaleOISettings &settings)
{
    return QStringList(settings.texts.begin(), settings.texts.end());
}

// The twelve slots are topN, orderAmount, stopLoss, then liqFade's orderAmount, stopLossPct,
// trailingCallback, spikeMultiplier, fadeMultiplier, minLiqRatio, minConsecNetShort, maxArmedBars
// and min24hVolume. The JSON bodies below place minLiqRatio before spikeMultiplier, so slot order
// and body order differ there.
const QStringList kInitialTexts{"30", "10", "2.0",    "10", "20", "10",
                                "10", "5",  "0.0001", "4",  "30", "100000000"};
// Differs from the initial texts in the ninth slot alone. That slot therefore shows whether a
// reading got as far as filling in the liqFade defaults (0.001) or left the starting settings
// alone (0.0001).
const QStringList kLoadedDefaults{"30", "10", "2.0",   "10", "20", "10",
                                  "10", "5",  "0.001", "4",  "30", "100000000"};

} // namespace

// Qt Test pairs the slots by name: it runs a slot's _data partner first, then the slot once for
// each row. Renaming one of a pair alone separates the test from its rows, and each QFETCH must
// use the name and type its column was added with.
class WhaleOIRecordsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialTexts()
    {
        const WhaleOISettings settings = WhaleOISettings::initial();
        QCOMPARE(textsOf(settings), kInitialTexts);
        QVERIFY(!settings.liqFadeEnabled);
    }

    void readSettings_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("malformed");

        QTest::newRow("empty object: every loading default, 0.001 not 0.0001")
            << QByteArray("{}") << true << kLoadedDefaults << false << false;
        // An absent liqFade is not malformed, and the integer 3 stays "3" although the default for
        // that slot is written "2.0".
        QTest::newRow("no liqFade: switch off, the nine loading defaults")
            << QByteArray(R"({"topN":12,"orderAmount":25.5,"stopLoss":3})") << true
            << QStringList{"12", "25.5", "3",     "10", "20", "10",
                           "10", "5",    "0.001", "4",  "30", "100000000"}
            << false << false;
        // A number with an exponent counts as a real and is rewritten with a fraction, so 1e1
        // becomes "10.0", while 15 and 4 have neither and stay bare.
        QTest::newRow("reals keep their fraction as sent")
            << QByteArray(R"({"topN":30,"orderAmount":10.0,"stopLoss":2.0,"liqFade":)"
                          R"({"enabled":true,"orderAmount":15,"stopLossPct":20.0,)"
                          R"("trailingCallback":1e1,"minLiqRatio":0.0005,)"
                          R"("spikeMultiplier":8.5,"fadeMultiplier":4,)"
                          R"("minConsecNetShort":3,"maxArmedBars":40,)"
                          R"("min24hVolume":250000000.0}})")
            << true << QStringList{"30",  "10.0", "2.0",    "15", "20.0", "10.0",
                                   "8.5", "4",    "0.0005", "3",  "40",   "250000000.0"}
            << true << false;
        // The decoded value cannot tell 2.0 from 2, so the fraction is lost without the raw bytes.
        // The "2" also proves the member was read, since its default would show as "2.0".
        QTest::newRow("without the text a whole real reads as an integer")
            << QByteArray(R"({"stopLoss":2.0})") << false
            << QStringList{"30", "10", "2",     "10", "20", "10",
                           "10", "5",  "0.001", "4",  "30", "100000000"}
            << false << false;
        // Reading does not check that a text is a number, nor trim it: "abc" and the blanks around
        // 0.002 survive. Replacing unusable texts is left to toBody(), when the settings are
        // saved.
        QTest::newRow("texts stay as they are, null is missing")
            << QByteArray(R"({"topN":"abc","orderAmount":null,"liqFade":{"enabled":false,)"
                          R"("minLiqRatio":" 0.002 "}})")
            << true << QStringList{"abc", "10", "2.0",     "10", "20", "10",
                                   "10",  "5",  " 0.002 ", "4",  "30", "100000000"}
            << false << false;
        // The ninth slot at 0.001 and the 7 show that the liqFade texts were filled in although
        // the switch was refused, even though "enabled" comes first in the JSON. The switch keeps
        // its starting value, off.
        QTest::newRow("enabled as the text \"true\" is malformed, texts read before it stay")
            << QByteArray(R"({"topN":5,"liqFade":{"enabled":"true","orderAmount":7}})") << true
            << QStringList{"5",  "10", "2.0",   "7", "20", "10",
                           "10", "5",  "0.001", "4", "30", "100000000"}
            << false << true;
        // Unlike a missing liqFade, one of the wrong type gets no defaults: the ninth slot keeps
        // the 0.0001 of the starting settings, while topN has already become 5.
        QTest::newRow("liqFade not an object: only the first three were read")
            << QByteArray(R"({"topN":5,"liqFade":[]})") << true
            << QStringList{"5",  "10", "2.0",    "10", "20", "10",
                           "10", "5",  "0.0001", "4",  "30", "100000000"}
            << false << true;
        QTest::newRow("data not an object: nothing read")
            << QByteArray(R"([1,2])") << true << kInitialTexts << false << true;
    }

    void readSettings()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, withText);
        QFETCH(QStringList, texts);
        QFETCH(bool, enabled);
        QFETCH(bool, malformed);
        // The starting settings supply whatever a broken reply leaves unread. The optional view
        // only points into data, which has to outlive the call.
        const WhaleOISettingsRead read =
            readWhaleOISettings(parseValue(data), WhaleOISettings::initial(),
                                withText ? std::optional<QByteArrayView>(data) : std::nullopt);
        QCOMPARE(textsOf(read.settings), texts);
        QCOMPARE(read.settings.liqFadeEnabled, enabled);
        QCOMPARE(read.malformed, malformed);
    }

    // Bodies are compared as exact bytes, so member order, spacing and the difference between 10
    // and 10.0 all count.
    void settingsBody_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("body");
        // Only topN, minConsecNetShort and maxArmedBars go out as integers. The other numbers are
        // reals and gain a fraction even when the text has none: "10" is sent as 10.0 and
        // "100000000" as 100000000.0.
        QTest::newRow("initial texts, switch off: all ten liqFade members, reals with fractions")
            << kInitialTexts << false
            << QByteArray(R"({"topN":30,"orderAmount":10.0,"stopLoss":2.0,"liqFade":)"
                          R"({"enabled":false,"orderAmount":10.0,"stopLossPct":20.0,)"
                          R"("trailingCallback":10.0,"minLiqRatio":0.0001,)"
                          R"("spikeMultiplier":10.0,"fadeMultiplier":5.0,)"
                          R"("minConsecNetShort":4,"maxArmedBars":30,)"
                          R"("min24hVolume":100000000.0}})");
        // Each slot falls back on its own, so one bad text does not spoil its neighbours: "abc"
        // gives 30 while " 12.5 " beside it gives 12.5. For minLiqRatio the "?" gives 0.001, the
        // loading default, not the 0.0001 of the initial texts.
        QTest::newRow("unreadable texts take the saving defaults, blanks are ignored")
            << QStringList{"abc", " 12.5 ", "",  "x",   "-3",   "1e1",
                           " 7 ", "5.",     "?", "4.5", " 60 ", "big"}
            << true
            << QByteArray(R"({"topN":30,"orderAmount":12.5,"stopLoss":2.0,"liqFade":)"
                          R"({"enabled":true,"orderAmount":10.0,"stopLossPct":-3.0,)"
                          R"("trailingCallback":10.0,"minLiqRatio":0.001,)"
                          R"("spikeMultiplier":7.0,"fadeMultiplier":5.0,)"
                          R"("minConsecNetShort":4,"maxArmedBars":60,)"
                          R"("min24hVolume":100000000.0}})");
        // Zero and negative numbers are readable, so they are sent as typed and do not trigger a
        // default: "-1" becomes -1.0 and "-2" stays -2.
        QTest::newRow("\" 25 \" sends 25, no bounds checked")
            << QStringList{" 25 ", "0", "-1",    "10", "20", "10",
                           "10",   "5", "0.001", "0",  "-2", "250000000"}
            << false
            << QByteArray(R"({"topN":25,"orderAmount":0.0,"stopLoss":-1.0,"liqFade":)"
                          R"({"enabled":false,"orderAmount":10.0,"stopLossPct":20.0,)"
                          R"("trailingCallback":10.0,"minLiqRatio":0.001,)"
                          R"("spikeMultiplier":10.0,"fadeMultiplier":5.0,)"
                          R"("minConsecNetShort":0,"maxArmedBars":-2,)"
                          R"("min24hVolume":250000000.0}})");
    }

    void settingsBody()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, body);
        WhaleOISettings settings;
        // at() checks the index, so a row with too many texts throws instead of writing past the
        // last slot.
        for (qsizetype i = 0; i < texts.size(); ++i)
            settings.texts.at(static_cast<std::size_t>(i)) = texts.at(i);
        settings.liqFadeEnabled = enabled;
        QCOMPARE(settings.toBody().toJson(), body);
    }

    // Both conditions must hold: a numeric code of 200 and data that is present and not null.
    // Empty data, [] or {}, still passes; whether its shape is right is decided later by the
    // reader that takes it.
    void dataReplyRule_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("code 200 with data") << QByteArray(R"({"code":200,"data":[]})") << true;
        QTest::newRow("code 200.0 is the number 200")
            << QByteArray(R"({"code":200.0,"data":{}})") << true;
        QTest::newRow("code \"200\" as text") << QByteArray(R"({"code":"200","data":[]})") << false;
        QTest::newRow("code 0, which passes elsewhere")
            << QByteArray(R"({"code":0,"data":[]})") << false;
        QTest::newRow("no code") << QByteArray(R"({"data":[]})") << false;
        QTest::newRow("no data") << QByteArray(R"({"code":200})") << false;
        QTest::newRow("null data") << QByteArray(R"({"code":200,"data":null})") << false;
    }

    void dataReplyRule()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loaded);
        QCOMPARE(isWhaleOIDataReply(parseValue(reply).toObject()), loaded);
    }

    void statsTexts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("texts"); // profit, trades, win rate, gross, fee
        QTest::addColumn<bool>("loss");
        // Zero profit carries no sign, while the gross profit and the fee show theirs even at
        // zero.
        QTest::newRow("empty: zeros")
            << QByteArray("{}") << QStringList{"0.00", "0", "0.0%", "+0.00", "-0.00"} << false;
        // The win rate arrives already in percent, so 49.96 is only rounded to one decimal and not
        // multiplied by 100.
        QTest::newRow("profit and rounding")
            << QByteArray(R"({"profit":12.345,"totalTrades":7,"winRate":49.96,)"
                          R"("grossProfit":13.1,"fee":0.755})")
            << QStringList{"+12.35", "7", "50.0%", "+13.10", "-0.76"} << false;
        QTest::newRow("a loss") << QByteArray(R"({"profit":-4,"totalTrades":3})")
                                << QStringList{"-4.00", "3", "0.0%", "+0.00", "-0.00"} << true;
    }

    void statsTexts()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, texts);
        QFETCH(bool, loss);
        const WhaleOIStats s = whaleOIStatsOf(parseValue(data));
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QStringList{s.profitText(), s.totalTrades, s.winRateText(), s.grossProfitText(),
                              s.feeText()}),
                 texts);
        QCOMPARE(s.profitIsLoss(), loss);
    }

    // The history column picks the reader: true for the list of trades, false for the statistics
    // object.
    void wrongShapesFail_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("history");
        QTest::newRow("statistics as a list") << QByteArray("[]") << false;
        // Amounts must be JSON numbers; a numeric text is refused, not converted. Prices are
        // looser, as the trade rows below show with a closePrice sent as "65100".
        QTest::newRow("profit as text") << QByteArray(R"({"profit":"1.5"})") << false;
        QTest::newRow("history as an object") << QByteArray("{}") << true;
        QTest::newRow("a trade that is not an object") << QByteArray("[1]") << true;
        QTest::newRow("pnlUsdt as text") << QByteArray(R"([{"pnlUsdt":"1"}])") << true;
        QTest::newRow("symbol as a number") << QByteArray(R"([{"symbol":1}])") << true;
    }

    void wrongShapesFail()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, history);
        const QJsonValue value = parseValue(data);
        if (history)
            QVERIFY_THROWS_EXCEPTION(WhaleOIFormatError, (void)whaleOITradesOf(value));
        else
            QVERIFY_THROWS_EXCEPTION(WhaleOIFormatError, (void)whaleOIStatsOf(value));
    }

    void tradeTexts_data()
    {
        QTest::addColumn<QByteArray>("trade");
        QTest::addColumn<QStringList>("texts");
        // side, result word, result, entry price, close price, hold, OI, CVD, funding
        QTest::newRow("all absent")
            << QByteArray("{}")
            << QStringList{"做空", "未知", "0.00", "-", "-", "-", "-", "-", "-"};
        // 1.255 shows as +1.25 because the nearest double lies just below the halfway point.
        // Funding is a fraction, so 0.0001 is multiplied by 100 and shown with four decimals. OI
        // is shortened to millions, 12345678 becoming 12.3M, while CVD is written out with one
        // decimal.
        QTest::newRow("a long take-profit")
            << QByteArray(R"({"symbol":"BTCUSDT","side":"BUY","result":"tp","pnlUsdt":1.255,)"
                          R"("entryPrice":65000.5,"closePrice":"65100","holdTime":"1h 5m",)"
                          R"("entryOI":12345678,"entryCVD":-1234.56,"entryFunding":0.0001})")
            << QStringList{"做多",  "止盈",  "+1.25",   "65000.5", "65100",
                           "1h 5m", "12.3M", "-1234.6", "0.0100%"};
        // Words are matched exactly, case included, and anything but a known one falls to the
        // default. An OI or CVD of zero shows a dash, just like an absent one, and a numeric
        // holdTime is taken as text.
        QTest::newRow("\"LONG\" is a short, \"TP\" unknown, a stop-loss")
            << QByteArray(R"({"side":"LONG","result":"TP","pnlUsdt":-0.4,"entryOI":0,)"
                          R"("entryCVD":0,"entryFunding":-0.00025,"holdTime":95})")
            << QStringList{"做空", "未知", "-0.40", "-", "-", "95", "-", "-", "-0.0250%"};
        // The result word comes from "result" alone, so a stop-loss without pnlUsdt still shows
        // 0.00. A negative OI shows a dash, as zero does.
        QTest::newRow("sl") << QByteArray(R"({"result":"sl","entryOI":-5})")
                            << QStringList{"做空", "止损", "0.00", "-", "-", "-", "-", "-", "-"};
    }

    void tradeTexts()
    {
        QFETCH(QByteArray, trade);
        QFETCH(QStringList, texts);
        const QList<WhaleOITrade> trades = whaleOITradesOf(parseValue("[" + trade + "]"));
        // A failed comparison leaves the function, so first() below is not reached with an empty
        // list.
        QCOMPARE(trades.size(), 1);
        const WhaleOITrade &t = trades.first();
        QCOMPARE((QStringList{t.sideText(), t.resultWord(), t.pnlText(), t.entryPrice, t.closePrice,
                              t.holdTime, t.oiText(), t.cvdText(), t.fundingText()}),
                 texts);
    }

    void textFormsKeepTheirFraction_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QStringList>("texts"); // entry price, close price, hold, trade count
        QTest::newRow("with the text as sent")
            << true << QStringList{"100.0", "65000", "95.0", "12.0"};
        QTest::newRow("decoded only") << false << QStringList{"100", "65000", "95", "12"};
    }

    void textFormsKeepTheirFraction()
    {
        QFETCH(bool, withText);
        QFETCH(QStringList, texts);
        // The repeated closePrice checks that the raw text is searched the way the decoder works,
        // where the last duplicate wins: 65000, not 1. The odd blanks and the second trade check
        // that each trade is matched with its own part of the text.
        const QByteArray history =
            R"([ {"closePrice":1,"closePrice":65000,"entryPrice":1e2,"holdTime":95.0} ,)"
            R"({"entryPrice":"x"}])";
        const QByteArray stats = R"({"totalTrades":12.0})";
        // The view borrows the caller's bytes, so pass a named array that lives through the reader
        // call, not a temporary.
        const auto text = [withText](const QByteArray &json) {
            return withText ? std::optional<QByteArrayView>(json) : std::nullopt;
        };
        const QList<WhaleOITrade> trades = whaleOITradesOf(parseValue(history), text(history));
        QCOMPARE(trades.size(), 2);
        const WhaleOIStats s = whaleOIStatsOf(parseValue(stats), text(stats));
        QCOMPARE((QStringList{trades.at(0).entryPrice, trades.at(0).closePrice,
                              trades.at(0).holdTime, s.totalTrades}),
                 texts);
        QCOMPARE(trades.at(1).entryPrice, QStringLiteral("x"));
    }

    void timeText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC shown at UTC+8")
            << QByteArray(R"("2024-03-07T01:05:00Z")") << QStringLiteral("03/07 09:05");
        // 23:59:59 at one hour behind UTC is 00:59:59 UTC on the next day, hence 08:59 on 1
        // January. Seconds are cut off, not rounded up.
        QTest::newRow("with milliseconds and an offset")
            << QByteArray(R"("2024-12-31T23:59:59.123-01:00")") << QStringLiteral("01/01 08:59");
        QTest::newRow("without a zone: local")
            << QByteArray(R"("2024-03-07T01:05:00")") << QStringLiteral("03/07 01:05");
        QTest::newRow("a blank between date and time")
            << QByteArray(R"("2024-03-07 01:05:00Z")") << QStringLiteral("03/07 09:05");
        // Only a text that cannot be read falls back to the current time, here 12:00 UTC shown as
        // 20:00. A value that is not a text gives a dash, as the next two rows show.
        QTest::newRow("unreadable: the current time")
            << QByteArray(R"("yesterday")") << QStringLiteral("06/15 20:00");
        QTest::newRow("a number: dash") << QByteArray("1709773500000") << QStringLiteral("-");
        QTest::newRow("null: dash") << QByteArray("null") << QStringLiteral("-");
    }

    void timeText()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        // The current time is passed in and fixed, so the fallback row gives the same text on
        // every run.
        const QDateTime now =
            QDateTime::fromString(QStringLiteral("2025-06-15T12:00:00Z"), Qt::ISODate);
        QCOMPARE(whaleOITimeText(parseValue(value), now), text);
    }
};

int main(int argc, char **argv)
{
    // The local zone of the times above, set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library take up the new TZ value. Asia/Shanghai has no daylight saving on the
    // dates used here, so the same eight hours fit the winter and the summer rows.
    tzset();
    QCoreApplication app(argc, argv);
    WhaleOIRecordsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "whaleoi_records_test.moc"
