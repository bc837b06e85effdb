// Every user's DCA strategies: the strategy book over the DCA kind, which buys and sells what each
// period makes due on every market step.
#pragma once

#include "sandbox/bots/dca/dca_config.h"
#include "sandbox/bots/dca/dca_strategy.h"
#include "sandbox/bots/strategy_book.h"

#include <chrono>
#include <variant>

namespace sandbox {

struct DcaKind
{
    using Strategy = DcaStrategy;
    using Parsed = ParsedDcaConfig;
    static constexpr BotKind kBotKind = BotKind::Dca;
    static constexpr const char *kName = "DCA";
    static constexpr const char *kPrefix = "/v1/dca";
    static constexpr const char *kMarketChangeRefusal = "策略还持有买入的币，暂不能更换交易对";

    // A "1d" period lasts `day`, a "7d" one seven of them.
    explicit DcaKind(std::chrono::milliseconds day)
        : day(day)
    {}

    [[nodiscard]] static std::variant<Parsed, std::string>
    parse(Exchange exchange, const Json &config, const SimMarket &market)
    {
        return parseDcaConfig(exchange, config, market);
    }
    [[nodiscard]] static Json state(const DcaStrategy &strategy)
    {
        return dcaStateToJson(strategy);
    }
    static void restore(DcaStrategy &strategy, const Json &state)
    {
        dcaStateFromJson(strategy, state);
    }
    [[nodiscard]] static std::int64_t highestOrderId(const DcaStrategy &strategy);
    [[nodiscard]] static Json render(const DcaStrategy &strategy, const Quote &quote,
                                     std::int64_t dayStart)
    {
        return dcaStrategyJson(strategy, quote, dayStart);
    }
    // A list item names its kind and carries the strategy under "detail" as well, so a client
    // can tell it from a grid item by either.
    [[nodiscard]] static Json listItem(Json strategy);
    // Held coins were bought on the old market.
    [[nodiscard]] static bool mayChangeMarket(const DcaStrategy &strategy)
    {
        return strategy.lots.empty();
    }

    // A loaded or new strategy trades from the next market step on.
    void open(DcaStrategy & /*strategy*/, double /*last*/, const OrderIdSource & /*ids*/) const {}
    void reconfigure(DcaStrategy &strategy, const Parsed &parsed, double last,
                     const OrderIdSource &ids) const;
    // A paused strategy has no live orders: what was due and waiting is cancelled.
    void switched(DcaStrategy &strategy, double last, const OrderIdSource &ids) const;
    [[nodiscard]] TradedStep trade(DcaStrategy &strategy, const MarketSnapshot &market,
                                   std::int64_t now, std::int64_t dayStart,
                                   const OrderIdSource &ids) const;

    std::chrono::milliseconds day;
};

extern template class StrategyBook<DcaKind>;
using DcaBook = StrategyBook<DcaKind>;

} // namespace sandbox
