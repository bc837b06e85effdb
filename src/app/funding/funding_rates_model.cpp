#include "app/funding/funding_rates_model.h"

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
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FundingRatesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FundingRate &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.symbol;
    case Qt::ToolTipRole:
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
    default:
        return {};
    }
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
    return names;
}

void FundingRatesModel::setRows(QList<FundingRate> rows)
{
    const auto oldCount = static_cast<int>(m_rows.size());
    const auto newCount = static_cast<int>(rows.size());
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
}
