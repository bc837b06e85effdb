// The LiqFade state machine, the exit rules of positions, and the stored and replied forms of a
// strategy.
#include "sandbox/bots/whaleoi/whaleoi_strategy.h"

#include "sandbox/market/market_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace sandbox {

namespace {

// Decides when the automatic short opens and when a position ends, and converts strategies to and
// from JSON. advanceLiqFade takes closed bars one at a time and moves between idle, armed and
// triggered; exitReached takes prices one at a time and keeps the best one in the position.
// Neither opens or removes a position: the caller acts on the returned bool, can have closeTrade
// build the row, and must bring the phase back to idle once the short is closed. strategyStateJson
// and strategyStateFromJson carry phase, counters and best prices across a save, while the
// remaining JSON functions only read.
constexpr int kMoneyDecimals = 8;

// These words go into both the stored state and the replies, and phaseFromName must know them to
// read them back.
const char *phaseName(LiqFadePhase phase)
{
    switch (phase) {
    case LiqFadePhase::Armed:
        return "armed";
    case LiqFadePhase::Triggered:
        return "triggered";
    case LiqFadePhase::Idle:
        break;
    }
    return "idle";
}

// A missing or unknown word means idle, so the machine waits for a new spike.
LiqFadePhase phaseFromName(const std::string &name)
{
    if (name == "armed")
        return LiqFadePhase::Armed;
    if (name == "triggered")
        return LiqFadePhase::Triggered;
    return LiqFadePhase::Idle;
}

// A missing member or one of another type reads as 0 instead of throwing.
double number(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

// Only JSON integers count: 5.0 is a floating-point number and reads as 0.
std::int64_t integer(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

bool flag(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The net share is in percent of open interest and positive when more shorts than longs were
// liquidated: 30 short and 10 long at an open interest of 10000 give 0.2. Without open interest it
// is 0, which avoids the division.
void log(LiqFadeState &state, const LiqFadeBar &bar, const char *result)
{
    const double netPct = bar.oiQty > 0 ? (bar.liqShort - bar.liqLong) / bar.oiQty * 100 : 0;
    state.logs.push_back(LiqFadeLog{bar.ts, roundTo(netPct, 4), result});
    // A loop and not a single pop, because logs read back from storage are not cut to the limit
    // there.
    while (state.logs.size() > LiqFadeState::kMaxLogs)
        state.logs.pop_front();
}

const char *sideName(bool isLong)
{
    return isLong ? "BUY" : "SELL";
}

} // namespace

// At most one phase change per bar, so the spike bar itself can only arm. With a mean of 100,
// multipliers 10 and 5 and a streak of 4, bars of 1500, 800, 600 and 400 without long liquidations
// arm on the first (above 1000) and fire on the fourth: the streak is 4 and 400 is below 500.
bool advanceLiqFade(LiqFadeState &state, const LiqFadeSettings &settings, const LiqFadeBar &bar)
{
    switch (state.phase) {
    case LiqFadePhase::Triggered:
        return false; // the automatic short is open; its close brings the phase back to idle
    case LiqFadePhase::Idle: {
        // With no open interest the ratio is 0, and the bar can arm only if minLiqRatio is 0 as
        // well.
        const double ratio = bar.oiQty > 0 ? bar.liqShort / bar.oiQty : 0;
        // Turnover and ratio may equal their minimum, but the spike must be strictly above its
        // multiple. When the mean is 0, any short liquidation passes the multiple. Bars turned
        // away here are not logged.
        if (bar.turnover24h < settings.min24hVolume || !(bar.liqShort > 0) ||
            !(bar.liqShort > settings.spikeMultiplier * bar.baseline) ||
            ratio < settings.minLiqRatio)
            return false;
        state.phase = LiqFadePhase::Armed;
        state.peakLiq = bar.liqShort;
        state.barsWaited = 0;
        // Frozen for the whole wait. The means of later bars include the spike and would lift the
        // fade threshold.
        state.baseline = bar.baseline;
        // The spike bar is already the first of the streak, unless longs lost as much or more.
        state.netShortStreak = bar.liqShort > bar.liqLong ? 1 : 0;
        log(state, bar, "spike");
        return false;
    }
    case LiqFadePhase::Armed:
        break;
    }

    // Only armed bars get here, so the count starts with the bar after the spike.
    ++state.barsWaited;
    // Kept for the stored state and the replies; no decision below reads it.
    state.peakLiq = std::max(state.peakLiq, bar.liqShort);
    const bool netLong = bar.liqLong > bar.liqShort;
    // A bar with equal amounts, such as one without liquidations, neither extends nor breaks the
    // streak.
    if (netLong)
        state.netShortStreak = 0;
    else if (bar.liqShort > bar.liqLong)
        ++state.netShortStreak;
    // A bar without short liquidations has faded whatever the mean was.
    const bool faded = bar.liqShort == 0 || bar.liqShort < settings.fadeMultiplier * state.baseline;
    // Both conditions must hold on the same bar. Tested before the timeout, so the last bar of the
    // wait can still fire.
    if (faded && state.netShortStreak >= settings.minConsecNetShort) {
        state.phase = LiqFadePhase::Triggered;
        log(state, bar, "triggered");
        return true;
    }
    // Peak, mean and streak may stay behind, as the next spike overwrites them.
    if (state.barsWaited >= settings.maxArmedBars) {
        state.phase = LiqFadePhase::Idle;
        log(state, bar, "timeout");
        return false;
    }
    // An interrupted bar resets the streak but leaves the machine armed; only the timeout gives
    // up.
    log(state, bar, netLong ? "interrupted" : "waiting");
    return false;
}

// Changes the position even when it returns false, so prices must be passed in the order they
// occur.
bool exitReached(WhaleOiPosition &position, double price)
{
    // An order still waiting for its fill must not collect a best price.
    if (!position.open || !(price > 0))
        return false;
    // Multiplying by -1 turns the order round for shorts: with a best of 95, a price of 90 is
    // better because -95 < -90.
    const double sign = position.isLong ? 1 : -1;
    // Prices as seen from the position: higher is better for both sides.
    if (!(position.best > 0) || sign * position.best < sign * price)
        position.best = price;
    // Already includes this price, so a new best never sets off the trailing rule on the same
    // call.
    const double best = position.best;
    // With a stop of 2 percent, a long whose best is 110 closes at 107.8 or lower, and a short
    // whose best is 90 at 91.8 or higher.
    if (position.origin == PositionOrigin::OneClick) {
        // A trailing stop: it starts at stopPct from the entry and follows the best price.
        return position.isLong ? price <= best * (1 - position.stopPct / 100)
                               : price >= best * (1 + position.stopPct / 100);
    }
    // LiqFade: a fixed stop-loss, and once in profit a take-profit trailing the best price.
    const double entry = position.entryPrice;
    // Measured from the entry and unmoved by the best price: a short entered at 100 with 20
    // percent closes at 120.
    if (position.isLong ? price <= entry * (1 - position.stopPct / 100)
                        : price >= entry * (1 + position.stopPct / 100))
        return true;
    // Without this gate, a short at 100 that never gained would close at 110 on a 10 percent
    // callback, well before its stop at 120.
    if (!(sign * best > sign * entry))
        return false;
    // A short from 100 with a best of 80 and a callback of 10 closes at 88. After a small gain the
    // level can lie beyond the entry: a best of 95 gives 104.5, so this exit may also end in a
    // loss.
    return position.isLong ? price <= best * (1 - position.callbackPct / 100)
                           : price >= best * (1 + position.callbackPct / 100);
}

// Only builds the row; taking the position out and adding the row to the history is left to the
// caller.
WhaleOiTradeRow closeTrade(const WhaleOiStrategy &strategy, const WhaleOiPosition &position,
                           double price, std::int64_t time,
                           const std::optional<std::string> &result)
{
    WhaleOiTradeRow trade;
    trade.keyId = strategy.keyId;
    trade.strategyKey = strategy.key;
    trade.symbol = strategy.symbol;
    trade.orderId = position.orderId;
    trade.side = sideName(position.isLong);
    trade.qty = position.qty;
    trade.entryPrice = position.entryPrice;
    trade.closePrice = price;
    trade.entryTime = position.entryTime;
    trade.closeTime = time;
    // Gain per coin, positive when the price went the position's way.
    const double move = position.isLong ? price - position.entryPrice : position.entryPrice - price;
    trade.gross = roundTo(move * position.qty, kMoneyDecimals);
    // Charges the entry and the exit together. Two coins bought at 100 and sold at 110 gross 20,
    // cost 210 * 2 * 0.0005 = 0.21 and net 19.79.
    trade.fee =
        roundTo((position.entryPrice + price) * position.qty * kWhaleOiFeeRate, kMoneyDecimals);
    // Taken from the rounded figures, so the three stored amounts agree with each other.
    trade.pnl = roundTo(trade.gross - trade.fee, kMoneyDecimals);
    // Judged after fees: a gross gain smaller than the fee is "sl", and so is a result of exactly
    // 0.
    trade.result = result ? *result : trade.pnl > 0 ? "tp" : "sl";
    trade.entryOi = position.entryOi;
    trade.entryCvd = position.entryCvd;
    trade.entryFunding = position.entryFunding;
    return trade;
}

double quantityFor(double amount, double price)
{
    // Also keeps a price of 0 away from the division and the logarithm below.
    if (!(amount > 0) || !(price > 0))
        return 0;
    // Enough decimals for a step worth at most 0.1 USDT: at a price of 3, log10(30) is about 1.48,
    // so 2 decimals, and 10 USDT buy 3.33 coins. Prices up to 0.1 give whole coins.
    const int decimals = std::clamp(static_cast<int>(std::ceil(std::log10(price / 0.1))), 0, 8);
    const double scale = std::pow(10.0, decimals);
    // A hair above the true product, so that 10 / 0.5 is 20 and not 19.
    return roundTo(std::floor(amount / price * scale * (1 + 1e-12)) / scale, decimals);
}

// Holds only the positions, including those still opening, and the LiqFade state; key, symbol,
// flags and history are not part of it. Numbers stay unrounded so that the exit rules go on from
// the same values.
Json strategyStateJson(const WhaleOiStrategy &strategy)
{
    Json positions = Json::array();
    for (const WhaleOiPosition &p : strategy.positions) {
        positions.push_back(
            {{"orderId", p.orderId},
             {"long", p.isLong},
             {"origin", p.origin == PositionOrigin::LiqFade ? "liqFade" : "oneClick"},
             {"open", p.open},
             {"amount", p.amount},
             {"qty", p.qty},
             {"entryPrice", p.entryPrice},
             {"entryTime", p.entryTime},
             {"best", p.best},
             {"stopPct", p.stopPct},
             {"callbackPct", p.callbackPct},
             {"entryOi", p.entryOi},
             {"entryCvd", p.entryCvd},
             {"entryFunding", p.entryFunding}});
    }
    const LiqFadeState &fade = strategy.liqFade;
    Json logs = Json::array();
    for (const LiqFadeLog &entry : fade.logs)
        logs.push_back({{"ts", entry.ts}, {"netPct", entry.netPct}, {"result", entry.result}});
    return Json{{"positions", std::move(positions)},
                {"liqFade",
                 {{"phase", phaseName(fade.phase)},
                  {"peakLiq", fade.peakLiq},
                  {"barsWaited", fade.barsWaited},
                  {"baseline", fade.baseline},
                  {"netShortStreak", fade.netShortStreak},
                  {"positionId", fade.positionId},
                  {"logs", std::move(logs)}}}};
}

// Appends positions and logs to what the strategy already holds, so it expects a freshly made one.
// Anything but an object leaves the strategy untouched.
void strategyStateFromJson(WhaleOiStrategy &strategy, const Json &state)
{
    if (!state.is_object())
        return;
    if (const auto it = state.find("positions"); it != state.end() && it->is_array()) {
        for (const Json &item : *it) {
            // The id reads as 0 when it is missing or not an integer, and such an entry is skipped
            // while the others are still loaded.
            if (!item.is_object() || integer(item, "orderId") == 0)
                continue;
            WhaleOiPosition p;
            p.orderId = integer(item, "orderId");
            p.isLong = flag(item, "long");
            p.origin = stringMember(item, "origin") == "liqFade" ? PositionOrigin::LiqFade
                                                                 : PositionOrigin::OneClick;
            p.open = flag(item, "open");
            p.amount = number(item, "amount");
            p.qty = number(item, "qty");
            p.entryPrice = number(item, "entryPrice");
            p.entryTime = integer(item, "entryTime");
            p.best = number(item, "best");
            p.stopPct = number(item, "stopPct");
            p.callbackPct = number(item, "callbackPct");
            p.entryOi = number(item, "entryOi");
            p.entryCvd = number(item, "entryCvd");
            p.entryFunding = number(item, "entryFunding");
            strategy.positions.push_back(p);
        }
    }
    // Without a LiqFade object the machine keeps its initial idle state; the positions read above
    // remain.
    const auto fade = state.find("liqFade");
    if (fade == state.end() || !fade->is_object())
        return;
    LiqFadeState &out = strategy.liqFade;
    out.phase = phaseFromName(stringMember(*fade, "phase").value_or(""));
    out.peakLiq = number(*fade, "peakLiq");
    out.barsWaited = static_cast<int>(integer(*fade, "barsWaited"));
    out.baseline = number(*fade, "baseline");
    out.netShortStreak = static_cast<int>(integer(*fade, "netShortStreak"));
    out.positionId = integer(*fade, "positionId");
    if (const auto logs = fade->find("logs"); logs != fade->end() && logs->is_array()) {
        for (const Json &item : *logs) {
            if (item.is_object()) {
                out.logs.push_back(LiqFadeLog{integer(item, "ts"), number(item, "netPct"),
                                              stringMember(item, "result").value_or("")});
            }
        }
    }
}

// The price is rounded for display only. One-click opens are called "manual" here but "oneClick"
// in the stored form, so the two forms cannot stand in for each other.
Json positionJson(const WhaleOiPosition &position, int pricePrecision)
{
    return Json{{"orderId", position.orderId},
                {"side", sideName(position.isLong)},
                {"qty", position.qty},
                {"status", position.open ? "open" : "opening"},
                {"entryPrice", roundTo(position.entryPrice, pricePrecision)},
                {"entryTime", isoTime(position.entryTime)},
                {"source", position.origin == PositionOrigin::LiqFade ? "liqFade" : "manual"}};
}

// pnlUsdt is already net of the fee, which is listed beside it for information.
Json closedPositionJson(const WhaleOiTradeRow &trade)
{
    return Json{{"orderId", trade.orderId},
                {"side", trade.side},
                {"qty", trade.qty},
                {"result", trade.result},
                {"entryPrice", trade.entryPrice},
                {"closePrice", trade.closePrice},
                {"entryTime", isoTime(trade.entryTime)},
                {"closeTime", isoTime(trade.closeTime)},
                {"holdTime", holdTimeText(trade.closeTime - trade.entryTime)},
                {"pnlUsdt", trade.pnl},
                {"fee", trade.fee}};
}

// Builds on closedPositionJson, so a member added there shows up in the history as well.
Json historyRecordJson(const WhaleOiTradeRow &trade)
{
    Json record = closedPositionJson(trade);
    record["symbol"] = trade.symbol;
    record["grossPnl"] = trade.gross;
    record["entryOI"] = trade.entryOi;
    record["entryCVD"] = trade.entryCvd;
    record["entryFunding"] = trade.entryFunding;
    return record;
}

// The list is called "barLogs" here and "logs" in the stored form. The mean, the streak and the
// position id are left out.
Json liqFadeStateJson(const LiqFadeState &state)
{
    Json logs = Json::array();
    for (const LiqFadeLog &entry : state.logs)
        logs.push_back({{"ts", entry.ts}, {"netPct", entry.netPct}, {"result", entry.result}});
    return Json{{"phase", phaseName(state.phase)},
                {"peakLiq", roundTo(state.peakLiq, 4)},
                {"barsWaited", state.barsWaited},
                {"barLogs", std::move(logs)}};
}

// Wins are counted by net profit, not by the result word. A trade that nets exactly 0 counts as a
// loss, so wins and losses add up to the total.
Json strategyStatsJson(const WhaleOiStrategy &strategy)
{
    std::int64_t wins = 0;
    double total = 0;
    for (const WhaleOiTradeRow &trade : strategy.history) {
        if (trade.pnl > 0)
            ++wins;
        total += trade.pnl;
    }
    const auto trades = static_cast<std::int64_t>(strategy.history.size());
    return Json{{"winCount", wins},
                {"lossCount", trades - wins},
                {"totalTrades", trades},
                {"totalPnl", roundTo(total, kMoneyDecimals)}};
}

std::string isoTime(std::int64_t ms)
{
    // Rounds down for times before 1970 as well: -1 ms becomes second -1, where plain division
    // would give 0.
    const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm utc{};
    // Fills the local struct, so concurrent calls share no buffer.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// A negative span counts as 0 seconds. Hours are not turned into days, so 25 hours stay 25.
std::string holdTimeText(std::int64_t ms)
{
    const std::int64_t seconds = std::max<std::int64_t>(0, ms / 1000);
    if (seconds < 60)
        return std::to_string(seconds) + "秒";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
    // 7500 seconds give 2 hours, and the remaining 300 seconds give 5 minutes; leftover seconds
    // are dropped.
    return std::to_string(seconds / 3600) + "小时" + std::to_string(seconds % 3600 / 60) + "分";
}

} // namespace sandbox
