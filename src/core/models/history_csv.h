// The exported CSV text of each history the window lists: the grid and DCA trade histories, the
// Whale OI closed trades and the funding history. Headers follow the screens' labels; times are
// written in `zone`, or in local time without one.
#pragma once

#include "core/models/funding_rate.h"
#include "core/models/strategy.h"
#include "core/models/whaleoi_history.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

#include <optional>

// Grid or DCA orders in the order given: time, side, price and quantity. `quantities` holds
// the quantity of each order as the history cards count it (an OKX contract strategy counts
// amount x contract value); an order beyond its end counts its amount.
[[nodiscard]] QByteArray orderHistoryCsv(const QList<OrderInfo> &orders,
                                         const QList<double> &quantities = {},
                                         const std::optional<QTimeZone> &zone = {});

// Closed Whale OI trades in the order given.
[[nodiscard]] QByteArray whaleOITradesCsv(const QList<WhaleOITrade> &trades,
                                          const std::optional<QTimeZone> &zone = {});

// Past fundings of one contract in the order given; the rate as a fraction per period.
[[nodiscard]] QByteArray fundingHistoryCsv(const QList<FundingHistoryRecord> &records,
                                           const std::optional<QTimeZone> &zone = {});
