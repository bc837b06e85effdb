// The kinds of strategy the service runs and the two exchanges they run on.
#pragma once

#include <QString>

// The strategy kinds, in the order the hub's selector lists them.
enum class StrategyType { grid, dca, whaleoi };

// The selector's label of a kind: "网格", "定投", "持仓分析".
[[nodiscard]] QString strategyTypeLabel(StrategyType type);

enum class Exchange { binance, okx };
