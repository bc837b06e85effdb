/*
 * Turns one set of statistics and trades into a flat list whose rows differ in kind, and answers
 * the delegate's roles for them. The layout rests on two facts, whether there are statistics and
 * whether there are trades: rowCount, kindAt and data each derive their row arithmetic from these
 * and have to agree. setContent replaces both members at once and tells the views about it with
 * the smallest fitting signal, a reset when the layout changes and row changes at the end
 * otherwise.
 */
#include "app/whaleoi/whaleoi_history_model.h"

#include "app/theme/whaleoi_style.h"

#include <algorithm>

WhaleOIHistoryModel::WhaleOIHistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{}

// A list has no children, so a valid parent gives 0. At the top there is at least one row: no
// trades count as one row for the message, and statistics with three trades make 4.
int WhaleOIHistoryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int body = m_trades.isEmpty() ? 1 : static_cast<int>(m_trades.size());
    return (m_stats ? 1 : 0) + body;
}

// Expects a row below rowCount(). With statistics but no trades, row 0 is the card and row 1 the
// message.
WhaleOIHistoryModel::Kind WhaleOIHistoryModel::kindAt(int row) const
{
    if (m_stats && row == 0)
        return Kind::stats;
    return m_trades.isEmpty() ? Kind::empty : Kind::trade;
}

QVariant WhaleOIHistoryModel::data(const QModelIndex &index, int role) const
{
    // Also turns away rows past the end, so the trade lookup below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const Kind kind = kindAt(row);
    const int margin = WhaleOIStyle::get().listMargin;
    switch (role) {
    case KindRole:
        return static_cast<int>(kind);
    case TopInsetRole: {
        // The list's margin above the first row, and the gap under the statistics card.
        const int firstBody = m_stats ? 1 : 0;
        if (kind == Kind::stats)
            return margin;
        // With a margin of 16, say, the first row after the statistics gets 16, and without
        // statistics it gets 32. Later rows get 0, as the delegate adds the gap under each trade
        // itself.
        if (row == firstBody)
            return (m_stats ? 0 : margin) + margin;
        return 0;
    }
    default:
        break;
    }

    // The kind is settled before the other roles are read, so m_stats is known to hold a value
    // here. Roles of other cards give an invalid value.
    if (kind == Kind::stats) {
        const WhaleOIStats &s = *m_stats;
        switch (role) {
        case ProfitTextRole:
            return s.profitText();
        case ProfitLossRole:
            return s.profitIsLoss();
        case TradeCountRole:
            return s.totalTrades;
        case WinRateTextRole:
            return s.winRateText();
        case GrossProfitRole:
            return s.grossProfitText();
        case FeeRole:
            return s.feeText();
        default:
            return {};
        }
    }
    if (kind == Kind::empty)
        return role == EmptyTextRole ? QVariant(QStringLiteral("暂无历史交易记录")) : QVariant();

    // The statistics card shifts the trades down by one: with it, row 3 shows trade 2, without it,
    // trade 3.
    const TradeTexts &entry = m_trades.at(row - (m_stats ? 1 : 0));
    const WhaleOITrade &t = entry.trade;
    switch (role) {
    case Qt::DisplayRole:
    case SymbolRole:
        return t.symbol;
    case SideTextRole:
        return t.sideText();
    case IsLongRole:
        return t.isLong;
    case ResultTextRole:
        return t.pnlText();
    case ResultLossRole:
        return t.pnlIsLoss();
    case TimesTextRole:
        // Built once in setContent, because the text depends on the `now` given there and data
        // runs at each paint.
        return entry.times;
    case HoldTextRole:
        return QStringLiteral("持仓 ") + t.holdTime;
    case EntryPriceLineRole:
        return QStringLiteral("开仓价: ") + t.entryPrice;
    case ClosePriceLineRole:
        return QStringLiteral("平仓价: ") + t.closePrice;
    case OiLineRole:
        return QStringLiteral("开仓OI: ") + t.oiText();
    case CvdLineRole:
        return QStringLiteral("开仓CVD: ") + t.cvdText();
    case FundingLineRole:
        return QStringLiteral("开仓资金费: ") + t.fundingText();
    case ReasonLineRole:
        return QStringLiteral("平仓原因: ") + t.resultWord();
    default:
        return {};
    }
}

