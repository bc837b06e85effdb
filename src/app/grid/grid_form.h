// The create and edit form of a grid strategy, written once for both exchanges. BnCreatePage and
// OkxCreatePage give it their exchange; the few points where the two differ are marked where
// they are decided.
#pragma once

#include "core/models/strategy.h"
#include "app/grid/grid_exchange.h"
#include "app/widgets/screen.h"

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

class GridForm : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridForm)

public:
    ~GridForm() override;

    [[nodiscard]] bool isEdit() const { return m_strategy.has_value(); }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // "SWAP" or "SPOT" on OKX; empty on Binance, which has no instrument type.
    [[nodiscard]] QString instType() const { return m_instType; }

    // "SWAP" for any spelling of swap, "SPOT" for everything else.
    [[nodiscard]] static QString normalizeInstType(const QString &text);

protected:
    GridForm(GridExchange exchange, std::optional<Strategy> strategy, QWidget *parent);

private:
    [[nodiscard]] bool isOkx() const { return m_exchange == GridExchange::okx; }
    QWidget *field(const QString &label, const QString &text, const QString &name,
                   QLineEdit **input, const QString &hint = {}, bool isNum = true);
    [[nodiscard]] JsonBody buildConfig() const;
    QCoro::Task<> submit();
    void onInstIdChanged();
    void setInstType(const QString &type);
    void redraw();

    const GridExchange m_exchange;
    const std::optional<Strategy> m_strategy;
    QString m_instType;
    bool m_busy = false;
    GridService m_service;

    QLineEdit *m_inst = nullptr;
    QComboBox *m_instTypeBox = nullptr;
    QLineEdit *m_basePrice = nullptr;
    QLineEdit *m_stepRatio = nullptr;
    QLineEdit *m_profitRatio = nullptr;
    QLineEdit *m_stepAmount = nullptr;
    QLineEdit *m_minPrice = nullptr;
    QLineEdit *m_maxPrice = nullptr;
    QLineEdit *m_orderNum = nullptr;
    QLineEdit *m_feeRatio = nullptr;
    QPushButton *m_submit = nullptr;
};
