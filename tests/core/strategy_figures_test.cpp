// The texts and tones the grid and DCA cards and details (and the orders on them) show of one
// record: each row reads a record from JSON (members left out are the missing values) and pins
// one figure by the name of the place that shows it.
#include "core/presentation/dca_figures.h"
#include "core/presentation/grid_figures.h"

#include <QHash>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

using Precision = std::optional<int>;
// Test table columns are stored by metatype, so the types given to addColumn and QFETCH need one.
Q_DECLARE_METATYPE(FigureTone)
Q_DECLARE_METATYPE(Precision)

namespace {

const char *toneName(FigureTone tone)
{
    // There is no default label, so a compiler can point out a tone added to the enum but not
    // here. The return after the switch covers a value outside the enum.
    switch (tone) {
    case FigureTone::plain:
        return "plain";
    case FigureTone::dim:
        return "dim";
    case FigureTone::accent:
        return "accent";
    case FigureTone::profit:
        return "profit";
    case FigureTone::loss:
        return "loss";
    }
    return "?";
}

// Aborts the run on bad JSON, because a typo in a row would otherwise read as an empty record, and
// every row about missing members would accept that. {} is valid and gives the record with nothing
// in it.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

// Some figures are kept as bare text. Wrapping them lets one comparison serve all rows. In the
// data functions, using enum brings in an enumerator of the same name, which hides this function
// there.
Figure plain(const QString &text)
{
    return {text, FigureTone::plain};
}

// The figures of one card or detail by the name of the cell or row that shows them.
template <typename Figures> using Picks = QHash<QString, std::function<Figure(const Figures &)>>;

// The profit report's cards, the order counts and the head price, as both details show them.
template <typename Figures> void addDetailPicks(Picks<Figures> &picks)
{
    // The outer lambda may hold the table by reference, as it is used only during this call. The
    // stored lambda must copy the member pointer, since it lives on in the table after the call
    // has returned.
    const auto profit = [&picks](const QString &name, Figure ProfitFigures::*member) {
        picks.insert(name, [member](const Figures &f) { return f.profit.*member; });
    };
    profit(u"buyAmount"_s, &ProfitFigures::buyAmount);
    profit(u"buyAvgPrice"_s, &ProfitFigures::buyAvgPrice);
    profit(u"buyMoney"_s, &ProfitFigures::buyMoney);
    profit(u"sellAmount"_s, &ProfitFigures::sellAmount);
    profit(u"sellAvgPrice"_s, &ProfitFigures::sellAvgPrice);
    profit(u"sellMoney"_s, &ProfitFigures::sellMoney);
    profit(u"positionLoss"_s, &ProfitFigures::positionLoss);
    profit(u"fee"_s, &ProfitFigures::fee);
    profit(u"profit"_s, &ProfitFigures::profit);
    // A second helper is needed because these pointers belong to a different nested struct,
    // reached through orders instead of profit.
    const auto orders = [&picks](const QString &name, Figure OrderCountFigures::*member) {
        picks.insert(name, [member](const Figures &f) { return f.orders.*member; });
    };
    orders(u"waitingToSell"_s, &OrderCountFigures::waitingToSell);
    orders(u"waitingToBuy"_s, &OrderCountFigures::waitingToBuy);
    orders(u"live"_s, &OrderCountFigures::live);
    picks.insert(u"pendingNote"_s, [](const Figures &f) { return plain(f.orders.pendingNote); });
    picks.insert(u"headPrice"_s, [](const Figures &f) { return plain(f.price); });
}

// Adds the figures that are direct members of the struct. An insert replaces an earlier entry of
// the same name, so names must differ from those already put in by addDetailPicks, or the first
// figure would quietly stop being tested.
template <typename Figures>
void addMembers(Picks<Figures> &picks,
                std::initializer_list<std::pair<QString, Figure Figures::*>> members)
{
    for (const auto &entry : members) {
        // Copied out of the entry so that the stored lambda does not refer into the initializer
        // list, which ends with the call.
        Figure Figures::*member = entry.second;
        picks.insert(entry.first, [member](const Figures &f) { return f.*member; });
    }
}

const Picks<DcaCardFigures> &dcaCardPicks()
{
    // Built once on the first call and shared by all rows after it; handing out a reference is
    // sound because the table is static.
    static const Picks<DcaCardFigures> picks = [] {
        using F = DcaCardFigures;
        Picks<F> p;
        addMembers<F>(p, {{u"price"_s, &F::price},
                          {u"period"_s, &F::period},
                          {u"buyBase"_s, &F::buyBase},
                          {u"sellBase"_s, &F::sellBase},
                          {u"bought"_s, &F::bought},
                          {u"sold"_s, &F::sold},
                          {u"netBuy"_s, &F::netBuy},
                          {u"todayNetBuy"_s, &F::todayNetBuy},
                          {u"profit"_s, &F::profit},
                          {u"positionLoss"_s, &F::positionLoss}});
        // The title is a string and not a Figure, so it cannot go through addMembers.
        p.insert(u"title"_s, [](const F &f) { return plain(f.title); });
        return p;
    }();
    return picks;
}

const Picks<DcaDetailFigures> &dcaDetailPicks()
{
    static const Picks<DcaDetailFigures> picks = [] {
        using F = DcaDetailFigures;
        Picks<F> p;
        // Puts in the part both details share, such as buyMoney, fee, live and headPrice; what
        // follows is the DCA detail's own.
        addDetailPicks(p);
        // The names starting with param belong to settings: paramMaxDip picks maxDip. The prefix
        // keeps them apart from the measured figures in the same table.
        addMembers<F>(p, {{u"netBuy"_s, &F::netBuy},
                          {u"todayNetBuy"_s, &F::todayNetBuy},
                          {u"todayBuy"_s, &F::todayBuy},
                          {u"todaySell"_s, &F::todaySell},
                          {u"period"_s, &F::period},
                          {u"buyBasePrice"_s, &F::buyBasePrice},
                          {u"sellBasePrice"_s, &F::sellBasePrice},
                          {u"periodLow"_s, &F::periodLow},
                          {u"periodHigh"_s, &F::periodHigh},
                          {u"accBuyAmount"_s, &F::accBuyAmount},
                          {u"cycledBuyAmount"_s, &F::cycledBuyAmount},
                          {u"accSellQty"_s, &F::accSellQty},
                          {u"cycledSellQty"_s, &F::cycledSellQty},
                          {u"paramInstType"_s, &F::instType},
                          {u"paramMarket"_s, &F::market},
                          {u"paramMinAmount"_s, &F::minAmount},
                          {u"paramMaxAmount"_s, &F::maxAmount},
                          {u"paramMinOrderAmount"_s, &F::minOrderAmount},
                          {u"paramMaxBuyPrice"_s, &F::maxBuyPrice},
                          {u"paramMinSellPrice"_s, &F::minSellPrice},
                          {u"paramMinSellQty"_s, &F::minSellQty},
                          {u"paramMaxSellQty"_s, &F::maxSellQty},
                          {u"paramMaxDip"_s, &F::maxDip},
                          {u"paramMaxRise"_s, &F::maxRise},
                          {u"paramFeeRatio"_s, &F::feeRatio},
                          {u"paramProfitRatio"_s, &F::profitRatio}});
        // A flag has no text of its own, so it is turned into one of two words that a row can name
        // as its expected text.
        p.insert(u"running"_s,
                 [](const F &f) { return plain(f.running ? u"running"_s : u"paused"_s); });
        return p;
    }();
    return picks;
}

const Picks<GridCardFigures> &gridCardPicks()
{
    // Same build-once table as for the DCA card, over the grid card's members.
    static const Picks<GridCardFigures> picks = [] {
        using F = GridCardFigures;
        Picks<F> p;
        addMembers<F>(p, {{u"price"_s, &F::price},
                          {u"delta"_s, &F::delta},
                          {u"totalTrade"_s, &F::totalTrade},
                          {u"todayTrade"_s, &F::todayTrade},
                          {u"liveOrders"_s, &F::liveOrders},
                          {u"doneOrders"_s, &F::doneOrders},
                          {u"profit"_s, &F::profit},
                          {u"exposure"_s, &F::exposure}});
        p.insert(u"title"_s, [](const F &f) { return plain(f.title); });
        return p;
    }();
    return picks;
}

const Picks<GridDetailFigures> &gridDetailPicks()
{
    static const Picks<GridDetailFigures> picks = [] {
        using F = GridDetailFigures;
        Picks<F> p;
        // The same shared part as in the DCA detail, so a change to it reaches the rows of both.
        addDetailPicks(p);
        addMembers<F>(p, {{u"pendingBuyAmount"_s, &F::pendingBuyAmount},
                          {u"pendingSellAmount"_s, &F::pendingSellAmount},
                          {u"net"_s, &F::net},
                          {u"netMoney"_s, &F::netMoney},
                          {u"paramSymbol"_s, &F::symbol},
                          {u"paramBasePrice"_s, &F::basePrice},
                          {u"paramStepRatio"_s, &F::stepRatio},
                          {u"paramProfitRatio"_s, &F::profitRatio},
                          {u"paramStepAmount"_s, &F::stepAmount},
                          {u"paramOrderNum"_s, &F::orderNum},
                          {u"paramRange"_s, &F::range}});
        return p;
    }();
    return picks;
}

template <typename Figures>
Figure pick(const Picks<Figures> &picks, const QString &name, const Figures &figures)
{
    // Looked up with constFind so that a misspelt name in a row stops the run with that name. A
    // default lookup would return an empty function, and calling it would throw without saying
    // which row was wrong.
    const auto found = picks.constFind(name);
    if (found == picks.constEnd())
        qFatal("no figure named %s", qPrintable(name));
    return (*found)(figures);
}

// row streams its values in exactly this order, and QFETCH asks for them by these names, so the
// three have to change together.
void addColumns()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FigureTone>("tone");
}

