#include "app/funding/funding_rates_model.h"

#include "app/funding/funding_texts.h"
#include "app/widgets/text_label.h"
#include "app/funding/funding_texts.h"

#include <algorithm>

namespace {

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

QList<FundingRate> filteredRates(const QList<FundingRate> &rates, const QString &query,
                                 FundingSortMode mode)
{
    const QString needle = query.trimmed().toUpper();
    QList<FundingRate> out;
    if (needle.isEmpty()) {
        out = rates;
    } else {
        out.reserve(rates.size());
        for (const FundingRate &rate : rates) {
            if (rate.instId.toUpper().contains(needle) || rate.symbol.toUpper().contains(needle))
                out.append(rate);
        }
    }
    // Stable, so equal rates keep the service order (OKX rows, then Binance rows).
    switch (mode) {
    case FundingSortMode::RateAsc:
        std::stable_sort(out.begin(), out.end(), [](const FundingRate &a, const FundingRate &b) {
            return a.rate < b.rate;
        });
        break;
    case FundingSortMode::RateDesc:
        std::stable_sort(out.begin(), out.end(), [](const FundingRate &a, const FundingRate &b) {
            return a.rate > b.rate;
        });
        break;
    case FundingSortMode::NameAsc:
        // Code-unit order; a coin listed on both exchanges shows its "BN" row first.
        std::stable_sort(out.begin(), out.end(), [](const FundingRate &a, const FundingRate &b) {
            if (const int bySymbol = QString::compare(a.symbol, b.symbol); bySymbol != 0)
                return bySymbol < 0;
            return QString::compare(a.exchange, b.exchange) < 0;
        });
        break;
    }
    return out;
}

FundingRatesModel::FundingRatesModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int FundingRatesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_rows.isEmpty())
        return 0;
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
    if (index.row() == rateCount()) {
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
        return fundingRateText(row.rate, row.ratePct);
    case NextTimeTextRole:
        return QStringLiteral("下次 ") + fmtNextTime(row.nextFundingTime);
    case IntervalTextRole:
        return fmtInterval(row.fundingIntervalHours);
    case CountLineRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags FundingRatesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    // The count row is text, not an entry: nothing to pick.
    if (index.row() == rateCount())
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return QAbstractListModel::flags(index) | Qt::ItemNeverHasChildren;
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

void FundingRatesModel::setRows(QList<FundingRate> rows)
{
    const int oldCount = rateCount();
    const auto newCount = static_cast<int>(rows.size());
    // The count row comes and goes with the first and the last rate.
    if (newCount == 0 || oldCount == 0) {
        if (oldCount == newCount)
            return;
        const int last = std::max(oldCount, newCount); // the rates and the count row
        if (newCount == 0) {
            beginRemoveRows(QModelIndex(), 0, last);
            m_rows.clear();
            m_counted = 0;
            endRemoveRows();
        } else {
            beginInsertRows(QModelIndex(), 0, last);
            m_rows = std::move(rows);
            m_counted = newCount;
            endInsertRows();
        }
        return;
    }
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_rows.remove(newCount, oldCount - newCount);
        endRemoveRows();
    }
    int firstChanged = -1;
    int lastChanged = -1;
    for (int i = 0; i < std::min(oldCount, newCount); ++i) {
        if (sameRow(m_rows.at(i), rows.at(i)))
            continue;
        m_rows[i] = rows.at(i);
        if (firstChanged < 0)
            firstChanged = i;
        lastChanged = i;
    }
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
    if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_rows.append(rows.mid(oldCount));
        endInsertRows();
    }
    // The count row moved with the inserts and removes; only now does it tell the new count.
    if (m_counted != newCount) {
        m_counted = newCount;
        Q_EMIT dataChanged(index(newCount), index(newCount), {Qt::DisplayRole});
    }
}
