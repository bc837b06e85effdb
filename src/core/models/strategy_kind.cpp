/*
 * Maps each strategy kind to its fixed label; a value outside the enum gives a null string.
 */
#include "core/models/strategy_kind.h"

QString strategyTypeLabel(StrategyType type)
{
    switch (type) {
    case StrategyType::grid:
        return QStringLiteral("网格");
    case StrategyType::dca:
        return QStringLiteral("定投");
    case StrategyType::whaleoi:
        return QStringLiteral("持仓分析");
    }
    return {};
}
