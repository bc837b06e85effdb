// The main view of the grid detail screen: price and controls, the buy, sell, profit and position
// cards, the order counts, the entry to the pending orders, the parameters and the entry to the
// trade history.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/detail_sections.h"
#include "app/strategy/exchange_profile.h"

#include <QWidget>

class DetailControls;
class QLabel;
class StatCard;

// The market a grid strategy trades, as its detail names it: OKX by the instrument of its config,
// Binance by the record's display id.
[[nodiscard]] QString gridMarketOf(const Strategy &strategy, Exchange exchange);

class GridDetailMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridDetailMain)

public:
    explicit GridDetailMain(const ExchangeProfile &profile, QWidget *parent = nullptr);

    [[nodiscard]] DetailControls *controls() const { return m_controls; }
    // Every figure from `strategy`, priced at `price`.
    void setStrategy(const Strategy &strategy, double price, bool running);

Q_SIGNALS:
    void pendingClicked();
    void historyClicked();

private:
    const Exchange m_exchange;
    DetailControls *m_controls;
    ProfitCards m_profit;
    OrderSummary m_orders;
    StatCard *m_position;
    StatCard *m_params;
    QLabel *m_net;
    QLabel *m_netMoney;
};
