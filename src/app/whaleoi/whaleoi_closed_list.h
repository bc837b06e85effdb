// The list of a Whale OI strategy's closed positions in the history sheet: a model that shows
// the positions last first, and the delegate that paints each one as a small card.
#pragma once

#include "core/models/whaleoi_detail.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

namespace whaleoi {

// A result in USDT with two decimals, "+" in front when above 0: "+20.00 USDT".
[[nodiscard]] QString signedUsdt(double value);

} // namespace whaleoi

class WhaleOIClosedListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIClosedListModel)

public:
    enum Role {
        SideRole = Qt::UserRole + 1, // side and size: "BUY 2.0"
        IsLongRole,
        ResultRole,
        EntryRole, // "入场: 100"
        ExitRole,  // "出场: 110"
        HoldRole,  // "持仓时长: 1h 5m"
        PnlRole,   // "平仓盈亏: +20.00 USDT"
        PnlLossRole,
    };

    // The positions in the order the server sent them; row 0 is the last of them.
    explicit WhaleOIClosedListModel(QList<WhaleOIClosedPosition> positions,
                                    QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<WhaleOIClosedPosition> m_positions;
};

class WhaleOIClosedItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIClosedItemDelegate)

public:
    explicit WhaleOIClosedItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;
};
