// DCA trading on the market's steps, the stored state and the replies.
#include "sandbox/bots/dca/dca_strategy.h"

#include "sandbox/bots/grid/grid_wire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sandbox {

namespace {

// Below this, money and coins left over by subtraction are noise, not something due.
constexpr double kDust = 1e-9;
constexpr int kReportDecimals = 8;

// Rounds figures for replies. The stored state keeps the raw values, so rounding does not build up
// from step to step.
double tidy(double value)
{
    return roundTo(value, kReportDecimals);
}

// How far along from the minimum to the maximum a move of `move` goes when `full` takes it all
// the way; with no `full` any move at all does.
double share(double move, double full)
{
    // Written as a negated comparison so that NaN also counts as no move.
    if (!(move > 0))
        return 0;
    if (!(full > 0))
        return 1;
    // A move of 0.03 with `full` at 0.1 gives 0.3; a move of 0.2 is capped at 1, so the amount due
    // cannot pass the maximum.
    return std::min(1.0, move / full);
}

double heldCoins(const DcaStrategy &strategy)
{
    double held = 0;
    for (const DcaLot &lot : strategy.lots)
        held += lot.amount;
    return held;
}

// Buying cost without fees. Divided by heldCoins it gives the average price that the profit check
// in tradeDca starts from.
double heldCost(const DcaStrategy &strategy)
{
    double cost = 0;
    for (const DcaLot &lot : strategy.lots)
        cost += lot.amount * lot.price;
    return cost;
}

Json orderIdJson(Exchange exchange, std::int64_t id)
{
    // No live order reads as "0" on OKX and 0 on Binance.
    return exchange == Exchange::Okx ? Json(std::to_string(id)) : Json(id);
}

} // namespace

// The length is at least 1 ms even for a zero `day`, because tradeDca divides by it.
std::int64_t periodMs(const DcaConfig &config, std::chrono::milliseconds day)
{
    return (config.period == "7d" ? 7 : 1) * std::max<std::int64_t>(1, day.count());
}

// Money due this period but not yet spent. An amount under the minimum order reads as 0 yet stays
// owed: with 4 due and a minimum of 5 nothing is bought, and once the due amount grows to 6 the
// whole 6 is.
double waitingBuyMoney(const DcaStrategy &strategy)
{
    const double due = strategy.cycle.accBuyAmount - strategy.cycle.cycledBuyAmount;
    return due > kDust && due >= strategy.config.minOrderAmount ? due : 0;
}

// Has no minimum order size, unlike the buy side, and ignores how many coins are held; tradeDca
// applies that cap itself.
double waitingSellQty(const DcaStrategy &strategy)
{
    const double due = strategy.cycle.accSellQty - strategy.cycle.cycledSellQty;
    return due > kDust ? due : 0;
}