// The tone defaults to plain, so a row that leaves it out still checks the tone and fails if the
// figure is coloured.
void row(const char *name, const QByteArray &record, const QString &figure, const QString &text,
         FigureTone tone = FigureTone::plain)
{
    QTest::newRow(name) << record << figure << text << tone;
}

} // namespace

// Shown with the tone, so a failing row says which of the two differs.
char *toString(const Figure &figure)
{
    // Returns a newly allocated string, as QTest expects from toString; QTest frees it after
    // printing. A result reads like "$0.00 (plain)".
    return QTest::toString(figure.text + u" ("_s + QLatin1StringView(toneName(figure.tone)) + u')');
}

// Each data row names one figure of one record. Its test reads the record, builds the whole set of
// figures, picks the named one and compares text and tone together.
class StrategyFiguresTest final : public QObject
{
    Q_OBJECT

private slots:
    void dcaCard_data();
    void dcaCard();
    void dcaDetail_data();
    void dcaDetail();
    void gridCard_data();
    void gridCard();
    void gridDetail_data();
    void gridDetail();
    void order_data();
    void order();
    void netBuyOfNoNumber();
};

void StrategyFiguresTest::dcaCard_data()
{
    using enum FigureTone;
    addColumns();
    row("title: the instrument", R"({"instId": "ETH-USDT-SWAP"})", u"title"_s, u"ETH-USDT-SWAP"_s);
    row("title: the config's symbol", R"({"config": {"symbol": "BTCUSDT"}})", u"title"_s,
        u"BTCUSDT"_s);
    row("price: the ask", R"({"currentAsk": 65432.1, "currentBid": 65000})", u"price"_s,
        u"$65,432.10"_s);
    // An ask of 0 means no ask, so the bid of 101.5 steps in.
    row("price: the bid when the ask is 0", R"({"currentAsk": 0, "currentBid": 101.5})", u"price"_s,
        u"$101.50"_s);
    // The given precision wins over the size of the number: 1.23456 at 4 decimals rounds to
    // 1.2346.
    row("price: at the market's precision", R"({"currentAsk": 1.23456, "pricePrecision": 4})",
        u"price"_s, u"$1.2346"_s);
    // Without a precision the decimals grow as the price shrinks: 101.5 shows two, 0.5 shows three
    // and 0.012345 shows four.
    row("price: decimals from its size", R"({"currentBid": 0.012345})", u"price"_s, u"$0.0123"_s);
    row("price: missing", R"({})", u"price"_s, u"--"_s);
    // Neither side is above 0, so there is no price, and the dash stands in for it.
    row("price: negative counts as none", R"({"currentAsk": -5, "currentBid": -1})", u"price"_s,
        u"--"_s);
    row("period: as stored", R"({"config": {"period": "7d"}})", u"period"_s, u"7d"_s);
    // A missing period falls back to one day instead of an empty cell.
    row("period: missing", R"({})", u"period"_s, u"1d"_s);
    row("buy base: a price", R"({"cycleState": {"buyBasePrice": 65000}, "pricePrecision": 1})",
        u"buyBase"_s, u"$65,000.0"_s);
    // A base price of 0 reads as a dash, unlike the money sums, where 0 is shown as $0.00.
    row("buy base: 0 is not known yet", R"({"cycleState": {"buyBasePrice": 0}})", u"buyBase"_s,
        u"--"_s);
    row("sell base: a price", R"({"cycleState": {"sellBasePrice": 0.5}})", u"sellBase"_s,
        u"$0.500"_s);
    row("sell base: missing", R"({})", u"sellBase"_s, u"--"_s);
    row("bought: grouped, two decimals", R"({"profitReport": {"buyMoney": 1234567.891}})",
        u"bought"_s, u"$1,234,567.89"_s);
    row("sold: missing", R"({})", u"sold"_s, u"$0.00"_s);
    // Bought less sold: 150 - 50 = 100. Being above 0 it takes the accent, not the profit green.
    row("net buy: more bought in the accent",
        R"({"profitReport": {"buyMoney": 150, "sellMoney": 50}})", u"netBuy"_s, u"$100.00"_s,
        accent);
    // 50 - 80 = -30. The minus stands after the dollar sign, and the green marks money coming
    // back, not a gain.
    row("net buy: more sold in profit green",
        R"({"profitReport": {"buyMoney": 50, "sellMoney": 80}})", u"netBuy"_s, u"$-30.00"_s,
        profit);
    row("net buy: even is plain", R"({"profitReport": {"buyMoney": 40, "sellMoney": 40}})",
        u"netBuy"_s, u"$0.00"_s, plain);
    row("net buy: missing is plain", R"({})", u"netBuy"_s, u"$0.00"_s, plain);
    row("today's net buy: more bought",
        R"({"profitReport": {"todayBuyMoney": 12.5, "todaySellMoney": 2.5}})", u"todayNetBuy"_s,
        u"$10.00"_s, accent);
    // 1 - 3.333 = -2.333, rounded to two decimals.
    row("today's net buy: more sold",
        R"({"profitReport": {"todayBuyMoney": 1, "todaySellMoney": 3.333}})", u"todayNetBuy"_s,
        u"$-2.33"_s, profit);
    // Today's sums cancel out, 7 - 7 = 0, while the total of 100 would show at once if it were
    // mixed in.
    row("today's net buy: the totals do not count",
        R"({"profitReport": {"buyMoney": 100, "todayBuyMoney": 7, "todaySellMoney": 7}})",
        u"todayNetBuy"_s, u"$0.00"_s, plain);
    // In the footer 0 counts as a gain and is green; the net buy of the same empty record is
    // plain.
    row("footer profit: missing is 0, green", R"({})", u"profit"_s, u"$0.00"_s, profit);
    row("footer profit: a loss in red", R"({"profitReport": {"profit": -3.456}})", u"profit"_s,
        u"$-3.46"_s, loss);
    row("footer position: a gain in green", R"({"profitReport": {"positionLoss": 12}})",
        u"positionLoss"_s, u"$12.00"_s, profit);
    // The tone is chosen from the value before rounding. -0.004 is below 0 and so red, though its
    // text rounds to 0 and keeps the minus.
    row("footer position: below 0 stays red when it rounds to 0",
        R"({"profitReport": {"positionLoss": -0.004}})", u"positionLoss"_s, u"$-0.00"_s, loss);
}

