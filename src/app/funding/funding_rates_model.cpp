/*
 * Searches and sorts the current funding rates and presents the result as list rows, followed by
 * one row that tells their number. FundingSearch keeps a fixed set of rates and remembers each
 * sort order it has worked out, so typing a query only filters. FundingRatesModel takes the
 * resulting rows in setRows() and turns the difference to the old ones into removes, changes and
 * inserts instead of a reset. Its display texts are made on first request and dropped when their
 * row changes.
 */
#include "app/funding/funding_rates_model.h"

#include "app/funding/funding_texts.h"
#include "app/widgets/text_label.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Decides whether setRows() may keep a row and its cached texts. The rates are compared exactly,
// so even the smallest change counts.
bool sameRow(const FundingRate &a, const FundingRate &b)
{
    return a.rate == b.rate && a.nextFundingTime == b.nextFundingTime &&
           a.fundingIntervalHours == b.fundingIntervalHours && a.instId == b.instId &&
           a.exchange == b.exchange && a.ratePct == b.ratePct;
}

} // namespace

const QList<FundingSortOption> &fundingSortOptions()
{
    static const QList<FundingSortOption> options{
        {FundingSortMode::RateAsc, QStringLiteral("rate-asc"), QStringLiteral("费率 低→高")},
        {FundingSortMode::RateDesc, QStringLiteral("rate-desc"), QStringLiteral("费率 高→低")},
        {FundingSortMode::NameAsc, QStringLiteral("name-asc"), QStringLiteral("币种 A→Z")},
    };
    return options;
}

// Builds a search for this one call, upper-casing and sorting everything again. For repeated
// queries on the same rates, keep a FundingSearch instead.
QList<FundingRate> filteredRates(const QList<FundingRate> &rates, const QString &query,
                                 FundingSortMode mode)
{
    return FundingSearch(rates).filtered(query, mode);
}

// Upper-cases ids and symbols once, so that a query needs no case conversion per row. Both lists
// run parallel to m_rates and share its indexes.
FundingSearch::FundingSearch(QList<FundingRate> rates)
    : m_rates(std::move(rates))
{
    m_upperInstIds.reserve(m_rates.size());
    m_upperSymbols.reserve(m_rates.size());
    for (const FundingRate &rate : std::as_const(m_rates)) {
        const QString id = rate.instId.toUpper();
        const QString coin = rate.symbol.toUpper();
        m_upperInstIds << id;
        // An id such as "BTC-USDT" begins with its symbol "BTC", so whatever matches the symbol
        // matches the id too. The empty string marks that the symbol needs no search of its own.
        m_upperSymbols << (id.startsWith(coin) ? QString() : coin);
    }
}

// Returns row indexes into m_rates in the order of the mode, sorted on the first request and
// reused afterwards. The reference points into this object's cache, so it must not outlive the
// search.
const std::vector<qsizetype> &FundingSearch::orderOf(FundingSortMode mode) const
{
    // The enum value is the slot in the cache, so a new mode also needs room in m_orders and
    // m_everyRow.
    std::optional<std::vector<qsizetype>> &order = m_orders.at(static_cast<std::size_t>(mode));
    if (order)
        return *order;
    order.emplace(static_cast<size_t>(m_rates.size()));
    // Starts from the order of the service: 0, 1, 2 and so on.
    std::iota(order->begin(), order->end(), qsizetype(0));
    // Stable, so equal rates keep the service order (OKX rows, then Binance rows). A stable
    // order of all rows, filtered, is the stable order of the filtered rows.
    const auto rateOf = [this](qsizetype i) {
        return m_rates.at(i).rate;
    };
    switch (mode) {
    case FundingSortMode::RateAsc:
        std::stable_sort(order->begin(), order->end(),
                         [&](qsizetype a, qsizetype b) { return rateOf(a) < rateOf(b); });
        break;
    case FundingSortMode::RateDesc:
        std::stable_sort(order->begin(), order->end(),
                         [&](qsizetype a, qsizetype b) { return rateOf(a) > rateOf(b); });
        break;
    case FundingSortMode::NameAsc:
        // Code-unit order; a coin listed on both exchanges shows its "BN" row first.
        std::stable_sort(order->begin(), order->end(), [this](qsizetype a, qsizetype b) {
            const FundingRate &x = m_rates.at(a);
            const FundingRate &y = m_rates.at(b);
            if (const int bySymbol = QString::compare(x.symbol, y.symbol); bySymbol != 0)
                return bySymbol < 0;
            return QString::compare(x.exchange, y.exchange) < 0;
        });
        break;
    }
    return *order;
}

QList<FundingRate> FundingSearch::filtered(const QString &query, FundingSortMode mode) const
{
    // Spaces around the query are ignored, so " btc " searches for "BTC" and a query of spaces
    // alone counts as empty.
    const QString needle = query.trimmed().toUpper();
    const std::vector<qsizetype> &order = orderOf(mode);
    std::optional<QList<FundingRate>> &everyRow = m_everyRow.at(static_cast<std::size_t>(mode));
    if (needle.isEmpty() && everyRow)
        return *everyRow; // shared, not copied
    QList<FundingRate> out;
    // Space is reserved just for the unfiltered list, whose size is known; with a query the number
    // of matches is not.
    out.reserve(needle.isEmpty() ? m_rates.size() : 0);
    for (const qsizetype i : order) {
        if (needle.isEmpty() || m_upperInstIds.at(i).contains(needle) ||
            (!m_upperSymbols.at(i).isEmpty() && m_upperSymbols.at(i).contains(needle)))
            out.append(m_rates.at(i));
    }
    // Keeps the full list of this mode, so clearing the query later costs neither a walk nor a
    // copy of the rows.
    if (needle.isEmpty())
        everyRow = out;
    return out;
}

