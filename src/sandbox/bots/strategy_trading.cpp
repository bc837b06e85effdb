// The running totals of a strategy, counted and stored the same way by every kind.
#include "sandbox/bots/strategy_trading.h"

namespace sandbox {

// Turns a strategy's fills into running sums and moves those sums to and from their stored JSON.
// `startDay` has to run before `count`, which adds to the today figures without looking at the
// day. Loading is tolerant: a member that is missing or of the wrong type becomes 0 and raises no
// error.
double storedReal(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

std::int64_t storedInteger(const Json &object, const char *name)
{
    const auto it = object.find(name);
    // A number stored as 3.0 is no integer here and reads as 0.
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

void TradeTotals::startDay(std::int64_t day)
{
    if (dayStart != day) {
        dayStart = day;
        todayBuyMoney = 0;
        todaySellMoney = 0;
    }
}

// `realised` is left to the caller. Buying 2 coins at 100 with a ratio of 0.001 adds 200 to
// `buyMoney` and 0.2 to `fee`.
void TradeTotals::count(Side side, double price, double amount, double feeRatio)
{
    const double money = price * amount;
    fee += money * feeRatio;
    if (side == Side::Buy) {
        buyAmount += amount;
        buyMoney += money;
        todayBuyMoney += money;
        ++buyCount;
    } else {
        sellAmount += amount;
        sellMoney += money;
        todaySellMoney += money;
        ++sellCount;
    }
}

Json TradeTotals::toJson() const
{
    return Json{{"buyAmount", buyAmount},
                {"buyMoney", buyMoney},
                {"sellAmount", sellAmount},
                {"sellMoney", sellMoney},
                {"realised", realised},
                {"fee", fee},
                {"dayStart", dayStart},
                {"todayBuyMoney", todayBuyMoney},
                {"todaySellMoney", todaySellMoney},
                {"buyCount", buyCount},
                {"sellCount", sellCount}};
}

// The names must match those in `toJson`: one renamed on one side loads as 0.
void TradeTotals::readJson(const Json &totals)
{
    buyAmount = storedReal(totals, "buyAmount");
    buyMoney = storedReal(totals, "buyMoney");
    sellAmount = storedReal(totals, "sellAmount");
    sellMoney = storedReal(totals, "sellMoney");
    realised = storedReal(totals, "realised");
    fee = storedReal(totals, "fee");
    dayStart = storedInteger(totals, "dayStart");
    todayBuyMoney = storedReal(totals, "todayBuyMoney");
    todaySellMoney = storedReal(totals, "todaySellMoney");
    buyCount = storedInteger(totals, "buyCount");
    sellCount = storedInteger(totals, "sellCount");
}

} // namespace sandbox