void StrategyFiguresTest::dcaCard()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, figure);
    QFETCH(QString, text);
    QFETCH(FigureTone, tone);
    // The whole path from reply to figure is run, so a row can fail in the reading of the record
    // as well as in the formatting.
    const DcaCardFigures figures = DcaCardFigures::of(DCAStrategy::fromJson(parse(record)));
    QCOMPARE(pick(dcaCardPicks(), figure, figures), (Figure{text, tone}));
}

void StrategyFiguresTest::dcaDetail_data()
{
    using enum FigureTone;
    addColumns();
    row("head: the ask", R"({"currentAsk": 2500.5, "currentBid": 2400})", u"headPrice"_s,
        u"$2,500.50"_s);
    row("head: the bid when the ask is 0", R"({"currentAsk": 0, "currentBid": 0.5})",
        u"headPrice"_s, u"$0.500"_s);
    // The head says that the price is loading, where the card shows a dash for the same missing
    // price.
    row("head: no price yet", R"({})", u"headPrice"_s, u"加载中..."_s);
    row("controls: status 1 runs", R"({"status": 1})", u"running"_s, u"running"_s);
    // Status 2 stands for every value other than 1 here; the picked flag has just the two
    // outcomes.
    row("controls: any other status is paused", R"({"status": 2})", u"running"_s, u"paused"_s);

    row("buy amount: four decimals", R"({"profitReport": {"buyAmount": 1234.5678}})",
        u"buyAmount"_s, u"1,234.5678"_s);
    // 0.5 would show three decimals by its size; the precision of 2 overrides that.
    row("buy average: at the precision",
        R"({"profitReport": {"buyAvgPrice": 0.5}, "pricePrecision": 2})", u"buyAvgPrice"_s,
        u"$0.50"_s);
    // An average of 0 is a real result before the first buy, so it is shown. Without a precision 0
    // takes two decimals.
    row("buy average: 0 is shown, not dashed", R"({})", u"buyAvgPrice"_s, u"$0.00"_s);
    // Rounding carries into a new digit before the grouping is applied: 999.999 becomes 1000.00
    // and then 1,000.00.
    row("buy money", R"({"profitReport": {"buyMoney": 999.999}})", u"buyMoney"_s, u"$1,000.00"_s);
    row("sell amount: missing", R"({})", u"sellAmount"_s, u"0.0000"_s);
    row("sell average: decimals from its size", R"({"profitReport": {"sellAvgPrice": 0.0456}})",
        u"sellAvgPrice"_s, u"$0.0456"_s);
    row("sell money: negative", R"({"profitReport": {"sellMoney": -1234.5}})", u"sellMoney"_s,
        u"$-1,234.50"_s);
    row("position: 0 is green", R"({})", u"positionLoss"_s, u"$0.00"_s, profit);
    row("position: negative is red", R"({"profitReport": {"positionLoss": -8.5}})",
        u"positionLoss"_s, u"$-8.50"_s, loss);
    // The fee arrives as a positive number and is shown as a cost, so the minus is put before the
    // dollar sign: -$1.50, against $-8.50 for a negative amount.
    row("fee: always red, with its minus in front", R"({"profitReport": {"fee": 1.5}})", u"fee"_s,
        u"-$1.50"_s, loss);
    row("fee: missing is still red", R"({})", u"fee"_s, u"-$0.00"_s, loss);
    // 42.125 is exact in binary and lies halfway between two cents, so the row pins that halves
    // round away from zero; rounding to even would give 42.12.
    row("net profit: green", R"({"profitReport": {"profit": 42.125}})", u"profit"_s, u"$42.13"_s,
        profit);
    row("net profit: red", R"({"profitReport": {"profit": -0.5}})", u"profit"_s, u"$-0.50"_s, loss);

    row("net buy: more bought in the accent",
        R"({"profitReport": {"buyMoney": 120, "sellMoney": 20}})", u"netBuy"_s, u"$100.00"_s,
        accent);
    row("net buy: more sold in profit green",
        R"({"profitReport": {"buyMoney": 20, "sellMoney": 120}})", u"netBuy"_s, u"$-100.00"_s,
        profit);
    row("net buy: missing is plain", R"({})", u"netBuy"_s, u"$0.00"_s, plain);
    row("today's net buy: more bought",
        R"({"profitReport": {"todayBuyMoney": 7, "todaySellMoney": 2}})", u"todayNetBuy"_s,
        u"$5.00"_s, accent);
    row("today's net buy: even", R"({"profitReport": {"todayBuyMoney": 7, "todaySellMoney": 7}})",
        u"todayNetBuy"_s, u"$0.00"_s, plain);
    // One side of the trade alone carries no judgement and stays plain; only the net of both is
    // coloured.
    row("today's buys: plain", R"({"profitReport": {"todayBuyMoney": 7}})", u"todayBuy"_s,
        u"$7.00"_s);
    row("today's sells: missing", R"({})", u"todaySell"_s, u"$0.00"_s);

    row("period: as stored", R"({"config": {"period": "4h"}})", u"period"_s, u"4h"_s);
    row("buy base: a price", R"({"cycleState": {"buyBasePrice": 65000}})", u"buyBasePrice"_s,
        u"$65,000.00"_s);
    row("sell base: 0 is not known yet", R"({"cycleState": {"sellBasePrice": 0}})",
        u"sellBasePrice"_s, u"--"_s);
    row("period low: missing", R"({})", u"periodLow"_s, u"--"_s);
    // Another exact half: 66000.25 at one decimal goes up to 66,000.3.
    row("period high: at the precision",
        R"({"cycleState": {"periodHigh": 66000.25}, "pricePrecision": 1})", u"periodHigh"_s,
        u"$66,000.3"_s);
    row("target buy: money", R"({"cycleState": {"accBuyAmount": 30}})", u"accBuyAmount"_s,
        u"$30.00"_s);
    row("bought this period: missing", R"({})", u"cycledBuyAmount"_s, u"$0.00"_s);
    // Quantities have four decimals and no dollar sign, while the target buy above is an amount of
    // money with two.
    row("target sell: four decimals", R"({"cycleState": {"accSellQty": 0.002}})", u"accSellQty"_s,
        u"0.0020"_s);
    row("sold this period: missing", R"({})", u"cycledSellQty"_s, u"0.0000"_s);

    // The orders are counted, not read, so empty objects are enough. A filled buy is what waits to
    // be sold, hence the crossed names.
    row("waiting to sell: the filled buys, green", R"({"doneBuyOrders": [{}, {}]})",
        u"waitingToSell"_s, u"2"_s, profit);
    // The colour belongs to the row and not to the count, so 0 is red as well.
    row("waiting to buy: none, still red", R"({})", u"waitingToBuy"_s, u"0"_s, loss);
    row("live: buys and sells", R"({"buyLiveN": 2, "sellLiveN": 3})", u"live"_s, u"5"_s, plain);
    // This record has an order id but no count, and the id alone makes 1.
    row("live: a named live order counts one", R"({"buyLiveOrdId": "o-7"})", u"live"_s, u"1"_s,
        plain);
    // Crossed over in the same way: two filled buys wait to sell, one filled sell waits to buy.
    row("pending note", R"({"doneBuyOrders": [{}, {}], "doneSellOrders": [{}]})", u"pendingNote"_s,
        u"待卖 2 / 待买 1"_s);

    row("instrument type: as stored", R"({"config": {"instType": "SPOT"}})", u"paramInstType"_s,
        u"SPOT"_s);
    row("instrument type: missing", R"({})", u"paramInstType"_s, u"SWAP"_s);
    // Both names are present, so the row shows which one wins; the symbol is used only in the next
    // row, where the instrument is missing.
    row("market: the instrument before the symbol",
        R"({"config": {"instId": "BTC-USDT-SWAP", "symbol": "BTCUSDT"}})", u"paramMarket"_s,
        u"BTC-USDT-SWAP"_s);
    row("market: the symbol", R"({"config": {"symbol": "BTCUSDT"}})", u"paramMarket"_s,
        u"BTCUSDT"_s);
    row("least a period", R"({"config": {"minAmount": 10}})", u"paramMinAmount"_s, u"$10.00"_s);
    row("most a period: grouped", R"({"config": {"maxAmount": 12500}})", u"paramMaxAmount"_s,
        u"$12,500.00"_s);
    row("least an order: missing", R"({})", u"paramMinOrderAmount"_s, u"$0.00"_s);
    // A precision of 0 drops the decimal point too, and must not be taken for a missing precision,
    // which would give $70,000.00.
    row("highest buy price: at the precision",
        R"({"config": {"maxBuyPrice": 70000}, "pricePrecision": 0})", u"paramMaxBuyPrice"_s,
        u"$70,000"_s);
    // Settings show 0 as it is, unlike the base prices of the cycle, where 0 turns into a dash.
    row("lowest sell price: 0 is shown, not dashed", R"({})", u"paramMinSellPrice"_s, u"$0.00"_s);
    row("least sold: four decimals", R"({"config": {"minSellQty": 0.01}})", u"paramMinSellQty"_s,
        u"0.0100"_s);
    row("most sold: missing", R"({})", u"paramMaxSellQty"_s, u"0.0000"_s);
    row("deepest dip", R"({"config": {"maxDip": 0.05}})", u"paramMaxDip"_s, u"5.00%"_s);
    row("deepest dip: missing", R"({})", u"paramMaxDip"_s, u"0.00%"_s);
    // 12.3456 x 100 = 1234.56, and percentages get no thousands comma, unlike the money amounts.
    row("highest rise: no grouping", R"({"config": {"maxRise": 12.3456}})", u"paramMaxRise"_s,
        u"1234.56%"_s);
    // Fee ratios are small, so they get four decimals where the other ratios have two: 0.0002 x
    // 100 = 0.0200.
    row("fee ratio: four decimals", R"({"config": {"feeRatio": 0.0002}})", u"paramFeeRatio"_s,
        u"0.0200%"_s);
    row("take-profit ratio", R"({"config": {"profitRatio": 0.125}})", u"paramProfitRatio"_s,
        u"12.50%"_s);
    row("take-profit ratio: negative", R"({"config": {"profitRatio": -0.01}})",
        u"paramProfitRatio"_s, u"-1.00%"_s);
}

