// Painting of the Whale OI history rows from the Whale OI style: the statistics card with its
// boxed figures, the line saying there are no trades, and the card of one closed trade.
#pragma once

#include <QStyledItemDelegate>

class WhaleOIHistoryDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIHistoryDelegate)

public:
    explicit WhaleOIHistoryDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

    // The heights of the cards, without the space above them.
    [[nodiscard]] static int statsCardHeight();
    [[nodiscard]] static int tradeCardHeight();
};