FundingRatesModel::FundingRatesModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int FundingRatesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_rows.isEmpty())
        return 0;
    // One more than the rates, for the count row at the end. Without rates there is no count row
    // either, so the list is then really empty.
    return rateCount() + 1;
}

QString FundingRatesModel::countText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" 个交易对");
}

QVariant FundingRatesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row after the last rate is the count row. It has to be handled before m_rows.at() below,
    // which it would overrun.
    if (index.row() == rateCount()) {
        // m_counted, not the current number of rates: it changes only at the end of setRows(),
        // together with its own dataChanged.
        if (role == Qt::DisplayRole)
            return countText(m_counted);
        if (role == CountLineRole)
            return true;
        return {};
    }
    const FundingRate &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.symbol;
    case Qt::ToolTipRole:
        return plainToolTip(row.instId);
    case InstIdRole:
        return row.instId;
    case ExchangeRole:
        return row.exchange;
    case RateRole:
        return row.rate;
    case RateTextRole:
        return textsAt(index.row()).rate;
    case NextTimeTextRole:
        return textsAt(index.row()).nextTime;
    case IntervalTextRole:
        return textsAt(index.row()).interval;
    case CountLineRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags FundingRatesModel::flags(const QModelIndex &index) const
{
    // An invalid index is left to the base class, since its row of -1 stands for no entry.
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    // The count row is text, not an entry: nothing to pick.
    if (index.row() == rateCount())
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return QAbstractListModel::flags(index) | Qt::ItemNeverHasChildren;
}

// Formats the texts of a row on first use, so rows that are never shown cost nothing. The
// reference is good until the next setRows(), which may drop or move the entries.
const FundingRatesModel::RowTexts &FundingRatesModel::textsAt(int row) const
{
    std::optional<RowTexts> &texts = m_texts[row];
    if (!texts) {
        const FundingRate &rate = m_rows.at(row);
        texts = RowTexts{fundingRateText(rate.rate, rate.ratePct),
                         QStringLiteral("下次 ") + fmtNextTime(rate.nextFundingTime),
                         fmtInterval(rate.fundingIntervalHours)};
    }
    return *texts;
}

QHash<int, QByteArray> FundingRatesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ExchangeRole, "exchange");
    names.insert(InstIdRole, "instId");
    names.insert(RateRole, "rate");
    names.insert(RateTextRole, "rateText");
    names.insert(NextTimeTextRole, "nextTimeText");
    names.insert(IntervalTextRole, "intervalText");
    names.insert(CountLineRole, "countLine");
    return names;
}

// Moves the model from the old rows to the new ones by position: surplus rows go, differing rows
// are replaced, extra rows are added. Views therefore keep their scroll position where a reset
// would lose it. m_texts must stay as long as m_rows throughout.
void FundingRatesModel::setRows(QList<FundingRate> rows)
{
    const int oldCount = rateCount();
    const auto newCount = static_cast<int>(rows.size());
    // The count row comes and goes with the first and the last rate.
    if (newCount == 0 || oldCount == 0) {
        // Equal counts in this branch mean that both are 0: nothing to announce.
        if (oldCount == newCount)
            return;
        // With 3 rates the rows are 0 to 2 and the count row is 3, so the last row equals the
        // number of rates.
        const int last = std::max(oldCount, newCount); // the rates and the count row
        if (newCount == 0) {
            beginRemoveRows(QModelIndex(), 0, last);
            m_rows.clear();
            m_texts.clear();
            m_counted = 0;
            endRemoveRows();
        } else {
            beginInsertRows(QModelIndex(), 0, last);
            m_rows = std::move(rows);
            m_texts = QList<std::optional<RowTexts>>(newCount);
            m_counted = newCount;
            endInsertRows();
        }
        return;
    }
    if (newCount < oldCount) {
        // From 5 rates to 3, rows 3 and 4 go and the count row slides from 5 to 3.
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_rows.remove(newCount, oldCount - newCount);
        m_texts.remove(newCount, oldCount - newCount);
        endRemoveRows();
    }
    int firstChanged = -1;
    int lastChanged = -1;
    // Only the positions that both lists have are compared; rows beyond them were removed above or
    // are inserted below.
    for (int i = 0; i < std::min(oldCount, newCount); ++i) {
        if (sameRow(m_rows.at(i), rows.at(i)))
            continue;
        m_rows[i] = rows.at(i);
        // The cached texts belong to the old rate and are made anew when next asked for.
        m_texts[i].reset();
        if (firstChanged < 0)
            firstChanged = i;
        lastChanged = i;
    }
    // One signal spans all changes: if rows 1 and 4 differ, 1 to 4 are announced, including the
    // unchanged 2 and 3.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
    if (newCount > oldCount) {
        // The new rates go in before the count row, which stood at oldCount and is pushed down by
        // them.
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_rows.append(rows.mid(oldCount));
        // The added entries are empty optionals, so textsAt() formats them on demand.
        m_texts.resize(newCount);
        endInsertRows();
    }
    // The count row moved with the inserts and removes; only now does it tell the new count.
    if (m_counted != newCount) {
        m_counted = newCount;
        Q_EMIT dataChanged(index(newCount), index(newCount), {Qt::DisplayRole});
    }
}
