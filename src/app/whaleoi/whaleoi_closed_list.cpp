/*
 * Turns a strategy's closed positions into list rows and paints each row as a rounded card. The
 * model takes its list in the constructor and hands out finished texts and flags by role; the
 * delegate reads those roles, so wording belongs in data() and layout in paint(). Both sizeHint()
 * and paint() build on the same line-height helpers, gaps and padding, and a change to one has to
 * be matched in the other or the content no longer fits its card.
 */
#include "app/whaleoi/whaleoi_closed_list.h"

#include "core/utils/number_text.h"
#include "app/theme/whaleoi_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace whaleoi {

QString signedUsdt(double value)
{
    // The sign test uses the unrounded value, so 0.001 still gets its plus and 0 gets none.
    return (value > 0 ? QStringLiteral("+") : QString()) + fixedDecimal(value, 2) +
           QStringLiteral(" USDT");
}

} // namespace whaleoi

WhaleOIClosedListModel::WhaleOIClosedListModel(QList<WhaleOIClosedPosition> positions,
                                               QObject *parent)
    : QAbstractListModel(parent)
    , m_positions(std::move(positions))
{}

int WhaleOIClosedListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

QVariant WhaleOIClosedListModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range and indexes of another model, which keeps the at() below within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Counts from the end: with 3 positions, row 0 reads entry 2 and row 2 reads entry 0.
    const WhaleOIClosedPosition &p = m_positions.at(m_positions.size() - 1 - index.row());
    switch (role) {
    case Qt::DisplayRole:
    case SideRole:
        return p.side + QLatin1Char(' ') + shortestDecimal(p.qty);
    case IsLongRole:
        return p.isLong();
    case ResultRole:
        return p.result;
    case EntryRole:
        return QStringLiteral("入场: ") + whaleoi::fmtPriceBySize(p.entryPrice);
    case ExitRole:
        return QStringLiteral("出场: ") + whaleoi::fmtPriceBySize(p.closePrice);
    case HoldRole:
        return QStringLiteral("持仓时长: ") + p.holdTime;
    case PnlRole:
        return QStringLiteral("平仓盈亏: ") + whaleoi::signedUsdt(p.pnlUsdt);
    // A result of exactly 0 is no loss, so it is painted in the profit colour.
    case PnlLossRole:
        return p.pnlUsdt < 0;
    default:
        return {};
    }
}

namespace {

const WhaleOIStyle::Trading &look()
{
    return WhaleOIStyle::get().trading;
}

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

int firstLineHeight()
{
    // The 4 is the chip's vertical padding and must equal the one in paint(). With a side font 18
    // high and a chip font 16 high, the line is 20 high.
    const auto &t = look();
    // The result chip sits on the first line and may be taller than the side's text.
    return std::max(lineHeight(t.sideFont), lineHeight(t.chipFont) + 4);
}

int lineHeightOfRows()
{
    const auto &t = look();
    // The hold time and the result share a line in different fonts, so the taller one sets the
    // height.
    return std::max(lineHeight(t.rowFont), lineHeight(t.rowStrongFont));
}

} // namespace

WhaleOIClosedItemDelegate::WhaleOIClosedItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QSize WhaleOIClosedItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                          const QModelIndex &) const
{
    const auto &t = look();
    const int card =
        2 * t.itemPadding + firstLineHeight() + 2 * t.itemRowGap + 2 * lineHeightOfRows();
    // The gap between cards is part of the row's height; paint() takes it off the bottom again.
    return {option.rect.width(), card + t.itemGap};
}

void WhaleOIClosedItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const auto &t = look();
    // The view uses one painter for many rows, so the font, pen and render hint set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -t.itemGap);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card), t.itemRadius, t.itemRadius);
    painter->fillPath(outline, t.itemFill);

    const QRect inner = card.adjusted(t.itemPadding, t.itemPadding, -t.itemPadding, -t.itemPadding);
    const int first = firstLineHeight();
    const int row = lineHeightOfRows();

    // The result chip on the right of the first line, the side and size on the left. An item
    // without a result word still has its chip, empty, as every item of the list has one.
    const QString result = index.data(WhaleOIClosedListModel::ResultRole).toString();
    const QFontMetrics chipMetrics(t.chipFont);
    // Leaves 6 pixels on each side of the word; an empty result gives a chip 12 wide.
    const int chipWidth = chipMetrics.horizontalAdvance(result) + 12;
    const int chipHeight = chipMetrics.height() + 4;
    // QRect::right() is left + width - 1, hence the + 1: in a box from 0 to 99, a chip 40 wide
    // starts at 60 and ends at 99.
    const QRect chip(inner.right() - chipWidth + 1, inner.top() + (first - chipHeight) / 2,
                     chipWidth, chipHeight);
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chip), t.resultChipRadius, t.resultChipRadius);
    painter->fillPath(chipPath, t.resultChipFill);
    painter->setFont(t.chipFont);
    painter->setPen(t.resultChipText);
    painter->drawText(chip, Qt::AlignCenter, result);
    const bool isLong = index.data(WhaleOIClosedListModel::IsLongRole).toBool();
    painter->setFont(t.sideFont);
    painter->setPen(isLong ? t.profit : t.loss);
    // The side text ends 8 pixels before the chip and is shortened with dots if it is longer.
    const QRect sideBox(inner.left(), inner.top(), chip.left() - 8 - inner.left(), first);
    painter->drawText(sideBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(t.sideFont)
                          .elidedText(index.data(WhaleOIClosedListModel::SideRole).toString(),
                                      Qt::ElideRight, sideBox.width()));

    const QRect second(inner.left(), inner.top() + first + t.itemRowGap, inner.width(), row);
    painter->setFont(t.rowFont);
    painter->setPen(t.muted);
    painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(WhaleOIClosedListModel::EntryRole).toString());
    painter->drawText(second, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(WhaleOIClosedListModel::ExitRole).toString());

    // Still drawn in the row font and muted colour set for the second line, so the hold time has
    // to come before the switch to the strong font.
    const QRect third = second.translated(0, row + t.itemRowGap);
    painter->drawText(third, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(WhaleOIClosedListModel::HoldRole).toString());
    painter->setFont(t.rowStrongFont);
    painter->setPen(index.data(WhaleOIClosedListModel::PnlLossRole).toBool() ? t.loss : t.profit);
    painter->drawText(third, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(WhaleOIClosedListModel::PnlRole).toString());
    painter->restore();
}
