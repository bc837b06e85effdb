// The rows of the Whale OI history list: the statistics card when there are statistics, then
// either the line saying there are no trades or one row per closed trade, in the order received.
// Each row carries the texts its card shows.
#pragma once

#include "core/models/whaleoi_history.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <optional>

class WhaleOIHistoryModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIHistoryModel)

public:
    enum class Kind { stats, empty, trade };

    enum Role {
        KindRole = Qt::UserRole + 1, // Kind as int
        TopInsetRole,                // space above the row's card: list margin, the gap
        // The statistics card.
        ProfitTextRole,  // "+12.30"
        ProfitLossRole,  // bool: the profit is below 0
        TradeCountRole,  // "12"
        WinRateTextRole, // "50.0%"
        GrossProfitRole, // "+12.50"
        FeeRole,         // "-0.20"
        // A trade card.
        SideTextRole,   // "做多", "做空"
        IsLongRole,     // bool
        SymbolRole,     // also Qt::DisplayRole
        ResultTextRole, // "+1.25"
        ResultLossRole, // bool: the result is below 0
        TimesTextRole,  // "03/07 09:05 开 · 03/07 10:00 平"
        HoldTextRole,   // "持仓 1h 5m"
        EntryPriceLineRole,
        ClosePriceLineRole,
        OiLineRole,
        CvdLineRole,
        FundingLineRole,
        ReasonLineRole,
        // The text of the row without trades.
        EmptyTextRole,
    };

    explicit WhaleOIHistoryModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Shows `stats` and `trades`; times that do not read show `now`. Rows of the same kind are
    // updated in place, so the list keeps its place.
    void setContent(std::optional<WhaleOIStats> stats, QList<WhaleOITrade> trades,
                    const QDateTime &now = QDateTime::currentDateTime());

private:
    struct TradeTexts
    {
        WhaleOITrade trade;
        QString times;
    };
    [[nodiscard]] Kind kindAt(int row) const;

    std::optional<WhaleOIStats> m_stats;
    QList<TradeTexts> m_trades;
};
