// The main view of the DCA detail screen: price and controls, the buy, sell, net-buy and profit
// cards, the state of the current period, the order counts with the entry to the pending orders,
// the parameters and the entry to the trade history.
#pragma once

#include "core/models/dca_detail_state.h"
#include "app/strategy/detail_sections.h"

#include <QWidget>

class DetailControls;
class StatCard;

class DcaDetailMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DcaDetailMain)

public:
    // `isOkx` adds the product type to the parameters and names the market "产品 ID", not "交易对".
    explicit DcaDetailMain(bool isOkx, QWidget *parent = nullptr);

    [[nodiscard]] DetailControls *controls() const { return m_controls; }
    // Every figure from `state`.
    void setState(const DCADetailState &state);

Q_SIGNALS:
    void pendingClicked();
    void historyClicked();

private:
    const bool m_isOkx;
    DetailControls *m_controls;
    ProfitCards m_profit;
    StatCard *m_netBuy;
    StatCard *m_cycle;
    OrderSummary m_orders;
    StatCard *m_params;
};