// One market step: open a new period if one is due, buy, sell, then settle the waiting order ids.
// The order matters, since the buy adds to the lots the sale draws on, and the ids depend on what
// both left over. A paused strategy or a price that is not positive changes nothing.
std::vector<Fill> tradeDca(DcaStrategy &strategy, double last, std::int64_t now,
                           std::int64_t dayStart, std::chrono::milliseconds day,
                           const OrderIdSource &nextId)
{
    std::vector<Fill> fills;
    if (!strategy.running || !(last > 0))
        return fills;
    DcaTotals &totals = strategy.totals;
    totals.startDay(dayStart);

    const DcaConfig &config = strategy.config;
    DcaCycle &cycle = strategy.cycle;
    const std::int64_t length = periodMs(config, day);
    // A zero start marks a new strategy or one whose cycle was reset by reconfigure. Otherwise
    // whole periods are skipped by integer division: start 1000, length 100 and now 1350 give 1000
    // + 350 / 100 * 100 = 1300, which keeps the original rhythm.
    if (cycle.start == 0 || now >= cycle.start + length) {
        // Periods follow each other without gaps; a pause or a restart skips the ones missed.
        const std::int64_t start =
            cycle.start == 0 ? now : cycle.start + (now - cycle.start) / length * length;
        // Clearing the cycle drops amounts still due and the waiting order ids of the old period.
        // The lots are kept outside the cycle, so held coins carry over.
        cycle = DcaCycle{};
        cycle.start = start;
        cycle.buyBasePrice = last;
        cycle.sellBasePrice = last;
        cycle.periodLow = last;
        cycle.periodHigh = last;
    }
    cycle.periodLow = std::min(cycle.periodLow, last);
    cycle.periodHigh = std::max(cycle.periodHigh, last);

    // Negative while the price is above the base; share then gives 0 and just the minimum amount
    // is due. With base 100, price 97, minimum 10, maximum 50 and maxDip 0.1, the dip is 0.03, the
    // share 0.3 and the money due 10 + 40 * 0.3 = 22.
    const double dip = (cycle.buyBasePrice - last) / cycle.buyBasePrice;
    const double dueMoney =
        config.minAmount + (config.maxAmount - config.minAmount) * share(dip, config.maxDip);
    // The due amount only grows within a period, so a recovering price does not take back what a
    // deeper dip made due. If 10 was already spent and 22 is now due, 12 is bought.
    cycle.accBuyAmount = std::max(cycle.accBuyAmount, dueMoney);
    const double buyMoney = waitingBuyMoney(strategy);
    // Above maxBuyPrice the money is not lost: it stays due and is spent if the price comes back
    // within the period.
    if (buyMoney > 0 && last <= config.maxBuyPrice) {
        const double amount = buyMoney / last;
        const std::int64_t id = nextId();
        // The lot and the fill share one id, which ties a held buy to its entry in the history.
        strategy.lots.push_back(DcaLot{id, last, amount, now});
        cycle.cycledBuyAmount += buyMoney;
        totals.count(Side::Buy, last, amount, config.feeRatio);
        fills.push_back(Fill{id, Side::Buy, last, amount, now});
    }

    // Selling differs from buying here: until the price is above the base not even the minimum
    // quantity becomes due.
    const double rise = (last - cycle.sellBasePrice) / cycle.sellBasePrice;
    if (rise > 0) {
        const double dueQty = config.minSellQty +
                              (config.maxSellQty - config.minSellQty) * share(rise, config.maxRise);
        cycle.accSellQty = std::max(cycle.accSellQty, dueQty);
    }
    // Includes coins bought a few lines above, so they also count in the average price.
    const double held = heldCoins(strategy);
    // What exceeds the held coins stays due and can be sold later in the period after another buy.
    const double sellQty = std::min(waitingSellQty(strategy), held);
    // Testing `held` first avoids dividing by zero. The test uses the average of all lots: at an
    // average of 100 and a profitRatio of 0.02 the price must reach 102, even if one lot was
    // bought for more.
    const bool profitable =
        held > 0 && last >= heldCost(strategy) / held * (1 + config.profitRatio);
    if (sellQty > kDust && last >= config.minSellPrice && profitable) {
        double left = sellQty;
        // Lots are appended as they are bought, so the oldest go first. Selling 4 from lots of 2
        // and 3 empties the first and leaves 1 in the second; each part realises its gain against
        // its own lot's price, which may be negative.
        for (DcaLot &lot : strategy.lots) {
            const double taken = std::min(left, lot.amount);
            totals.realised += (last - lot.price) * taken;
            lot.amount -= taken;
            left -= taken;
            if (left <= kDust)
                break;
        }
        // Done after the loop because erasing inside it would invalidate its iterators. The dust
        // limit also removes lots that subtraction left a hair above zero.
        std::erase_if(strategy.lots, [](const DcaLot &lot) { return lot.amount <= kDust; });
        cycle.cycledSellQty += sellQty;
        const std::int64_t id = nextId();
        totals.count(Side::Sell, last, sellQty, config.feeRatio);
        fills.push_back(Fill{id, Side::Sell, last, sellQty, now});
    }

    // What is still due waits as one live order a side, which keeps its id while it waits.
    if (waitingBuyMoney(strategy) <= 0)
        cycle.buyOrderId = 0;
    else if (cycle.buyOrderId == 0)
        cycle.buyOrderId = nextId();
    if (waitingSellQty(strategy) <= 0)
        cycle.sellOrderId = 0;
    else if (cycle.sellOrderId == 0)
        cycle.sellOrderId = nextId();
    return fills;
}

