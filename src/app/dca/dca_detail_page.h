// The detail screen of one DCA strategy of one key, on the detail frame: the main view, the
// pending orders and the trade history, with start, pause, edit and delete. Until the first
// detail arrives (and for whatever a detail leaves out) it shows the strategy the list handed
// over.
#pragma once

#include "core/models/api_key.h"
#include "core/models/dca_detail_state.h"
#include "app/strategy/detail_frame.h"

class DcaDetailMain;
class OrdersView;

class DcaDetailPage final : public DetailFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DcaDetailPage)

public:
    enum class View { main, pending, history };

    // `client` serves the screen's requests; the process-wide one unless a test gives another.
    DcaDetailPage(ApiKey key, DCAStrategy strategy, QWidget *parent = nullptr,
                  ApiClient &client = ApiClient::shared());
    ~DcaDetailPage() override;

    [[nodiscard]] View view() const;
    [[nodiscard]] int historyLimit() const;
    // The record shown: the loaded detail, or the list's strategy before one has come.
    [[nodiscard]] const DCADetailState &state() const { return m_state; }

private:
    QCoro::Task<Update> fetch(QString keyId) override;
    [[nodiscard]] QString mainTitle() const override;
    void updateViews() override;
    // Every request is made with the key the strategy belongs to.
    [[nodiscard]] std::optional<ApiKey> actingKey() const override { return m_key; }

    QCoro::Task<OrderListReply> fetchHistory(int limit) const;

    const ApiKey m_key;
    const DCAStrategy m_passed;
    DCADetailState m_state;
    DcaDetailMain *m_main;
    OrdersView *m_pending;
    OrdersView *m_history;
};
