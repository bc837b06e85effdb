// Every user's grid strategies: the strategy book over the grid kind, which lays the grid out for
// the price and trades along every market step.
#pragma once

#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/bots/grid/grid_strategy.h"
#include "sandbox/bots/strategy_book.h"

#include <variant>

namespace sandbox {

struct GridKind
{
    using Strategy = GridStrategy;
    using Parsed = ParsedGridConfig;
    static constexpr BotKind kBotKind = BotKind::Grid;
    static constexpr const char *kName = "grid";
    static constexpr const char *kPrefix = "/v1/grid";
    static constexpr const char *kMarketChangeRefusal =
        "还有成交的订单在等待对手单，暂不能更换交易对";

    [[nodiscard]] static std::variant<Parsed, std::string>
    parse(Exchange exchange, const Json &config, const SimMarket &market)
    {
        return parseGridConfig(exchange, config, market);
    }
    [[nodiscard]] static Json state(const GridStrategy &strategy) { return stateToJson(strategy); }
    static void restore(GridStrategy &strategy, const Json &state)
    {
        stateFromJson(strategy, state);
    }
    [[nodiscard]] static std::int64_t highestOrderId(const GridStrategy &strategy);
    [[nodiscard]] static Json render(const GridStrategy &strategy, const Quote &quote,
                                     std::int64_t dayStart);
    [[nodiscard]] static Json listItem(Json strategy) { return strategy; }
    // Waiting fills would lose their counter-orders on another market.
    [[nodiscard]] static bool mayChangeMarket(const GridStrategy &strategy)
    {
        return strategy.done.empty();
    }

    // A loaded or new strategy lays its grid out for the price `last`.
    void open(GridStrategy &strategy, double last, const OrderIdSource &ids) const;
    void reconfigure(GridStrategy &strategy, const Parsed &parsed, double last,
                     const OrderIdSource &ids) const;
    // Pausing cancels the live orders; starting lays the grid out for the current price.
    void switched(GridStrategy &strategy, double last, const OrderIdSource &ids) const;
    [[nodiscard]] TradedStep trade(GridStrategy &strategy, const MarketSnapshot &market,
                                   std::int64_t now, std::int64_t dayStart,
                                   const OrderIdSource &ids) const;
};

extern template class StrategyBook<GridKind>;
using GridBook = StrategyBook<GridKind>;

} // namespace sandbox
