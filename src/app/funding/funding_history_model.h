// The records of the funding history table, newest first, with the statistics over them and the
// size of each record's distribution bar.
#pragma once

#include "core/models/funding_rate.h"

#include <QAbstractListModel>
#include <QList>

class FundingHistoryModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingHistoryModel)

public:
    enum Role {
        FundingTimeRole = Qt::UserRole + 1, // ms since the epoch
        TimeTextRole,                       // "03/14 08:00"
        RateRole,                           // the rate as a fraction (double)
        RateTextRole,                       // "+0.0100%"
        BarFractionRole,                    // part of the track the bar covers, 0.05 to 1
    };

    explicit FundingHistoryModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Takes the records in any order and keeps them newest first.
    void setRecords(QList<FundingHistoryRecord> records);
    [[nodiscard]] const QList<FundingHistoryRecord> &records() const { return m_records; }

    // Each 0 without records.
    [[nodiscard]] double avgRate() const { return m_avg; }
    [[nodiscard]] double maxRate() const { return m_max; }
    [[nodiscard]] double minRate() const { return m_min; }
    [[nodiscard]] double maxAbsRate() const;

    // The bar of `rate` against the largest size: at least a 5 % stub, also when every rate is 0.
    [[nodiscard]] static double barFraction(double rate, double maxAbsRate);

private:
    QList<FundingHistoryRecord> m_records;
    double m_avg = 0;
    double m_max = 0;
    double m_min = 0;
};