QHash<int, QByteArray> WhaleOIHistoryModel::roleNames() const
{
    // Starting from the base names keeps the standard roles, such as the one for Qt::DisplayRole,
    // reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(TopInsetRole, "topInset");
    names.insert(ProfitTextRole, "profitText");
    names.insert(ProfitLossRole, "profitLoss");
    names.insert(TradeCountRole, "tradeCount");
    names.insert(WinRateTextRole, "winRateText");
    names.insert(GrossProfitRole, "grossProfit");
    names.insert(FeeRole, "fee");
    names.insert(SideTextRole, "sideText");
    names.insert(IsLongRole, "isLong");
    names.insert(SymbolRole, "symbol");
    names.insert(ResultTextRole, "resultText");
    names.insert(ResultLossRole, "resultLoss");
    names.insert(TimesTextRole, "timesText");
    names.insert(HoldTextRole, "holdText");
    names.insert(EntryPriceLineRole, "entryPriceLine");
    names.insert(ClosePriceLineRole, "closePriceLine");
    names.insert(OiLineRole, "oiLine");
    names.insert(CvdLineRole, "cvdLine");
    names.insert(FundingLineRole, "fundingLine");
    names.insert(ReasonLineRole, "reasonLine");
    names.insert(EmptyTextRole, "emptyText");
    return names;
}

// Takes its arguments by value, so a caller keeps its own lists and the contents can be moved from
// here. The new rows are prepared before the first signal, which keeps the time between each begin
// and end call short.
void WhaleOIHistoryModel::setContent(std::optional<WhaleOIStats> stats, QList<WhaleOITrade> trades,
                                     const QDateTime &now)
{
    QList<TradeTexts> texts;
    texts.reserve(trades.size());
    for (WhaleOITrade &trade : trades) {
        // One `now` serves the whole list. The text is made before the next statement moves the
        // trade away.
        QString times = whaleOITimeText(trade.entryTime, now) + QStringLiteral(" 开 · ") +
                        whaleOITimeText(trade.closeTime, now) + QStringLiteral(" 平");
        texts.append(TradeTexts{std::move(trade), std::move(times)});
    }

    const int oldRows = rowCount();
    // With the same shape each row index keeps its kind, and the list can differ only in how many
    // trades stand at its end.
    const bool sameShape =
        m_stats.has_value() == stats.has_value() && m_trades.isEmpty() == texts.isEmpty();
    if (!sameShape) {
        // The statistics card came or went, or the list emptied or filled: every row moves.
        beginResetModel();
        m_stats = std::move(stats);
        m_trades = std::move(texts);
        endResetModel();
        return;
    }

    // Counts as rowCount() does, but for the new content, which must not be in the members before
    // the begin call.
    const int newRows = (stats ? 1 : 0) + (texts.isEmpty() ? 1 : static_cast<int>(texts.size()));
    if (newRows < oldRows) {
        // Going from 5 to 3 trades under a statistics card, 6 rows become 4, so rows 4 and 5 are
        // removed. The range is inclusive.
        beginRemoveRows({}, newRows, oldRows - 1);
        m_stats = std::move(stats);
        m_trades = std::move(texts);
        endRemoveRows();
    } else if (newRows > oldRows) {
        // The new rows are announced at the end even if the new trades came first in the list. The
        // dataChanged below makes the earlier rows show their new content.
        beginInsertRows({}, oldRows, newRows - 1);
        m_stats = std::move(stats);
        m_trades = std::move(texts);
        endInsertRows();
    } else {
        m_stats = std::move(stats);
        m_trades = std::move(texts);
    }
    // Rows present both before and after may hold other trades now, so they are all reported as
    // changed. The inserted ones need no such signal.
    const int common = std::min(oldRows, newRows);
    if (common > 0)
        Q_EMIT dataChanged(index(0), index(common - 1));
}
