// The grid tab of the strategy hub: the grid strategies of the active OKX and Binance keys on one
// list sorted by today's traded money, their totals, pause/start, and the way to the detail and
// create screens.
#pragma once

#include "core/models/strategy.h"
#include "app/grid/strategy_card.h"
#include "app/strategy/keyed_list_page.h"

#include <QCoro/QCoroTask>

class GridListPage final : public KeyedListPage<Strategy>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridListPage)

public:
    GridListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                 QWidget *parent = nullptr);
    ~GridListPage() override;

    // The cards built, in the order shown: those in and just around the visible part of the list.
    [[nodiscard]] QList<StrategyCard *> cards() const;

private:
    [[nodiscard]] QWidget *buildCard(const Entry &entry) override;
    void showOnCard(QWidget *card, const Entry &entry) override;
    [[nodiscard]] int cardHeightFor(const Entry &entry, int width) override;
    [[nodiscard]] QString cardNameFor(const Entry &entry) const override;
    [[nodiscard]] QList<SummaryItem> summaryItems() const override;
    [[nodiscard]] Screen *createScreenFor(const ApiKey &key) override;

    [[nodiscard]] static QList<StrategyCardTag> tagsFor(const Entry &entry);
    QCoro::Task<> toggleStrategy(Entry entry);
    QCoro::Task<> openDetail(Entry entry);

    StrategyCardSizer m_sizer;
};
