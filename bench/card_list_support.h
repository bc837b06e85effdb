// What the strategy list benchmarks share: one key's entries of a kind's records, a binder that
// builds, binds, names and sizes the kind's cards as its page does, and a window the size of the
// app's in which the list appears as the page's stack shows it.
#pragma once

#include "core/models/api_key.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/card_rows.h"
#include "app/strategy/keyed_list_model.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace card_list_bench {

template <typename Record> QList<KeyedEntry<Record>> entriesOf(const QList<Record> &records)
{
    ApiKey key;
    key.id = QStringLiteral("key-1");
    key.name = QStringLiteral("main");
    QList<KeyedEntry<Record>> out;
    for (const Record &record : records)
        out << KeyedEntry<Record>{key, record, keyed_list::identityOf(key.id, record.key)};
    return out;
}

// The cards of `Card` over a model of `Record`, with the chips `tagsFor` gives a row. `Card` is
// made by `make` and takes new figures through setStrategy(record, tags); `Sizer` measures a
// card without building it.
template <typename Record, typename Card, typename Sizer> class Binder : public CardBinder
{
public:
    using Tags = std::function<QList<StrategyCardTag>(int row)>;
    using Make = std::function<Card *(const Record &record, const QList<StrategyCardTag> &tags)>;

    Binder(const KeyedListModel<Record> &model, QString namePrefix, Tags tagsFor, Make make)
        : m_model(model)
        , m_namePrefix(std::move(namePrefix))
        , m_tagsFor(std::move(tagsFor))
        , m_make(std::move(make))
    {}

    QWidget *createCard(int row) override { return m_make(record(row), m_tagsFor(row)); }
    void bindCard(QWidget *card, int row) override
    {
        static_cast<Card *>(card)->setStrategy(record(row), m_tagsFor(row));
    }
    QString cardName(int row) const override { return m_namePrefix + record(row).key; }
    int cardHeight(int row, int width) override
    {
        return m_sizer.height(record(row), m_tagsFor(row), width);
    }

private:
    const Record &record(int row) const { return m_model.entry(row).record; }

    const KeyedListModel<Record> &m_model;
    QString m_namePrefix;
    Tags m_tagsFor;
    Make m_make;
    Sizer m_sizer;
};

struct ListWindow
{
    ListWindow()
    {
        window.resize(420, 700);
        window.show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CardListView> showList(KeyedListModelBase &model, CardBinder &binder)
    {
        auto view = std::make_unique<CardListView>(&model, KeyedListModelBase::IdentityRole,
                                                   &binder, CardListView::Margins{7, 12}, &window);
        view->setGeometry(window.rect());
        view->show();
        return view;
    }

    QWidget window;
};

// The first show of a list of `entries`: only the cards in and around the viewport are built.
template <typename KindBinder, typename Record>
void showList(benchmark::State &state, const QList<KeyedEntry<Record>> &entries)
{
    ListWindow w;
    for (auto _ : state) {
        KeyedListModel<Record> model;
        KindBinder binder(model);
        auto view = w.showList(model, binder);
        model.setEntries(entries);
        benchmark::DoNotOptimize(view->cards().size());
        view->detach();
    }
}

// Reloads of a shown list of `shown`: each round sets the entries `next(1)`, then `next(0)`,
// and so on, which the list takes in place.
template <typename KindBinder, typename Record, typename Next>
void reloadList(benchmark::State &state, const QList<KeyedEntry<Record>> &shown, Next next)
{
    ListWindow w;
    KeyedListModel<Record> model;
    KindBinder binder(model);
    auto view = w.showList(model, binder);
    model.setEntries(shown);
    for (int round = 0; auto _ : state)
        model.setEntries(next(++round % 2));
    view->detach();
}

} // namespace card_list_bench
