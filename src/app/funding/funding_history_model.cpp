/*
 * Serves past funding rates to a list view, one row per record, as raw values and as ready texts.
 * setRecords() replaces everything at once: it sorts, then recomputes average, highest and lowest
 * inside one model reset, so views never see new rows with old statistics. The bar sizes in data()
 * are derived from those statistics.
 */
#include "app/funding/funding_history_model.h"

#include "app/funding/funding_texts.h"

#include <algorithm>
#include <cmath>

FundingHistoryModel::FundingHistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int FundingHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant FundingHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FundingHistoryRecord &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TimeTextRole:
        return fmtFundingTime(record.fundingTime);
    case FundingTimeRole:
        return record.fundingTime;
    case RateRole:
        return record.rate;
    case RateTextRole:
        return fundingRateText(record.rate, record.ratePct);
    case BarFractionRole:
        return barFraction(record.rate, maxAbsRate());
    default:
        return {};
    }
}

QHash<int, QByteArray> FundingHistoryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(FundingTimeRole, "fundingTime");
    names.insert(TimeTextRole, "timeText");
    names.insert(RateRole, "rate");
    names.insert(RateTextRole, "rateText");
    names.insert(BarFractionRole, "barFraction");
    return names;
}

void FundingHistoryModel::setRecords(QList<FundingHistoryRecord> records)
{
    // Stable, so records with the same time keep the order they came in.
    std::stable_sort(records.begin(), records.end(),
                     [](const FundingHistoryRecord &a, const FundingHistoryRecord &b) {
                         return a.fundingTime > b.fundingTime;
                     });
    beginResetModel();
    m_records = std::move(records);
    m_avg = m_max = m_min = 0;
    if (!m_records.isEmpty()) {
        double sum = 0;
        // Starting from the first rate rather than 0 matters when all rates share a sign: for
        // -0.0003 and -0.0001 the highest is -0.0001, not 0.
        m_max = m_min = m_records.first().rate;
        for (const FundingHistoryRecord &record : std::as_const(m_records)) {
            sum += record.rate;
            m_max = std::max(m_max, record.rate);
            m_min = std::min(m_min, record.rate);
        }
        m_avg = sum / static_cast<double>(m_records.size());
    }
    endResetModel();
}

double FundingHistoryModel::maxAbsRate() const
{
    return std::max(std::abs(m_max), std::abs(m_min));
}

double FundingHistoryModel::barFraction(double rate, double maxAbsRate)
{
    // The sign is dropped: -0.0002 against 0.0004 gives 0.5. A zero maximum would divide by zero,
    // so it yields 0, which the floor below lifts to 0.05.
    const double f = maxAbsRate > 0 ? std::abs(rate) / maxAbsRate : 0;
    return std::max(f, 0.05);
}
