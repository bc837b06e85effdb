// Feeds arbitrary bytes through JSON parsing, every strategy record decoder, the Whale OI
// monitor's, settings, statistics, history and detail readers and the number formatting, and
// checks the properties that must hold whatever arrives.
#include "core/models/strategy.h"
#include "core/models/whaleoi_detail.h"
#include "core/models/whaleoi_history.h"
#include "core/models/whaleoi_monitor.h"
#include "core/models/whaleoi_settings.h"
#include "core/utils/fmt.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A failed property is a finding: report it and abort so libFuzzer keeps the input.
void require(bool holds, const char *what)
{
    // A plain test instead of assert(), so the properties are checked in builds with NDEBUG too.
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

void checkBody(const JsonBody &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toJson(), &error);
    require(error.error == QJsonParseError::NoError && doc.isObject(),
            "a request body is a JSON object");
}

// Everything a card, a detail screen or an order row shows.
void showFigures(double value, std::optional<int> precision)
{
    (void)fmtPrice(value, precision);
    (void)fmt(value, 0);
    (void)fmt(value, 2);
    (void)fmt(value, 4);
}

void showOrders(const QList<OrderInfo> &orders)
{
    qint64 previous = 0;
    // The first order has no predecessor. Without this flag its time would be compared with the
    // initial 0, and any time after the epoch would fail.
    bool first = true;
    for (const OrderInfo &o : orders) {
        // An unreadable time counts as 0 and so belongs after the dated orders: 300, 300, 0
        // passes, since equal times are allowed, while 0, 300 aborts.
        const qint64 ms = parseInteger(o.uTime).value_or(0);
        require(first || ms <= previous, "order lists are newest first");
        previous = ms;
        first = false;
        (void)fmtDate(o.time());
        showFigures(o.price(), std::nullopt);
        (void)fmt(o.amount(), 4);
    }
}

// The Whale OI monitor's records, read from the object as an item and as a whole reply.
void decodeWhaleOI(const QJsonObject &object)
{
    const WhaleOITicker t = WhaleOITicker::fromJson(object);
    // Written as an implication: a ticker that opens no detail passes whatever its other members
    // hold.
    require(!t.opensDetail() || (t.active && !t.key.isEmpty()),
            "only a tracked ticker with a key opens a detail");
    (void)fmt(t.changePct, 2);
    (void)fmt(t.quoteVol / 1'000'000, 1);

    const WhaleOIListItem s = WhaleOIListItem::fromJson(object);
    require(s.sortSymbol() == s.sortSymbol().toUpper(), "the sort symbol is upper-cased");
    (void)fmt(s.winRate, 1);
    (void)fmt(s.totalPnl, 2);

    const WhaleOIListReply list = whaleOIListOf(object, QStringLiteral("f"));
    const QList<WhaleOIListItem> shown = whaleOIShownStrategies(list.records);
    require(shown.size() <= list.records.size(), "the positions tab shows a part of the list");
    // Neighbours are compared with the later one first, so two positions that rank equal pass and
    // only a real inversion fails.
    for (qsizetype i = 1; i < shown.size(); ++i)
        require(!whaleOIPositionBefore(shown.at(i), shown.at(i - 1)),
                "the positions tab is in order");
    (void)whaleOITotals(list.records);
    (void)whaleOITickersOf(object, QStringLiteral("f"));
    // Built from the decoded ticker as it stands, even one that opens no detail, so odd keys and
    // prices reach the body too.
    checkBody(whaleOIForceAddBody(t.key, t.lastPrice, t.symbol));
}

