// The rows of the funding rates table: the query and sort order that pick them, and the list
// model the table shows. A new pick updates the rows in place, so the view keeps its scroll.
#pragma once

#include "core/models/funding_rate.h"

#include <QAbstractListModel>
#include <QList>

enum class FundingSortMode { RateAsc, RateDesc, NameAsc };

struct FundingSortOption
{
    FundingSortMode mode;
    QString value; // "rate-asc", "rate-desc", "name-asc"
    QString label; // as the drop-down shows it
};

// The sort orders in the order the drop-down lists them.
[[nodiscard]] const QList<FundingSortOption> &fundingSortOptions();

// The rows to show: those whose instrument or coin contains the trimmed query in any case (all
// rows for a blank query), sorted by `mode`. Rows that sort equal keep the service order.
[[nodiscard]] QList<FundingRate> filteredRates(const QList<FundingRate> &rates,
                                               const QString &query, FundingSortMode mode);

// One row per rate shown, then, while there is any, a last row that counts them ("6 个交易对"):
// the count closes the scrolling list rather than standing under it.
class FundingRatesModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingRatesModel)

public:
    enum Role {
        ExchangeRole = Qt::UserRole + 1, // "OKX" or "BN"
        InstIdRole,
        RateRole,         // the rate as a fraction (double)
        RateTextRole,     // "+0.0100%"
        NextTimeTextRole, // "下次 08:00"
        IntervalTextRole, // "8h"
        CountLineRole,    // true on the closing count row, whose display text is the count line
    };

    explicit FundingRatesModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rates shown; the count row comes after them.
    [[nodiscard]] const QList<FundingRate> &rows() const { return m_rows; }
    [[nodiscard]] int rateCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] const FundingRate &rateAt(int row) const { return m_rows.at(row); }
    [[nodiscard]] static bool isCountLine(const QModelIndex &index)
    {
        return index.data(CountLineRole).toBool();
    }
    // "6 个交易对"
    [[nodiscard]] static QString countText(qsizetype count);

    // Shows `rows`: rows present before and after are changed in place, the tail is inserted or
    // removed. No reset, so the view keeps its scroll position.
    void setRows(QList<FundingRate> rows);

private:
    QList<FundingRate> m_rows;
    qsizetype m_counted = 0; // the number the count row shows
};
