// Grid layout and order matching against the simulated price path.
#include "sandbox/bots/grid/grid_strategy.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sandbox {

namespace {

// Levels skipped while looking for free ones: those inside the price's own tick and those
// waiting for a counter-order. Bounds the search when the range is dense in levels.
constexpr int kMaxLevelScan = 100'000;

// The smallest price step of the market: a precision of 2 gives 0.01.
double tickSize(const GridStrategy &strategy)
{
    return std::pow(10.0, -strategy.market.pricePrecision);
}

const char *sideName(Side side)
{
    return side == Side::Buy ? "buy" : "sell";
}

// Anything but the text "sell" reads as a buy, a missing member included.
Side sideFromName(const Json &value)
{
    return value.is_string() && value.get<std::string>() == "sell" ? Side::Sell : Side::Buy;
}

const Json &arrayOr(const Json &object, const char *name)
{
    // Static, so that the returned reference stays valid after the call.
    static const Json empty = Json::array();
    const auto it = object.find(name);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Each fill of trade passes through here, which keeps the totals in step with the returned list.
// The gain of a closed pair is not known here; trade adds it itself.
void addFill(GridStrategy &strategy, std::vector<Fill> &fills, const Fill &fill,
             std::int64_t dayStart)
{
    strategy.totals.startDay(dayStart);
    strategy.totals.count(fill.side, fill.price, fill.amount, strategy.config.feeRatio);
    fills.push_back(fill);
}

} // namespace

bool placeOrders(GridStrategy &strategy, double last, const OrderIdSource &nextId)
{
    std::vector<LiveOrder> wanted;
    const GridConfig &c = strategy.config;
    const double growth = std::log1p(c.stepRatio);
    // The price as a fractional level number. With base 100, step 0.01 and a price of 101.5 it is
    // about 1.5: sells then start at level 2, while buys start at -1, because they stay below the
    // base however high the price is.
    const double position = std::log(last / c.basePrice) / growth;
    // When this fails, wanted stays empty and all live orders are dropped. That is how a paused
    // strategy loses its orders.
    if (strategy.running && last > 0 && std::isfinite(position)) {
        std::set<std::int64_t> waiting;
        for (const DoneOrder &order : strategy.done)
            waiting.insert(order.level);
        const int decimals = strategy.market.pricePrecision;
        auto layOut = [&](Side side) {
            const bool buy = side == Side::Buy;
            std::int64_t level =
                buy ? std::min<std::int64_t>(-1, std::llround(std::floor(position)))
                    : std::max<std::int64_t>(1, std::llround(std::ceil(position)));
            int placed = 0;
            // The loop walks away from the price. Skipped levels count as scanned but not as
            // placed, so a waiting level is replaced by one further out and the side still reaches
            // orderNum if the range allows.
            for (int scanned = 0; placed < c.orderNum && scanned < kMaxLevelScan;
                 ++scanned, level += buy ? -1 : 1) {
                const double raw = c.basePrice * std::exp(growth * static_cast<double>(level));
                // Every later level lies even further out, so the search ends here instead of
                // skipping on.
                if (buy ? raw < c.minPrice : raw > c.maxPrice)
                    break;
                const double price = roundTo(raw, decimals);
                if (price <= 0)
                    break;
                // A limit order at or beyond the price would trade at once; that is not a grid.
                if ((buy ? price >= last : price <= last) || waiting.contains(level))
                    continue;
                // The id 0 is a placeholder; the matching below puts in the old id or a new one.
                wanted.push_back(LiveOrder{0, side, level, price});
                ++placed;
            }
        };
        layOut(Side::Buy);
        layOut(Side::Sell);
    }

    // Different sizes show a change at once. With equal sizes, any order that was dropped must
    // have made room for a new one, which the loop then notices.
    bool changed = wanted.size() != strategy.live.size();
    for (LiveOrder &order : wanted) {
        const auto kept =
            std::find_if(strategy.live.begin(), strategy.live.end(), [&](const LiveOrder &old) {
                // The exact comparison of prices works because both went through the same formula
                // and rounding. A new base price or step moves the level's price, so that order
                // gets a new id.
                return old.side == order.side && old.level == order.level &&
                       old.price == order.price;
            });
        if (kept != strategy.live.end()) {
            order.id = kept->id;
        } else {
            order.id = nextId();
            changed = true;
        }
    }
    strategy.live = std::move(wanted);
    return changed;
}

double counterPrice(const GridStrategy &strategy, const DoneOrder &order)
{
    const int decimals = strategy.market.pricePrecision;
    const double ratio = strategy.config.profitRatio;
    // At least one tick away, or a pair would gain nothing but fees.
    if (order.side == Side::Buy) {
        // With a tick of 0.01, a buy at 1.00 and a ratio of 0.001, the target 1.001 rounds back to
        // 1.00, so the counter-order goes to 1.01 instead.
        const double price = roundTo(order.price * (1 + ratio), decimals);
        return price > order.price ? price : roundTo(order.price + tickSize(strategy), decimals);
    }
    double price = roundTo(order.price * (1 - ratio), decimals);
    if (price >= order.price)
        price = roundTo(order.price - tickSize(strategy), decimals);
    // A result of 0 makes trade pass the order over, so it stays in done and keeps its level.
    return price > 0 ? price : 0;
}

std::vector<Fill> trade(GridStrategy &strategy, PriceMove move, std::int64_t now,
                        std::int64_t dayStart, const OrderIdSource &nextId)
{
    std::vector<Fill> fills;
    if (!strategy.running)
        return fills;
    const int decimals = strategy.market.pricePrecision;
    // Only the range of the move counts, not its direction, so buys and sells can both fill in one
    // step.
    const double low = std::min(move.from, move.to);
    const double high = std::max(move.from, move.to);
    // A limit order the price has already passed (after a pause, say) fills at the better
    // price the path offers, as a real one would.
    const double lowPrice = roundTo(low, decimals);
    const double highPrice = roundTo(high, decimals);

    std::vector<DoneOrder> waiting;
    for (const DoneOrder &order : strategy.done) {
        const double target = counterPrice(strategy, order);
        if (order.side == Side::Buy && target > 0 && high >= target) {
            // Bought at 100 with a target of 101, on a move from 102 to 103: the sell fills at
            // 102, the lowest price of the path, not at 101.
            const double price = std::max(target, lowPrice);
            addFill(strategy, fills, Fill{nextId(), Side::Sell, price, order.amount, now},
                    dayStart);
            // Gain before fees; the fee is kept apart in the totals and taken off when the report
            // is made.
            strategy.totals.realised += (price - order.price) * order.amount;
            ++strategy.totals.matchedCount;
        } else if (order.side == Side::Sell && target > 0 && low <= target) {
            const double price = std::min(target, highPrice);
            addFill(strategy, fills, Fill{nextId(), Side::Buy, price, order.amount, now}, dayStart);
            strategy.totals.realised += (order.price - price) * order.amount;
            ++strategy.totals.matchedCount;
        } else {
            waiting.push_back(order);
        }
    }
    // Must come before the entries are matched: they append their fills to done, and assigning
    // later would throw those away. It also keeps an entry filled in this step from meeting its
    // counter-order before the next one.
    strategy.done = std::move(waiting);

    std::vector<LiveOrder> open;
    const double amount = strategy.config.stepAmount;
    for (const LiveOrder &order : strategy.live) {
        const bool buyFills = order.side == Side::Buy && low <= order.price;
        const bool sellFills = order.side == Side::Sell && high >= order.price;
        if (!buyFills && !sellFills) {
            open.push_back(order);
            continue;
        }
        // A buy at 100 on a path from 98 to 99 fills at 99, the highest price of the path; a sell
        // takes the lowest in the same way.
        const double price =
            buyFills ? std::min(order.price, highPrice) : std::max(order.price, lowPrice);
        addFill(strategy, fills, Fill{order.id, order.side, price, amount, now}, dayStart);
        // Keeps the price really paid or received, from which counterPrice works out the target,
        // together with the level to be blocked.
        strategy.done.push_back(DoneOrder{order.id, order.side, order.level, price, amount, now});
    }
    strategy.live = std::move(open);

    // Comes last because it reads done: levels filled just now are left out, and those whose
    // counter-order filled are free again.
    placeOrders(strategy, roundTo(move.to, decimals), nextId);
    return fills;
}

Json stateToJson(const GridStrategy &strategy)
{
    Json live = Json::array();
    for (const LiveOrder &order : strategy.live) {
        live.push_back({{"id", order.id},
                        {"side", sideName(order.side)},
                        {"level", order.level},
                        {"price", order.price}});
    }
    Json done = Json::array();
    for (const DoneOrder &order : strategy.done) {
        done.push_back({{"id", order.id},
                        {"side", sideName(order.side)},
                        {"level", order.level},
                        {"price", order.price},
                        {"amount", order.amount},
                        {"time", order.time}});
    }
    Json totals = strategy.totals.toJson();
    // Added by hand, as toJson comes from the base type, which does not know this count.
    totals["matchedCount"] = strategy.totals.matchedCount;
    return Json{{"live", std::move(live)}, {"done", std::move(done)}, {"totals", totals}};
}

void stateFromJson(GridStrategy &strategy, const Json &state)
{
    // State that is not an object leaves the strategy untouched. Otherwise both lists are
    // replaced, and a list that is missing ends up empty.
    if (!state.is_object())
        return;
    strategy.live.clear();
    for (const Json &item : arrayOr(state, "live")) {
        if (item.is_object()) {
            strategy.live.push_back(
                LiveOrder{storedInteger(item, "id"), sideFromName(item.value("side", Json())),
                          storedInteger(item, "level"), storedReal(item, "price")});
        }
    }
    strategy.done.clear();
    for (const Json &item : arrayOr(state, "done")) {
        if (item.is_object()) {
            strategy.done.push_back(
                DoneOrder{storedInteger(item, "id"), sideFromName(item.value("side", Json())),
                          storedInteger(item, "level"), storedReal(item, "price"),
                          storedReal(item, "amount"), storedInteger(item, "time")});
        }
    }
    // The orders are already restored at this point, so missing totals do not undo them.
    const auto totals = state.find("totals");
    if (totals == state.end() || !totals->is_object())
        return;
    strategy.totals.readJson(*totals);
    strategy.totals.matchedCount = storedInteger(*totals, "matchedCount");
}

} // namespace sandbox