void decodeObject(const QJsonObject &object)
{
    // Outside the try block below: an exception thrown while decoding this record leaves the fuzz
    // target and ends the run as a finding, whereas the DCA decoder may refuse its input with
    // StrategyFormatError.
    const Strategy s = Strategy::fromJson(object);
    (void)s.displayId();
    showFigures(s.currentAsk, s.pricePrecision);
    showFigures(s.currentBid, s.pricePrecision);
    showFigures(s.config.basePrice, s.pricePrecision);
    showFigures(s.tradeStats.totalTradeMoney, std::nullopt);
    showFigures(s.profitReport.todayBuyMoney + s.profitReport.todaySellMoney, std::nullopt);
    showFigures(s.profitReport.profit, std::nullopt);
    showOrders(s.doneBuyOrders);
    showOrders(s.doneSellOrders);
    checkBody(s.config.toJson());

    try {
        const DCAStrategy d = DCAStrategy::fromJson(object);
        (void)d.displayId();
        showFigures(d.cycleState.buyBasePrice, d.pricePrecision);
        checkBody(d.config.toJson());
    } catch (const StrategyFormatError &) {
        // A nested member of the wrong kind: the list screens report it.
    }

    // The same object is read once more as a single order. A list of one passes the order check by
    // itself, so this exercises the decoder and the formatting.
    showOrders({OrderInfo::fromJson(object)});
    decodeWhaleOI(object);
}

// The Whale OI settings as the settings screen reads and sends them: whatever the reply held,
// the body carries the three settings and the ten LiqFade members in their order.
void decodeWhaleOISettings(const QJsonValue &data, QByteArrayView text)
{
    // The same data is read with and without its source text, and the two results are compared.
    // The text may change how a number is spelled, but neither its value nor the verdict on the
    // reply.
    const WhaleOISettingsRead read = readWhaleOISettings(data, WhaleOISettings::initial(), text);
    const WhaleOISettingsRead plain = readWhaleOISettings(data, WhaleOISettings::initial());
    require(read.malformed == plain.malformed, "the reply's text changes no verdict");
    for (std::size_t i = 0; i < kWhaleOISettingCount; ++i) {
        // With the text a whole real keeps its fraction; the value it reads as is the same.
        const auto a = parseReal(read.settings.texts.at(i));
        const auto b = parseReal(plain.settings.texts.at(i));
        // Both texts must parse or both must fail. The values are compared only when the first
        // parsed, and the equality of has_value() then guarantees the second as well.
        require(a.has_value() == b.has_value() && (!a || *a == *b),
                "the reply's text changes no value");
    }
    const JsonBody body = read.settings.toBody();
    checkBody(body);
    static const QStringList top{"topN", "orderAmount", "stopLoss", "liqFade"};
    // The keys are compared as a list, so a missing, extra or moved member fails alike.
    require(body.keys() == top, "the settings body has its members in order");
    const QJsonObject liqFade = body.toObject().value(QLatin1StringView("liqFade")).toObject();
    require(liqFade.size() == 10, "the settings body carries all of LiqFade");
}

void decodeWhaleOIHistory(const QJsonValue &data)
{
    // Trades and statistics have a try block each, so data refused as a history is still tried as
    // statistics. Only WhaleOIFormatError is an accepted refusal; another exception would escape
    // and count as a finding.
    try {
        for (const WhaleOITrade &t : whaleOITradesOf(data)) {
            (void)t.sideText();
            require(!t.resultWord().isEmpty(), "every trade has a result word");
            (void)t.pnlText();
            (void)t.oiText();
            (void)t.cvdText();
            (void)t.fundingText();
            // Eleven is the length of the full form: "03/07 09:05" has five characters for the
            // date, a space and five for the time.
            const QString entry = whaleOITimeText(t.entryTime);
            require(entry == QLatin1String("-") || entry.size() == 11,
                    "a trade time is a dash or MM/dd HH:mm");
            (void)whaleOITimeText(t.closeTime);
        }
    } catch (const WhaleOIFormatError &) {
        // A history of the wrong shape: the screen logs it.
    }
    try {
        const WhaleOIStats s = whaleOIStatsOf(data);
        (void)s.profitText();
        (void)s.winRateText();
        (void)s.grossProfitText();
        (void)s.feeText();
    } catch (const WhaleOIFormatError &) {
        // Statistics of the wrong shape: the screen logs them.
    }
}

