// Painting of the funding tables: the heading row, the rate rows and the history rows. Each row
// is painted whole by its delegate from the funding style; heading and rows share one column
// split so their columns line up.
#pragma once

#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <initializer_list>
#include <memory>

// `area` cut into columns whose widths follow `weights`; the last column takes what rounding
// leaves.
[[nodiscard]] QList<QRect> splitColumns(const QRect &area, const QList<int> &weights);

// The weights of the rate table ("币种", "费率", "交易所", "周期") and of the history table
// ("时间", "费率", "分布").
[[nodiscard]] const QList<int> &rateColumnWeights();
[[nodiscard]] const QList<int> &historyColumnWeights();

// The labels above a table, in the table's columns.
class TableHeading final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableHeading)

public:
    TableHeading(QStringList labels, QList<int> weights, QWidget *parent = nullptr);

    [[nodiscard]] const QStringList &labels() const { return m_labels; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
    QList<int> m_weights;
};

// One funding rate: the coin over "/ USDT", the rate over the next funding time, the exchange
// chip and the interval chip; and the line that closes the list with the count of rates. Each
// text is laid out (shaped, elided, its fallback fonts found) once per column width and each chip
// drawn once, then reused by every repaint: a search keystroke repaints the whole viewport.
class FundingRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingRowDelegate)

public:
    explicit FundingRowDelegate(QObject *parent = nullptr);
    ~FundingRowDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

private:
    struct Layouts;
    std::unique_ptr<Layouts> m_layouts; // filled while painting
};

// One past funding: its time, its rate and its distribution bar, on a stripe every other row.
class FundingHistoryDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingHistoryDelegate)

public:
    explicit FundingHistoryDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

    // Where the bar of a row in `cell` goes: its track, and the filled part from the left.
    [[nodiscard]] static QRectF trackRect(const QRect &cell);
    [[nodiscard]] static QRectF barRect(const QRect &cell, double fraction);

private:
    QFont m_timeFont;
    QFont m_rateFont;
};
