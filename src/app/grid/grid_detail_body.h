// The detail screen of one grid strategy, written once for both exchanges on the detail frame:
// the main view, the pending orders and the trade history, with start, pause, edit and delete.
// The exchange is a parameter: the profile table says where Binance and OKX differ.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/detail_frame.h"

#include <optional>

class GridDetailMain;
class OrdersView;

class GridDetailBody final : public DetailFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridDetailBody)

public:
    enum class View { main, pending, history };

    // `client` serves the screen's requests; the process-wide one unless a test gives another.
    GridDetailBody(Exchange exchange, Strategy strategy, QWidget *parent = nullptr,
                   ApiClient &client = ApiClient::shared());
    ~GridDetailBody() override;

    [[nodiscard]] Exchange exchange() const { return profile().exchange; }

    [[nodiscard]] View view() const;
    [[nodiscard]] int historyLimit() const;
    [[nodiscard]] bool isRunning() const { return status() == 1; }

private:
    QCoro::Task<Update> fetch(QString keyId) override;
    [[nodiscard]] QString mainTitle() const override;
    void updateViews() override;

    QCoro::Task<OrderListReply> fetchHistory(int limit) const;
    // The detail when one has been loaded, otherwise the strategy passed in.
    [[nodiscard]] const Strategy &strategy() const;
    [[nodiscard]] double price() const;
    [[nodiscard]] int status() const;
    [[nodiscard]] double quantityOf(const OrderInfo &order) const;

    const Strategy m_passed;
    std::optional<Strategy> m_detail;
    GridDetailMain *m_main;
    OrdersView *m_pending;
    OrdersView *m_history;
};