// A strategy's detail as the detail screen reads it, with every value its cards show.
void decodeWhaleOIDetail(const QJsonObject &data)
{
    const WhaleOIDetail detail = WhaleOIDetail::fromJson(data);
    const std::optional<WhaleOISummary> summary = WhaleOISummary::of(detail);
    // Comparing the two truth values checks both directions: a summary without a source fails, and
    // so does a source without a summary.
    require(summary.has_value() == (detail.current || !detail.bars5m.isEmpty()),
            "a summary exactly when there is a current snapshot or a five-minute bar");
    if (summary) {
        for (const double value : {summary->price, summary->oi, summary->funding}) {
            const int decimals = whaleoi::priceDecimals(value);
            require(decimals == 0 || decimals == 2 || decimals == 4 || decimals == 6,
                    "a price has 0, 2, 4 or 6 decimals");
            (void)whaleoi::fmtPriceBySize(value);
            (void)whaleoi::fmtLargeNum(value);
        }
        for (const double change : {summary->priceChangePct, summary->oiChange24h,
                                    summary->oiChange1h, summary->oiChange5m, summary->cvdChange24h,
                                    summary->cvdChange1h, summary->cvdChange5m})
            (void)fixedDecimal(change, 2);
        if (!detail.current)
            require(summary->cvdChange24h == 0 && summary->cvdChange1h == 0 &&
                        summary->cvdChange5m == 0,
                    "without a current snapshot every volume-delta change is 0");
    }
    require(!detail.liqFade.phase.isEmpty() && !detail.liqFade.barsWaited.isEmpty(),
            "the LiqFade state always has a phase and a count");
    (void)whaleoi::fmtLargeNum(detail.liqFade.peakLiq);
    const double price = detail.markPrice();
    for (const WhaleOIPosition &p : detail.positions) {
        require(!p.canClose() || p.isListed(), "only a listed position can be closed");
        const double pnl = p.unrealisedPnl(price);
        // A NaN price is not above 0 either, so it too must give a result of exactly 0.
        require(price > 0 || pnl == 0, "no floating result without a price");
        (void)shortestDecimal(p.qty);
    }
    if (detail.stats)
        (void)detail.stats->winRateText();
}

// The number parsers against the grammar they implement, written as regular expressions.
void checkParsers(const QString &text)
{
    // Accepts "1.", ".5" and "+2e3", but not "." or "1e". Without the Unicode option \d matches
    // only ASCII digits, so digits of other scripts are outside the grammar. The expressions are
    // static so that they aren't rebuilt for every input.
    static const QRegularExpression realGrammar(
        QStringLiteral(R"(^[ \t\n\x0B\f\r]*[+-]?(\d+\.?\d*|\.\d+))"
                       R"(([eE][+-]?\d+)?[ \t\n\x0B\f\r]*\z)"));
    static const QRegularExpression integerGrammar(
        QStringLiteral(R"(^[ \t\n\x0B\f\r]*[+-]?(\d+)[ \t\n\x0B\f\r]*\z)"));

    const auto real = parseReal(text);
    const bool grammatical = realGrammar.match(text).hasMatch();
    require(!real || grammatical, "parseReal accepts only the real-number grammar");
    if (grammatical) {
        bool ok = false;
        const double reference = text.trimmed().toDouble(&ok);
        // Finiteness decides here and ok is not consulted: "1e999" fits the grammar but overflows
        // to infinity, so parseReal must return nothing for it.
        require(real.has_value() == std::isfinite(reference),
                "parseReal reads every finite number the grammar spells, and nothing else");
        if (real)
            require(*real == reference, "parseReal reads the number the text spells");
    }

    const auto whole = parseInteger(text);
    const auto match = integerGrammar.match(text);
    require(!whole || match.hasMatch(), "parseInteger accepts only the integer grammar");
    // Any 18 digits fit in 64 bits, whose signed maximum is 9223372036854775807, a number of 19
    // digits. Longer runs may or may not fit, so nothing is required of them. The capture leaves
    // out sign and blanks but counts leading zeros.
    if (match.hasMatch() && match.capturedView(1).size() <= 18)
        require(whole.has_value(), "parseInteger reads every integer that fits");
}