// DcaKind::trade compares this output before and after a step to see whether anything changed, so
// a new state field must be added here and in dcaStateFromJson. Values are written unrounded.
Json dcaStateToJson(const DcaStrategy &strategy)
{
    const DcaCycle &c = strategy.cycle;
    Json lots = Json::array();
    for (const DcaLot &lot : strategy.lots) {
        lots.push_back(Json{{"orderId", lot.orderId},
                            {"price", lot.price},
                            {"amount", lot.amount},
                            {"time", lot.time}});
    }
    return Json{
        {"cycle",
         {{"start", c.start},
          {"buyBasePrice", c.buyBasePrice},
          {"sellBasePrice", c.sellBasePrice},
          {"periodLow", c.periodLow},
          {"periodHigh", c.periodHigh},
          {"accBuyAmount", c.accBuyAmount},
          {"cycledBuyAmount", c.cycledBuyAmount},
          {"accSellQty", c.accSellQty},
          {"cycledSellQty", c.cycledSellQty},
          {"buyOrderId", c.buyOrderId},
          {"sellOrderId", c.sellOrderId}}},
        {"lots", std::move(lots)},
        {"totals", strategy.totals.toJson()},
    };
}

// Lots are appended, so the strategy should come in without any. A missing section leaves that
// part of the strategy as it was.
void dcaStateFromJson(DcaStrategy &strategy, const Json &state)
{
    if (!state.is_object())
        return;
    if (const auto it = state.find("cycle"); it != state.end() && it->is_object()) {
        DcaCycle &c = strategy.cycle;
        c.start = storedInteger(*it, "start");
        c.buyBasePrice = storedReal(*it, "buyBasePrice");
        c.sellBasePrice = storedReal(*it, "sellBasePrice");
        c.periodLow = storedReal(*it, "periodLow");
        c.periodHigh = storedReal(*it, "periodHigh");
        c.accBuyAmount = storedReal(*it, "accBuyAmount");
        c.cycledBuyAmount = storedReal(*it, "cycledBuyAmount");
        c.accSellQty = storedReal(*it, "accSellQty");
        c.cycledSellQty = storedReal(*it, "cycledSellQty");
        c.buyOrderId = storedInteger(*it, "buyOrderId");
        c.sellOrderId = storedInteger(*it, "sellOrderId");
    }
    if (const auto it = state.find("lots"); it != state.end() && it->is_array()) {
        for (const Json &lot : *it) {
            if (!lot.is_object())
                continue;
            const double amount = storedReal(lot, "amount");
            // Empty or negative lots are dropped, so that each restored lot adds to the held
            // coins.
            if (amount > 0) {
                strategy.lots.push_back(DcaLot{storedInteger(lot, "orderId"),
                                               storedReal(lot, "price"), amount,
                                               storedInteger(lot, "time")});
            }
        }
    }
    if (const auto it = state.find("totals"); it != state.end() && it->is_object())
        strategy.totals.readJson(*it);
}