void StrategyFiguresTest::dcaDetail()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, figure);
    QFETCH(QString, text);
    QFETCH(FigureTone, tone);
    // Over a listed strategy that holds nothing, so every figure comes from the reply.
    const DcaDetailFigures figures =
        DcaDetailFigures::of(DCADetailState::fromJson(parse(record), DCAStrategy{}));
    // The tone in the row counts here too: a right text in the wrong colour fails.
    QCOMPARE(pick(dcaDetailPicks(), figure, figures), (Figure{text, tone}));
}

void StrategyFiguresTest::gridCard_data()
{
    using enum FigureTone;
    addColumns();
    // 0.002 x 100 = 0.20, and the title drops the trailing zero. The parts are joined by two
    // spaces, which belong to the expected text.
    row("title: market, step and take-profit",
        R"({"symbol": "BTCUSDT", "config": {"stepRatio": 0.002, "profitRatio": 0.004}})",
        u"title"_s, u"BTCUSDT  步长0.2%  止盈0.4%"_s);
    // Trimming stops at the decimal point: 20.00 becomes 20 and not 2.
    row("title: zeros trimmed, whole percent",
        R"({"symbol": "ETHUSDT", "config": {"stepRatio": 0.0125, "profitRatio": 0.2}})", u"title"_s,
        u"ETHUSDT  步长1.25%  止盈20%"_s);
    row("title: missing ratios are 0%", R"({"symbol": "ETHUSDT"})", u"title"_s,
        u"ETHUSDT  步长0%  止盈0%"_s);
    // Rounding to two decimals comes first: 0.005 becomes 0.01, while 0.0049 becomes 0.00 and is
    // then trimmed to 0.
    row("title: two decimals before trimming",
        R"({"symbol": "X", "config": {"stepRatio": 0.00005, "profitRatio": 0.000049}})", u"title"_s,
        u"X  步长0.01%  止盈0%"_s);
    row("price: the ask", R"({"currentAsk": 65432.1})", u"price"_s, u"$65,432.10"_s);
    row("price: the bid when the ask is 0", R"({"currentAsk": 0, "currentBid": 101.5})", u"price"_s,
        u"$101.50"_s);
    row("price: missing", R"({})", u"price"_s, u"--"_s);
    // (101.25 - 100) / 100 = 1.25%. The plus is written out, so up and down can be told apart
    // without the colour.
    row("delta: above the base, green", R"({"currentAsk": 101.25, "config": {"basePrice": 100}})",
        u"delta"_s, u"+1.25%"_s, profit);
    row("delta: below the base, red", R"({"currentAsk": 99.6, "config": {"basePrice": 100}})",
        u"delta"_s, u"-0.40%"_s, loss);
    // An exact match with the base keeps the plus and the green, which sets it apart from the
    // neutral 0.00% of the rows without a base or a price.
    row("delta: at the base counts as up", R"({"currentAsk": 100, "config": {"basePrice": 100}})",
        u"delta"_s, u"+0.00%"_s, profit);
    row("delta: from the bid when the ask is 0",
        R"({"currentAsk": 0, "currentBid": 101.5, "config": {"basePrice": 100}})", u"delta"_s,
        u"+1.50%"_s, profit);
    // With no base there is nothing to divide by, so the figure is a fixed 0.00% without sign or
    // colour.
    row("delta: no base is neutral", R"({"currentAsk": 100})", u"delta"_s, u"0.00%"_s, plain);
    row("delta: no price is neutral", R"({"config": {"basePrice": 100}})", u"delta"_s, u"0.00%"_s,
        plain);
    // Whole dollars, again with an exact half going up: 1234.5 becomes 1,235, where rounding to
    // even would give 1,234.
    row("traded in all: whole dollars", R"({"tradeStats": {"totalTradeMoney": 1234.5}})",
        u"totalTrade"_s, u"$1,235"_s);
    row("traded in all: missing", R"({})", u"totalTrade"_s, u"$0"_s);
    // The sum is rounded, not its parts: 600.4 + 400.2 = 1000.6 gives 1,001, while rounding each
    // first would give 1,000.
    row("traded today: buys and sells",
        R"({"profitReport": {"todayBuyMoney": 600.4, "todaySellMoney": 400.2}})", u"todayTrade"_s,
        u"$1,001"_s);
    row("live orders: dim", R"({"buyLiveN": 3, "sellLiveN": 2})", u"liveOrders"_s,
        u"活动单 买 3 / 卖 2"_s, dim);
    row("waiting orders: none, dim", R"({})", u"doneOrders"_s, u"待处理 买 0 / 卖 0"_s, dim);
    // One waiting order on either side is enough to turn the line from dim to red.
    row("waiting orders: one, red", R"({"doneSellN": 1})", u"doneOrders"_s, u"待处理 买 0 / 卖 1"_s,
        loss);
    row("footer profit: 0 is green", R"({})", u"profit"_s, u"$0.00"_s, profit);
    // The card's exposure is read from positionLoss and follows the same sign rule as the profit
    // beside it.
    row("footer exposure: negative is red", R"({"profitReport": {"positionLoss": -12.5}})",
        u"exposure"_s, u"$-12.50"_s, loss);
    row("footer exposure: positive is green", R"({"profitReport": {"positionLoss": 3}})",
        u"exposure"_s, u"$3.00"_s, profit);
}

