// The card of one DCA strategy on the DCA list: chips, market and state, price and period, the
// period's buy and sell bases, the money bought and sold, the net buy in all and today, profit and
// position result, and the round pause/start button.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/card_rows.h"
#include "app/strategy/tap_card.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class CardToggle;
class ElidedLabel;
class QBoxLayout;
class QLabel;

class DcaCard final : public TapCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DcaCard)

public:
    DcaCard(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags,
            QWidget *parent = nullptr);

    // What a tap on the card and on its button do from now on.
    void setActions(Action onTap, Action onToggle);
    // Shows another state of the strategy in place, without rebuilding the card.
    void setStrategy(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags);
    [[nodiscard]] const DCAStrategy &strategy() const { return m_strategy; }
    [[nodiscard]] bool isRunning() const { return m_strategy.status == 1; }

private:
    DCAStrategy m_strategy;
    QList<StrategyCardTag> m_tags;
    Action m_onToggle;
    CardChips *m_chips;
    ElidedLabel *m_title;
    StatusBadge *m_badge;
    CardToggle *m_toggle;
    QLabel *m_price;
    QLabel *m_period;
    QLabel *m_buyBase;
    QLabel *m_sellBase;
    QLabel *m_bought;
    QLabel *m_sold;
    QLabel *m_netBuy;
    QLabel *m_todayNetBuy;
    std::optional<CardFooter> m_footer;
};

// The heights of DCA cards without a card per strategy: only the chips wrap, so a hidden card
// measures one height per set of chips and width.
class DcaCardSizer final
{
public:
    DcaCardSizer();
    ~DcaCardSizer();
    DcaCardSizer(const DcaCardSizer &) = delete;
    DcaCardSizer &operator=(const DcaCardSizer &) = delete;

    [[nodiscard]] int height(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags,
                             int width);

private:
    std::unique_ptr<DcaCard> m_probe;
    QHash<QString, int> m_heights; // by width and chip texts
};
