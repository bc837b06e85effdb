// The exported CSV text of each history the window lists: the grid and DCA trade histories, the
// Whale OI closed trades and the funding history. Headers follow the screens' labels; times are
// written in `zone` (the local zone by default).
#pragma once

#include "core/models/funding_rate.h"
#include "core/models/strategy.h"
#include "core/models/whaleoi_history.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

// Grid or DCA orders in the order given: time, side, price and quantity. `quantityFactor`
// turns an order amount into the quantity the history cards show (the contract value of an
// OKX contract strategy, otherwise 1).
[[nodiscard]] QByteArray orderHistoryCsv(const QList<OrderInfo> &orders, double quantityFactor = 1,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());

// Closed Whale OI trades in the order given.
[[nodiscard]] QByteArray whaleOITradesCsv(const QList<WhaleOITrade> &trades,
                                          const QTimeZone &zone = QTimeZone::systemTimeZone());

// Past fundings of one contract in the order given; the rate as a fraction per period.
[[nodiscard]] QByteArray fundingHistoryCsv(const QList<FundingHistoryRecord> &records,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());
