// The DCA tab of the strategy hub: the DCA strategies of the active OKX and Binance keys on one
// list sorted by today's traded money, the net-buy totals, pause/start, and the way to the create
// screen.
#pragma once

#include "core/models/strategy.h"
#include "app/dca/dca_card.h"
#include "app/strategy/keyed_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class DcaListPage final : public KeyedListPage<DCAStrategy>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DcaListPage)

public:
    DcaListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                QWidget *parent = nullptr);
    ~DcaListPage() override;

    // The cards built, in the order shown: those in and just around the visible part of the list.
    [[nodiscard]] QList<DcaCard *> cards() const;

private:
    [[nodiscard]] QWidget *buildCard(const Entry &entry) override;
    void showOnCard(QWidget *card, const Entry &entry) override;
    [[nodiscard]] int cardHeightFor(const Entry &entry, int width) override;
    [[nodiscard]] QString cardNameFor(const Entry &entry) const override;
    [[nodiscard]] QList<SummaryItem> summaryItems() const override;
    [[nodiscard]] Screen *createScreenFor(const ApiKey &key) override;

    // Whether one item of a list reply is a DCA strategy: by its "strategyType" when it has one,
    // otherwise by the shape of its "detail".
    [[nodiscard]] static bool isDcaItem(const QJsonObject &item);
    [[nodiscard]] static QList<StrategyCardTag> tagsFor(const Entry &entry);
    QCoro::Task<> toggleStrategy(Entry entry);

    DcaCardSizer m_sizer;
};
