// Rendering of strategies and orders for the two bot services.
#include "sandbox/bots/grid/grid_wire.h"

#include <cmath>
#include <cstdio>

namespace sandbox {

namespace {

// Sizes are written with at most eight decimals and no trailing zeros, as both exchanges do
// for quantities ("0.02", "1").
std::string quantityText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.8f", value);
    std::string text = buffer;
    // The text always holds a decimal point, which stops the stripping before it reaches the whole
    // part: "100.00000000" becomes "100." and then "100", never "1".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Unlike quantities, prices keep their trailing zeros: 1.5 with two decimals gives "1.50".
std::string priceText(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Money and amounts in reports to eight decimals, as the exchanges count them: a sum of fills
// carries binary noise, and a zero result must read as zero, never as "-0.0".
constexpr int kReportDecimals = 8;

double tidy(double value)
{
    return roundTo(value, kReportDecimals);
}

Json orderIdJson(Exchange exchange, std::int64_t id)
{
    // The same form as the order id in filledOrderJson, text on OKX and a number on Binance, so
    // that live and filled orders of one exchange carry ids of one type.
    return exchange == Exchange::Okx ? Json(std::to_string(id)) : Json(id);
}

} // namespace

Json filledOrderJson(Exchange exchange, const MarketInfo &market, std::int64_t orderId, Side side,
                     double price, double amount, std::int64_t time)
{
    // Serves as both the order price and the average price, because the simulation fills an order
    // whole at one price.
    const std::string px = priceText(price, market.pricePrecision);
    if (exchange == Exchange::Okx) {
        // Coins divided by the coins in one contract: 0.5 coins at a ctVal of 0.01 are written as
        // "50".
        const std::string size = quantityText(amount / market.ctVal);
        // Only the time of the fill is kept, so it stands for both creation and update.
        const std::string when = std::to_string(time);
        return Json{{"ordId", std::to_string(orderId)},
                    {"instId", market.id},
                    {"side", side == Side::Buy ? "buy" : "sell"},
                    {"ordType", "limit"},
                    {"px", px},
                    {"avgPx", px},
                    {"sz", size},
                    {"accFillSz", size},
                    {"state", "filled"},
                    {"cTime", when},
                    {"uTime", when}};
    }
    // Stays in coins here, without the division by ctVal that the OKX form makes.
    const std::string size = quantityText(amount);
    return Json{
        {"orderId", orderId}, {"symbol", market.id}, {"side", side == Side::Buy ? "BUY" : "SELL"},
        {"type", "LIMIT"},    {"price", px},         {"avgPrice", px},
        {"origQty", size},    {"executedQty", size}, {"status", "FILLED"},
        {"time", time},       {"updateTime", time}};
}

Json strategyJson(const GridStrategy &strategy, const Quote &quote, std::int64_t dayStart)
{
    const Exchange exchange = strategy.exchange;
    Json buyLive = Json::array();
    Json sellLive = Json::array();
    for (const LiveOrder &order : strategy.live)
        (order.side == Side::Buy ? buyLive : sellLive).push_back(orderIdJson(exchange, order.id));

    // Newest first, the order in which the client lists them.
    Json doneBuys = Json::array();
    Json doneSells = Json::array();
    double pendingBuy = 0;
    double pendingSell = 0;
    // Despite the name, a gain is positive. Bought 2 coins at 100 with the last price at 103 gives
    // 6; sold 2 at 100 gives -6. Fees are not part of it.
    double positionLoss = 0;
    // trade appends new fills at the end of done, so walking backwards puts the newest first.
    for (auto it = strategy.done.rbegin(); it != strategy.done.rend(); ++it) {
        const bool buy = it->side == Side::Buy;
        (buy ? doneBuys : doneSells)
            .push_back(filledOrderJson(exchange, strategy.market, it->id, it->side, it->price,
                                       it->amount, it->time));
        (buy ? pendingBuy : pendingSell) += it->amount;
        // What closing the position at the current price would gain or lose.
        positionLoss += (buy ? quote.last - it->price : it->price - quote.last) * it->amount;
    }

    const GridTotals &t = strategy.totals;
    // The totals may still hold the day of the last fill. If that is not today, the two today
    // figures below are reported as 0.
    const bool today = t.dayStart == dayStart;
    // The averages are money divided by coins, with 0 in place of a division by zero before the
    // first fill on that side. The profit covers closed pairs less fees; what the waiting fills
    // would bring is shown only in positionLoss.
    const Json report = {
        {"buyAmount", tidy(t.buyAmount)},
        {"buyAvgPrice",
         t.buyAmount > 0 ? roundTo(t.buyMoney / t.buyAmount, strategy.market.pricePrecision) : 0},
        {"buyMoney", tidy(t.buyMoney)},
        {"sellAmount", tidy(t.sellAmount)},
        {"sellAvgPrice", t.sellAmount > 0
                             ? roundTo(t.sellMoney / t.sellAmount, strategy.market.pricePrecision)
                             : 0},
        {"sellMoney", tidy(t.sellMoney)},
        {"profit", tidy(t.realised - t.fee)},
        {"positionLoss", tidy(positionLoss)},
        {"fee", tidy(t.fee)},
        {"pendingBuyAmount", tidy(pendingBuy)},
        {"pendingSellAmount", tidy(pendingSell)},
        {"todayBuyMoney", today ? tidy(t.todayBuyMoney) : 0.0},
        {"todaySellMoney", today ? tidy(t.todaySellMoney) : 0.0},
    };
    // Both sides of a pair count towards the traded money: one coin bought at 100 and sold at 101
    // adds 201.
    const Json stats = {{"totalTradeMoney", tidy(t.buyMoney + t.sellMoney)},
                        {"buyCount", t.buyCount},
                        {"sellCount", t.sellCount},
                        {"matchedCount", t.matchedCount}};

    Json out = Json::object();
    out["key"] = strategy.key;
    out[exchange == Exchange::Okx ? "instId" : "symbol"] = strategy.market.id;
    if (exchange == Exchange::Okx)
        out["instType"] = strategy.config.instType;
    out["status"] = strategy.running ? 1 : 0;
    out["config"] = strategy.config.toJson(exchange);
    out["currentAsk"] = quote.ask;
    out["currentBid"] = quote.bid;
    out["pricePrecision"] = strategy.market.pricePrecision;
    out["ctVal"] = strategy.market.ctVal;
    // The four counts are read before the arrays are moved into the reply below; after the moves
    // the sizes would be lost.
    out["buyLiveN"] = buyLive.size();
    out["sellLiveN"] = sellLive.size();
    out["doneBuyN"] = doneBuys.size();
    out["doneSellN"] = doneSells.size();
    out["buyLiveOrdIds"] = std::move(buyLive);
    out["sellLiveOrdIds"] = std::move(sellLive);
    out["doneBuyOrders"] = std::move(doneBuys);
    out["doneSellOrders"] = std::move(doneSells);
    out["profitReport"] = report;
    out["tradeStats"] = stats;
    out["createTime"] = strategy.createdAt;
    return out;
}

} // namespace sandbox