// Properties of the number texts for a value and a number of decimals taken from the bytes.
void checkNumbers(const uint8_t *data, size_t size)
{
    // Nine bytes are needed: eight for the double and one for the decimals. The precision read
    // further down overlaps the double's bytes and needs no more.
    if (size < sizeof(double) + 1)
        return;
    double value = 0;
    // Copied bytewise because the input has no guaranteed alignment for a double. Every bit
    // pattern can arise, NaN and the infinities included.
    std::memcpy(&value, data, sizeof value);
    // The remainder keeps the count in 0..10; a byte of 25 gives 3 decimals.
    const int decimals = data[sizeof value] % 11;

    const QString shortest = shortestDecimal(value);
    if (std::isfinite(value)) {
        const auto back = parseReal(shortest);
        require(back && (*back == value), "the shortest text reads back as the same number");

        const auto fixed = parseReal(fixedDecimal(value, decimals));
        require(fixed.has_value(), "fixed text parses");
        // From 1e15 on, neighbouring doubles lie 0.125 or more apart, too coarse for a check of
        // decimals. Below that, 1.234 with 2 decimals may be off by 0.005, and "1.23" is off by
        // 0.004. The small extra terms absorb the rounding of the comparison itself.
        if (std::fabs(value) < 1e15) {
            const double unit = std::pow(10.0, -decimals);
            require(std::fabs(*fixed - value) <= unit / 2 + std::fabs(value) * 1e-15 + 1e-300,
                    "fixed text is the nearest number with that many decimals");
        }
    }
    (void)fmt(value, decimals);
    // Outside the finite branch, so the range must hold for NaN and the infinities as well.
    const int inferred = inferPricePrecision(value);
    require(inferred >= 2 && inferred <= 10, "inferred precision lies in 2..10");
    int precision = 0;
    std::memcpy(&precision, data + 1, sizeof precision);
    const auto normal = normalizePrecision(precision);
    // No value at all is an accepted answer; only a returned precision has to lie in the range.
    require(!normal || (*normal >= 0 && *normal <= 10), "normalized precision lies in 0..10");
    (void)fmtPrice(value, precision);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the input without copying it, so these bytes are valid only during this call and must
    // not be kept beyond it.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // These two run on every input, JSON or not. Invalid UTF-8 reaches the parsers as replacement
    // characters.
    checkParsers(QString::fromUtf8(bytes));
    checkNumbers(data, size);

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        decodeObject(doc.object());
        decodeWhaleOISettings(doc.object(), bytes);
        const QJsonObject reply = doc.object();
        if (isWhaleOIDataReply(reply))
            decodeWhaleOIHistory(reply.value(QLatin1StringView("data")));
        // The whole object goes to the history readers as well, whether or not it passed the test
        // above.
        decodeWhaleOIHistory(reply);
        decodeWhaleOIDetail(reply);
        if (reply.value(QLatin1StringView("data")).isObject())
            decodeWhaleOIDetail(reply.value(QLatin1StringView("data")).toObject());
    } else if (doc.isArray()) {
        decodeWhaleOIHistory(doc.array());
        // The history reads its items in the text they came in; a byte-order mark is the
        // decoder's own business.
        if (!bytes.startsWith("\xEF\xBB\xBF")) {
            const auto items = rawItemTexts(bytes);
            // Has to come before the loop: require() aborts when there are no items, so items is
            // dereferenced below only when it holds a list as long as the parsed array.
            require(items && items->size() == doc.array().size(),
                    "every item of a list is found in its text");
            for (qsizetype i = 0; i < items->size(); ++i) {
                // QJsonDocument takes only an object or an array at the top level, so an item such
                // as 5 is parsed as [5]. The size test also catches a text cut too long: "1,2"
                // would give two items.
                const QJsonDocument item = QJsonDocument::fromJson("[" + items->at(i) + "]");
                require(item.isArray() && item.array().size() == 1 &&
                            item.array().first() == doc.array().at(i),
                        "an item's text reads back as the item");
            }
        }
        // A list reply: every item, whatever its kind.
        for (const QJsonValue &item : doc.array()) {
            (void)jsonText(item);
            // Objects inside a list go through the record decoders only; the settings and detail
            // readers run for a top-level object alone.
            if (const auto object = asMap(item))
                decodeObject(*object);
        }
    }
    return 0;
}
