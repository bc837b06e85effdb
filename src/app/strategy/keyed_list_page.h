// A strategy list screen over one kind of record: the frame, the keyed loader and the model, with
// cards built only for what is visible. A kind's page says how to fetch one key's list, the order,
// the totals, its card (built, shown, measured, named) and the create screen.
#pragma once

#include "app/strategy/card_list_view.h"
#include "app/strategy/keyed_list_loader.h"
#include "app/strategy/keyed_list_model.h"
#include "app/strategy/strategy_list_frame.h"

#include <utility>

template <typename Record> class KeyedListPage : public StrategyListFrame, private CardBinder
{
public:
    using Entry = KeyedEntry<Record>;
    using Loader = KeyedListLoader<Record>;

    ~KeyedListPage() override { detachLists(); }
    KeyedListPage(const KeyedListPage &) = delete;
    KeyedListPage &operator=(const KeyedListPage &) = delete;

protected:
    // `fetch` is called before the first await of a load only: it may read the page.
    KeyedListPage(Setup setup, typename Loader::Fetch fetch, typename Loader::Before before,
                  QWidget *parent)
        : StrategyListFrame(std::move(setup), parent)
        , m_loader(loadState(), std::move(fetch), std::move(before))
        , m_model(new KeyedListModel<Record>(this))
    {
        installList(m_model, KeyedListModelBase::IdentityRole, this);
    }

    [[nodiscard]] const KeyedListModel<Record> &model() const { return *m_model; }
    // The entry a card shows now (cards are re-used for other rows as the list scrolls).
    [[nodiscard]] std::optional<Entry> entryShownBy(const QWidget *card) const
    {
        const int row = listView()->rowOf(card);
        if (row < 0)
            return std::nullopt;
        return m_model->entry(row);
    }

    [[nodiscard]] virtual QWidget *buildCard(const Entry &entry) = 0;
    virtual void showOnCard(QWidget *card, const Entry &entry) = 0;
    [[nodiscard]] virtual int cardHeightFor(const Entry &entry, int width) = 0;
    [[nodiscard]] virtual QString cardNameFor(const Entry &entry) const = 0;

private:
    QCoro::Task<> loadEntries(QList<ApiKey> keys) override
    {
        QPointer<QObject> self(this);
        std::optional<typename Loader::Loaded> result =
            co_await m_loader.load(keys, m_model->entries(), self);
        if (!self || !result)
            co_return;
        m_model->setEntries(std::move(result->entries));
        loaded(result->failed, result->announcement);
    }
    void clearEntries() override { m_model->setEntries({}); }

    [[nodiscard]] QWidget *createCard(int row) override { return buildCard(m_model->entry(row)); }
    void bindCard(QWidget *card, int row) override { showOnCard(card, m_model->entry(row)); }
    [[nodiscard]] QString cardName(int row) const override
    {
        return cardNameFor(m_model->entry(row));
    }
    [[nodiscard]] int cardHeight(int row, int width) override
    {
        return cardHeightFor(m_model->entry(row), width);
    }

    Loader m_loader;
    KeyedListModel<Record> *m_model;
};
