// The two cards of the Whale OI monitor: a gainer of the tracker (tracked or not) and one of the
// user's Whale OI strategies with its start button and figures. Both show another record in place
// when the list re-uses them.
#pragma once

#include "core/models/whaleoi_monitor.h"
#include "app/strategy/tap_card.h"

class Chip;
class ElidedLabel;
class QLabel;
class QPushButton;

// The colour of a strategy's win rate: profit from 50 % up (on the unrounded rate); below that
// the text colour before the first trade and the loss colour after it.
[[nodiscard]] QColor whaleOIWinRateColour(double winRate, int totalTrades);

class WhaleOITickerCard final : public TapCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOITickerCard)

public:
    explicit WhaleOITickerCard(const WhaleOITicker &ticker, QWidget *parent = nullptr);

    void setTicker(const WhaleOITicker &ticker);
    [[nodiscard]] const WhaleOITicker &ticker() const { return m_ticker; }
    // The colour of the edge along the left side: profit for a rise or no change, loss for a fall.
    [[nodiscard]] QColor edgeColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WhaleOITicker m_ticker;
    Chip *m_tracked;
    ElidedLabel *m_symbol;
    QLabel *m_change;
    QLabel *m_hint;
    QLabel *m_price;
    QLabel *m_volume;
};

class WhaleOIStrategyCard final : public TapCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIStrategyCard)

public:
    explicit WhaleOIStrategyCard(const WhaleOIListItem &strategy, QWidget *parent = nullptr);

    // What a tap on the card and on its start button do from now on.
    void setActions(Action onTap, Action onStart);
    void setStrategy(const WhaleOIListItem &strategy);
    [[nodiscard]] const WhaleOIListItem &strategy() const { return m_strategy; }

private:
    QLabel *metricCell(const QString &label, const QString &name);

    WhaleOIListItem m_strategy;
    Action m_onStart;
    QLabel *m_status;
    QPushButton *m_start;
    QLabel *m_pnl;
    ElidedLabel *m_symbol;
    QLabel *m_open;
    QLabel *m_trades;
    QLabel *m_winRate;
};
