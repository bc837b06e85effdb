// The funding rates tab of the main screen.
#pragma once

#include <QWidget>

class FundingRatesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingRatesPage)

public:
    explicit FundingRatesPage(QWidget *parent = nullptr);
};