void StrategyFiguresTest::gridCard()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, figure);
    QFETCH(QString, text);
    QFETCH(FigureTone, tone);
    // The card works out its price from the strategy itself; the detail is handed one.
    const GridCardFigures figures = GridCardFigures::of(Strategy::fromJson(parse(record)));
    QCOMPARE(pick(gridCardPicks(), figure, figures), (Figure{text, tone}));
}

void StrategyFiguresTest::gridDetail_data()
{
    using enum FigureTone;
    addColumns();
    row("head: the price", R"({"currentAsk": 0.5})", u"headPrice"_s, u"$0.500"_s);
    row("head: no price yet", R"({})", u"headPrice"_s, u"加载中..."_s);
    row("fee: red", R"({"profitReport": {"fee": 0.25}})", u"fee"_s, u"-$0.25"_s, loss);
    row("net profit: negative", R"({"profitReport": {"profit": -1}})", u"profit"_s, u"$-1.00"_s,
        loss);
    row("long position: green", R"({"profitReport": {"pendingBuyAmount": 1.5}})",
        u"pendingBuyAmount"_s, u"1.5000"_s, profit);
    // Long and short have fixed colours, so a short of 0 is still red; the net below is coloured
    // by its sign.
    row("short position: none, still red", R"({})", u"pendingSellAmount"_s, u"0.0000"_s, loss);
    row("net: 0 is plain", R"({"currentAsk": 100})", u"net"_s, u"0.0000"_s, plain);
    row("net: 0 is worth nothing", R"({"currentAsk": 100})", u"netMoney"_s, u"$0.00"_s, dim);
    // Long less short: 0.5 - 1 = -0.5.
    row("net: short is red",
        R"({"currentAsk": 100, "profitReport": {"pendingBuyAmount": 0.5, "pendingSellAmount": 1}})",
        u"net"_s, u"-0.5000"_s, loss);
    // The worth uses the size of the net without its sign, 0.5 x 100 = 50; the direction is told
    // by the net figure alone.
    row("net: a short's worth has no sign",
        R"({"currentAsk": 100, "profitReport": {"pendingBuyAmount": 0.5, "pendingSellAmount": 1}})",
        u"netMoney"_s, u"$50.00"_s, dim);
    row("net: long is green", R"({"currentBid": 10, "profitReport": {"pendingBuyAmount": 2}})",
        u"net"_s, u"2.0000"_s, profit);
    // There is no ask in this record, so the bid is the price: 2 x 10 = 20.
    row("net: a long's worth at the bid",
        R"({"currentBid": 10, "profitReport": {"pendingBuyAmount": 2}})", u"netMoney"_s,
        u"$20.00"_s, dim);
    // A position of 2 is held, but with no price the worth is 0 and not a dash.
    row("net: without a price worth nothing", R"({"profitReport": {"pendingBuyAmount": 2}})",
        u"netMoney"_s, u"$0.00"_s, dim);
    row("waiting to sell: the filled buys", R"({"doneBuyOrders": [{}, {}, {}]})",
        u"waitingToSell"_s, u"3"_s, profit);
    row("waiting to buy: the filled sells", R"({"doneSellOrders": [{}]})", u"waitingToBuy"_s,
        u"1"_s, loss);
    // The record has id lists and no counts, so the lists are counted: 2 + 1 = 3.
    row("live: the listed order ids", R"({"buyLiveOrdIds": ["a", "b"], "sellLiveOrdIds": ["c"]})",
        u"live"_s, u"3"_s, plain);
    row("pending note: none", R"({})", u"pendingNote"_s, u"待卖 0 / 待买 0"_s);
    row("symbol", R"({"symbol": "BTCUSDT"})", u"paramSymbol"_s, u"BTCUSDT"_s);
    // The precision sits inside config in this grid record, while the DCA rows have it at the top
    // level.
    row("base price: at the precision", R"({"config": {"basePrice": 100, "pricePrecision": 1}})",
        u"paramBasePrice"_s, u"$100.0"_s);
    row("base price: missing", R"({})", u"paramBasePrice"_s, u"$0.00"_s);
    // The same ratio of 0.002 reads 0.2% in the card's title, where trailing zeros are trimmed.
    row("step: two decimals, no trimming", R"({"config": {"stepRatio": 0.002}})",
        u"paramStepRatio"_s, u"0.20%"_s);
    row("take-profit: missing", R"({})", u"paramProfitRatio"_s, u"0.00%"_s);
    // No fixed number of decimals here: 0.001 keeps its three, and a missing amount still shows
    // one, as 0.0.
    row("step amount: as short as it reads", R"({"config": {"stepAmount": 0.001}})",
        u"paramStepAmount"_s, u"0.001"_s);
    row("step amount: missing", R"({})", u"paramStepAmount"_s, u"0.0"_s);
    // A missing order count falls back to 2, not to 0.
    row("orders a side: missing is 2", R"({})", u"paramOrderNum"_s, u"2"_s);
    row("orders a side", R"({"config": {"orderNum": 5}})", u"paramOrderNum"_s, u"5"_s);
    // Each end chooses its decimals by its own size, two for 90 and three for 0.5. The ends keep
    // their places even when the lower limit is the larger number, as here.
    row("range: both ends at the price's decimals",
        R"({"config": {"minPrice": 90, "maxPrice": 0.5}})", u"paramRange"_s, u"$90.00 ~ $0.500"_s);
}

