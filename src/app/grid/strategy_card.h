// The card of one grid strategy on the grid list: chips, title and status, price against base,
// traded money, order counts, profit and exposure, and the round pause/start button.
#pragma once

#include "core/models/strategy.h"
#include "app/strategy/card_rows.h"
#include "app/strategy/tap_card.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CardToggle;
class QLabel;

class StrategyCard final : public TapCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StrategyCard)

public:
    using Action = std::function<void()>;

    StrategyCard(const Strategy &strategy, Action onTap, Action onToggle,
                 const QList<StrategyCardTag> &tags = {}, QWidget *parent = nullptr);

    // What a tap on the card and on its button do from now on.
    void setActions(Action onTap, Action onToggle);
    // Shows another state of the strategy in place, without rebuilding the card.
    void setStrategy(const Strategy &strategy, const QList<StrategyCardTag> &tags);
    [[nodiscard]] const Strategy &strategy() const { return m_strategy; }
    [[nodiscard]] bool isRunning() const { return m_strategy.status == 1; }
    // The title as composed, before any ellipsis.
    [[nodiscard]] QString title() const;

private:
    friend class StrategyCardSizer;

    void setTags(const QList<StrategyCardTag> &tags);

    Strategy m_strategy;
    QList<StrategyCardTag> m_tags;
    Action m_onToggle;
    CardChips *m_chips;
    CardTitle *m_title;
    StatusBadge *m_badge;
    CardToggle *m_toggle;
    QLabel *m_price;
    QLabel *m_delta;
    QLabel *m_totalTrade;
    QLabel *m_todayTrade;
    QLabel *m_liveOrders;
    QLabel *m_doneOrders;
    std::optional<CardFooter> m_footer;
};

// The heights of strategy cards without a card per strategy. Only the title and the chips wrap: a
// hidden card measures the rest once per set of chips and width, and the title's lines are counted
// on their own.
class StrategyCardSizer final
{
public:
    StrategyCardSizer();
    ~StrategyCardSizer();
    StrategyCardSizer(const StrategyCardSizer &) = delete;
    StrategyCardSizer &operator=(const StrategyCardSizer &) = delete;

    [[nodiscard]] int height(const Strategy &strategy, const QList<StrategyCardTag> &tags,
                             int width);

private:
    // What was measured for one card width.
    struct Measures
    {
        QHash<QString, int> rest;         // the height without the title, by chip texts
        QHash<QString, int> titleHeights; // by title
        int titleWidth = 0;               // the title's width in a card this wide
    };

    std::unique_ptr<StrategyCard> m_probe;
    // By card width: a list has two, with and without its scroll bar.
    QHash<int, Measures> m_measures;
};