Json dcaStrategyJson(const DcaStrategy &strategy, const Quote &quote, std::int64_t dayStart)
{
    const Exchange exchange = strategy.exchange;
    const int precision = strategy.market.pricePrecision;
    const DcaCycle &c = strategy.cycle;
    const DcaTotals &t = strategy.totals;

    // Held buys wait to be sold, newest first as the client lists them.
    Json doneBuys = Json::array();
    double positionLoss = 0;
    for (auto it = strategy.lots.rbegin(); it != strategy.lots.rend(); ++it) {
        doneBuys.push_back(filledOrderJson(exchange, strategy.market, it->orderId, Side::Buy,
                                           it->price, it->amount, it->time));
        // Negative when the coins are worth less than they cost: 2 coins bought at 100 with the
        // price at 95 give -10.
        positionLoss += (quote.last - it->price) * it->amount;
    }

    // The day's sums roll over inside tradeDca, which returns early for a paused strategy. Its
    // totals may therefore belong to an earlier day, and today's figures are then reported as 0.
    const bool today = t.dayStart == dayStart;
    // Averages fall back to 0 before the first buy or sale to avoid dividing by zero. The profit
    // covers sold coins less all fees; gains or losses on held coins appear apart in positionLoss.
    const Json report = {
        {"buyAmount", tidy(t.buyAmount)},
        {"buyAvgPrice", t.buyAmount > 0 ? roundTo(t.buyMoney / t.buyAmount, precision) : 0},
        {"buyMoney", tidy(t.buyMoney)},
        {"sellAmount", tidy(t.sellAmount)},
        {"sellAvgPrice", t.sellAmount > 0 ? roundTo(t.sellMoney / t.sellAmount, precision) : 0},
        {"sellMoney", tidy(t.sellMoney)},
        {"profit", tidy(t.realised - t.fee)},
        {"positionLoss", tidy(positionLoss)},
        {"fee", tidy(t.fee)},
        {"pendingBuyAmount", tidy(waitingBuyMoney(strategy))},
        {"pendingSellAmount", tidy(waitingSellQty(strategy))},
        {"todayBuyMoney", today ? tidy(t.todayBuyMoney) : 0.0},
        {"todaySellMoney", today ? tidy(t.todaySellMoney) : 0.0},
    };
    const Json cycle = {
        {"buyBasePrice", c.buyBasePrice},
        {"sellBasePrice", c.sellBasePrice},
        {"periodLow", c.periodLow},
        {"periodHigh", c.periodHigh},
        {"accBuyAmount", tidy(c.accBuyAmount)},
        {"cycledBuyAmount", tidy(c.cycledBuyAmount)},
        {"accSellQty", tidy(c.accSellQty)},
        {"cycledSellQty", tidy(c.cycledSellQty)},
    };
    const Json stats = {{"totalTradeMoney", tidy(t.buyMoney + t.sellMoney)},
                        {"buyCount", t.buyCount},
                        {"sellCount", t.sellCount}};

    Json out = Json::object();
    out["key"] = strategy.key;
    out["strategyType"] = "dca";
    out[exchange == Exchange::Okx ? "instId" : "symbol"] = strategy.market.id;
    if (exchange == Exchange::Okx)
        out["instType"] = strategy.config.instType;
    out["status"] = strategy.running ? 1 : 0;
    out["config"] = strategy.config.toJson(exchange);
    out["cycleState"] = cycle;
    out["currentAsk"] = quote.ask;
    out["currentBid"] = quote.bid;
    out["pricePrecision"] = precision;
    out["ctVal"] = strategy.market.ctVal;
    // Each side has at most one waiting order, so its id alone decides between 0 and 1.
    out["buyLiveN"] = c.buyOrderId != 0 ? 1 : 0;
    out["sellLiveN"] = c.sellOrderId != 0 ? 1 : 0;
    out["buyLiveOrdId"] = orderIdJson(exchange, c.buyOrderId);
    out["sellLiveOrdId"] = orderIdJson(exchange, c.sellOrderId);
    // Comes from the running totals, while doneBuyOrders lists just the lots still held, so the
    // two can differ once coins are sold.
    out["doneBuyN"] = t.buyCount;
    out["doneSellN"] = t.sellCount;
    out["doneBuyOrders"] = std::move(doneBuys);
    // Sold coins leave the strategy: nothing waits to be bought back.
    out["doneSellOrders"] = Json::array();
    out["profitReport"] = report;
    out["tradeStats"] = stats;
    out["createTime"] = strategy.createdAt;
    return out;
}

} // namespace sandbox