void StrategyFiguresTest::gridDetail()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, figure);
    QFETCH(QString, text);
    QFETCH(FigureTone, tone);
    const Strategy strategy = Strategy::fromJson(parse(record));
    // The price is passed in apart from the strategy, so the test derives it from the record's ask
    // and bid before building the figures.
    const GridDetailFigures figures =
        GridDetailFigures::of(strategy, currentPrice(strategy.currentAsk, strategy.currentBid));
    QCOMPARE(pick(gridDetailPicks(), figure, figures), (Figure{text, tone}));
}

void StrategyFiguresTest::order_data()
{
    using enum FigureTone;
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FigureTone>("tone");
    // A typed empty optional, because a value streamed into a row must have exactly the column's
    // type; a bare std::nullopt would not match Precision.
    const Precision none;
    QTest::newRow("price: the average fill at the precision")
        << R"({"avgPx": "65000.5", "px": "64000"})"_ba << 1.0 << Precision(2) << u"price"_s
        << u"$65,000.50"_s << plain;
    // The average is present but empty, which has to count as missing so that the order price is
    // used.
    QTest::newRow("price: the order price without an average")
        << R"({"avgPx": "", "px": "0.5"})"_ba << 1.0 << none << u"price"_s << u"$0.500"_s << plain;
    QTest::newRow("price: missing")
        << R"({})"_ba << 1.0 << none << u"price"_s << u"$0.00"_s << plain;
    // The quantity comes from the caller and not from the record: sz says 5, yet 0.05 is shown.
    QTest::newRow("quantity: four decimals, as counted")
        << R"({"sz": "5"})"_ba << 0.05 << none << u"quantity"_s << u"0.0500"_s << plain;
    // 100 x 0.05 = 5.00; using sz instead would give 500.
    QTest::newRow("money: the counted quantity at the price")
        << R"({"avgPx": "100", "sz": "5"})"_ba << 0.05 << none << u"money"_s << u"$5.00"_s << plain;
    QTest::newRow("money: no price")
        << R"({})"_ba << 3.0 << none << u"money"_s << u"$0.00"_s << plain;
    QTest::newRow("side: a buy, green")
        << R"({"side": "buy"})"_ba << 1.0 << none << u"side"_s << u"买入"_s << profit;
    QTest::newRow("side: a sell, red")
        << R"({"side": "sell"})"_ba << 1.0 << none << u"side"_s << u"卖出"_s << loss;
    // Only a buy is recognised by name here; a record without a side takes the sell's text and
    // colour.
    QTest::newRow("side: missing counts as a sell")
        << R"({})"_ba << 1.0 << none << u"side"_s << u"卖出"_s << loss;
}

