#include "app/funding/funding_row_delegate.h"

#include "app/funding/funding_history_model.h"
#include "app/funding/funding_rates_model.h"
#include "app/theme/funding_style.h"
#include "app/widgets/chip.h"

#include <QPainter>
#include <QPainterPath>

#include <numeric>

QList<QRect> splitColumns(const QRect &area, const QList<int> &weights)
{
    QList<QRect> columns;
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    if (total <= 0)
        return columns;
    int x = area.left();
    int sum = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        sum += weights.at(i);
        const int right = i + 1 == weights.size() ? area.left() + area.width()
                                                  : area.left() + area.width() * sum / total;
        columns.append(QRect(x, area.top(), right - x, area.height()));
        x = right;
    }
    return columns;
}

const QList<int> &rateColumnWeights()
{
    static const QList<int> weights{25, 30, 15, 10};
    return weights;
}

const QList<int> &historyColumnWeights()
{
    static const QList<int> weights{3, 3, 2};
    return weights;
}

TableHeading::TableHeading(QStringList labels, QList<int> weights, QWidget *parent)
    : QWidget(parent)
    , m_labels(std::move(labels))
    , m_weights(std::move(weights))
{
    setFont(AppTheme::dark().textFont(FundingStyle::get().headingPx, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TableHeading::sizeHint() const
{
    return {200, fontMetrics().height() + 16};
}

void TableHeading::paintEvent(QPaintEvent *)
{
    const FundingStyle &style = FundingStyle::get();
    QPainter painter(this);
    painter.setPen(style.heading);
    const QList<QRect> cells =
        splitColumns(rect().adjusted(style.padX, 0, -style.padX, 0), m_weights);
    for (qsizetype i = 0; i < cells.size() && i < m_labels.size(); ++i) {
        painter.drawText(
            cells.at(i), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(m_labels.at(i), Qt::ElideRight, cells.at(i).width()));
    }
    painter.fillRect(QRect(0, height() - 1, width(), 1), style.rowLine);
}

namespace {

// Two lines in one cell: the main text over a small grey line, centred as a block.
void paintTwoLines(QPainter &painter, const QRect &cell, const QFont &mainFont,
                   const QColor &mainColour, const QString &main, const QFont &smallFont,
                   const QColor &smallColour, const QString &small)
{
    const QFontMetrics mainMetrics(mainFont);
    const QFontMetrics smallMetrics(smallFont);
    const int gap = 3;
    const int block = mainMetrics.height() + gap + smallMetrics.height();
    const int top = cell.top() + (cell.height() - block) / 2;
    const int width = cell.width() - 4;
    painter.setFont(mainFont);
    painter.setPen(mainColour);
    painter.drawText(QRect(cell.left(), top, width, mainMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     mainMetrics.elidedText(main, Qt::ElideRight, width));
    painter.setFont(smallFont);
    painter.setPen(smallColour);
    painter.drawText(
        QRect(cell.left(), top + mainMetrics.height() + gap, width, smallMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(small, Qt::ElideRight, width));
}

// A chip at the left of its cell, centred vertically and never wider than the cell.
void paintChip(QPainter &painter, const QRect &cell, const QString &text, const ChipStyle &style)
{
    QSize size = Chip::sizeFor(text, style);
    size.setWidth(std::min(size.width(), cell.width() - 4));
    if (size.width() <= 0)
        return;
    const QRect box(cell.left(), cell.top() + (cell.height() - size.height()) / 2, size.width(),
                    size.height());
    Chip::paint(painter, box, text, style);
}

} // namespace

FundingRowDelegate::FundingRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    const AppTheme &theme = AppTheme::dark();
    const FundingStyle &style = FundingStyle::get();
    m_symbolFont = theme.textFont(style.symbolPx, QFont::Bold);
    m_rateFont = theme.monoFont(style.ratePx, QFont::Bold);
    m_smallFont = theme.textFont(style.secondaryPx);
    m_countFont = theme.textFont(style.countPx);
}

void FundingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    painter->save();
    const QRect row = option.rect;
    if (FundingRatesModel::isCountLine(index)) {
        painter->setFont(m_countFont);
        painter->setPen(style.countText);
        painter->drawText(
            row.adjusted(style.padX, style.countPadTop, -style.padX, -style.countPadBottom),
            Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, style.rowHover);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.rowLine);

    const QList<QRect> cells =
        splitColumns(row.adjusted(style.padX, 0, -style.padX, -1), rateColumnWeights());
    const double rate = index.data(FundingRatesModel::RateRole).toDouble();
    paintTwoLines(*painter, cells.at(0), m_symbolFont, style.symbol,
                  index.data(Qt::DisplayRole).toString(), m_smallFont, style.secondary,
                  QStringLiteral("/ USDT"));
    paintTwoLines(*painter, cells.at(1), m_rateFont, style.rateColour(rate),
                  index.data(FundingRatesModel::RateTextRole).toString(), m_smallFont,
                  style.secondary, index.data(FundingRatesModel::NextTimeTextRole).toString());
    const QString exchange = index.data(FundingRatesModel::ExchangeRole).toString();
    paintChip(*painter, cells.at(2), exchange, style.exchangeChip(exchange));
    paintChip(*painter, cells.at(3), index.data(FundingRatesModel::IntervalTextRole).toString(),
              style.intervalChip);
    painter->restore();
}

QSize FundingRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    if (FundingRatesModel::isCountLine(index)) {
        return {option.rect.width(),
                style.countPadTop + QFontMetrics(m_countFont).height() + style.countPadBottom};
    }
    return {option.rect.width(), style.rowHeight};
}

FundingHistoryDelegate::FundingHistoryDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    const AppTheme &theme = AppTheme::dark();
    const FundingStyle &style = FundingStyle::get();
    m_timeFont = theme.monoFont(style.historyTimePx);
    m_rateFont = theme.monoFont(style.historyRatePx, QFont::DemiBold);
}

QRectF FundingHistoryDelegate::trackRect(const QRect &cell)
{
    const int h = FundingStyle::get().barHeight;
    return {static_cast<qreal>(cell.left()), cell.top() + (cell.height() - h) / 2.0,
            static_cast<qreal>(cell.width()), static_cast<qreal>(h)};
}

QRectF FundingHistoryDelegate::barRect(const QRect &cell, double fraction)
{
    QRectF bar = trackRect(cell);
    bar.setWidth(bar.width() * std::clamp(fraction, 0.0, 1.0));
    return bar;
}

void FundingHistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const FundingStyle &style = FundingStyle::get();
    painter->save();
    const QRect row = option.rect;
    if (index.row() % 2 == 0)
        painter->fillRect(row, style.stripe);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.historyLine);

    const QList<QRect> cells =
        splitColumns(row.adjusted(style.padX, 0, -style.padX, -1), historyColumnWeights());
    const double rate = index.data(FundingHistoryModel::RateRole).toDouble();
    painter->setFont(m_timeFont);
    painter->setPen(style.secondary);
    painter->drawText(cells.at(0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(FundingHistoryModel::TimeTextRole).toString());
    painter->setFont(m_rateFont);
    painter->setPen(style.rateColour(rate));
    painter->drawText(cells.at(1), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(FundingHistoryModel::RateTextRole).toString());

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const qreal radius = style.barHeight / 2.0;
    painter->setBrush(style.barTrack);
    painter->drawRoundedRect(trackRect(cells.at(2)), radius, radius);
    painter->setBrush(style.barColour(rate));
    painter->drawRoundedRect(
        barRect(cells.at(2), index.data(FundingHistoryModel::BarFractionRole).toDouble()), radius,
        radius);
    painter->restore();
}

QSize FundingHistoryDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &) const
{
    return {option.rect.width(), FundingStyle::get().historyRowHeight};
}
