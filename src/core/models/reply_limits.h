// How many items of each kind of list the readers keep from one reply. Each bound is far above
// what a real reply holds, and keeps a broken or hostile reply from turning a few MiB of "{},"
// into millions of records.
#pragma once

#include <QJsonArray>
#include <QtGlobal>

#include <algorithm>

namespace reply_limits {

inline constexpr qsizetype kMaxBars = 2'880;          // two days of 1-minute bars
inline constexpr qsizetype kMaxOrders = 10'000;       // orders or trades of one strategy
inline constexpr qsizetype kMaxHistoryItems = 10'000; // closed positions, history trades
inline constexpr qsizetype kMaxFundingRows = 5'000;   // contracts or funding periods of a reply
inline constexpr qsizetype kMaxStrategies = 2'000;    // strategies of one key
inline constexpr qsizetype kMaxTickers = 1'000;       // gainers the tracker follows
inline constexpr qsizetype kMaxPositions = 1'000;     // positions of one Whale OI strategy
inline constexpr qsizetype kMaxBarLogs = 1'000;       // LiqFade evaluation steps

// The items of `items` a reader looks at: the first `cap`.
[[nodiscard]] inline QJsonArray firstItems(const QJsonArray &items, qsizetype cap)
{
    if (items.size() <= cap)
        return items;
    QJsonArray kept;
    for (qsizetype i = 0; i < cap; ++i)
        kept.append(items.at(i));
    return kept;
}

// The last `cap`, for series that come oldest first, where the newest count.
[[nodiscard]] inline QJsonArray lastItems(const QJsonArray &items, qsizetype cap)
{
    if (items.size() <= cap)
        return items;
    QJsonArray kept;
    for (qsizetype i = items.size() - cap; i < items.size(); ++i)
        kept.append(items.at(i));
    return kept;
}

} // namespace reply_limits