void StrategyFiguresTest::order()
{
    QFETCH(QByteArray, record);
    QFETCH(double, quantity);
    QFETCH(Precision, precision);
    QFETCH(QString, figure);
    QFETCH(QString, text);
    QFETCH(FigureTone, tone);
    const OrderFigures f =
        OrderFigures::of(OrderInfo::fromJson(parse(record)), quantity, precision);
    // Three of the figures are bare texts and get a plain tone here; the side already is a Figure
    // with its own.
    const QHash<QString, Figure> figures{{u"price"_s, plain(f.price)},
                                         {u"quantity"_s, plain(f.quantity)},
                                         {u"money"_s, plain(f.money)},
                                         {u"side"_s, f.side}};
    // Checked first because value() returns a default figure for an unknown name, and the failure
    // would then look like a wrong text.
    QVERIFY(figures.contains(figure));
    QCOMPARE(figures.value(figure), (Figure{text, tone}));
}

// A net buy that is not a number (no JSON reply can carry one) is plain, as an even one.
void StrategyFiguresTest::netBuyOfNoNumber()
{
    // NaN is neither above nor below 0, so it earns neither the accent nor the green. Comparing
    // figures is fine here, since the text and the tone are compared and not the number.
    QCOMPARE(dcaNetBuyFigure(std::numeric_limits<double>::quiet_NaN()),
             (Figure{u"$NaN"_s, FigureTone::plain}));
}

QTEST_GUILESS_MAIN(StrategyFiguresTest)
#include "strategy_figures_test.moc"
