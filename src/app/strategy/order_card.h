// One order on a detail screen's pending or history view, updated in place on every reload.
// Object names: "pendingCard" or "historyCard"; inside "orderTime", "orderPrice",
// "orderQuantity", and "orderMoney" (pending) or "orderSide" (history).
#pragma once

#include "core/models/strategy.h"

#include <QWidget>

#include <optional>

class QLabel;

class OrderCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderCard)

public:
    // A pending order shows its time over price, quantity and value; a traded one its side and
    // time over price and quantity.
    enum class Kind { pending, history };

    explicit OrderCard(Kind kind, QWidget *parent = nullptr);

    // `quantity` is the order's amount as the screen counts it (contracts turned into coins).
    void setOrder(const OrderInfo &order, double quantity, std::optional<int> precision);

private:
    Kind m_kind;
    QLabel *m_time;
    QLabel *m_side = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_quantity = nullptr;
    QLabel *m_money = nullptr;
    std::optional<bool> m_buy;
};
