// The rows of the funding rates table: the query and sort order that pick them, and the list
// model the table shows. A new pick updates the rows in place, so the view keeps its scroll.
#pragma once

#include "core/models/funding_rate.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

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

// The rates of one load, ready for the search keystrokes: the upper-case forms the search
// compares and the order of each sort mode are made once per load, not on every keystroke.
// filtered() picks rows exactly as filteredRates does.
class FundingSearch final
{
public:
    FundingSearch() = default;
    explicit FundingSearch(QList<FundingRate> rates);

    [[nodiscard]] const QList<FundingRate> &rates() const { return m_rates; }
    [[nodiscard]] QList<FundingRate> filtered(const QString &query, FundingSortMode mode) const;

private:
    static constexpr std::size_t kModes = 3;
    // The indices of all rates in the order of `mode`, sorted on first use.
    [[nodiscard]] const std::vector<qsizetype> &orderOf(FundingSortMode mode) const;

    QList<FundingRate> m_rates;
    QStringList m_upperInstIds;
    QStringList m_upperSymbols; // empty where the coin begins the id: the id's match covers it
    mutable std::array<std::optional<std::vector<qsizetype>>, kModes> m_orders;
    mutable std::array<std::optional<QList<FundingRate>>, kModes> m_everyRow; // a blank query
};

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
    // The texts a row shows, made when it is first painted and kept until the row changes: a
    // repaint then formats no rate and converts no time.
    struct RowTexts
    {
        QString rate;
        QString nextTime;
        QString interval;
    };
    [[nodiscard]] const RowTexts &textsAt(int row) const;

    QList<FundingRate> m_rows;
    qsizetype m_counted = 0;                        // the number the count row shows
    mutable QList<std::optional<RowTexts>> m_texts; // one per row
};
