// The grid tab of the strategy hub: the grid strategies of the active OKX and Binance keys on one
// list sorted by today's traded money, their totals, pause/start, and the way to the detail and
// create screens.
#pragma once

#include "core/models/api_key.h"
#include "core/models/strategy.h"
#include "app/grid/grid_exchange.h"
#include "app/home/strategy_selector.h"
#include "app/widgets/refresh_bar.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class KeyProvider;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StrategyCard;
class SummaryBar;

class GridListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridListPage)

public:
    GridListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                 QWidget *parent = nullptr);
    ~GridListPage() override;

    // The cards in the order shown.
    [[nodiscard]] QList<StrategyCard *> cards() const;
    [[nodiscard]] bool isLoading() const { return m_loading; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct StrategyEntry
    {
        ApiKey key;
        Strategy strategy;
        QString exchangeLabel;
        bool isOkx;
        QString accountLabel;
        // Which card shows this entry: the key id and the strategy key, or the key id and the
        // entry's place in its key's reply when that pair repeats (strategies without a key).
        QString identity;
    };
    struct LoadBundle
    {
        QList<StrategyEntry> entries;
        std::optional<QString> error;
    };

    [[nodiscard]] KeyProvider &keys();
    [[nodiscard]] QList<ApiKey> activeKeys();
    QCoro::Task<> load();
    void reloadOnTick();
    QCoro::Task<LoadBundle> loadForKey(ApiKey key);
    void onKeyChanged();
    QCoro::Task<> toggleStrategy(StrategyEntry entry);
    QCoro::Task<> openDetail(StrategyEntry entry);
    QCoro::Task<> openCreate();
    [[nodiscard]] std::optional<StrategyEntry> entryFor(const QString &identity) const;
    [[nodiscard]] static StrategyEntry makeEntry(const ApiKey &key, const Strategy &strategy);
    static void makeIdentitiesUnique(QList<StrategyEntry> &entries);
    [[nodiscard]] const GridService &serviceFor(const StrategyEntry &entry) const;
    void redraw();
    void buildBody(bool hasKey);
    void fillCards();

    KeyProvider *m_keys = nullptr;
    GridService m_okxApi{GridExchange::okx};
    GridService m_bnApi{GridExchange::binance};
    RefreshBarController m_refreshController;
    QList<StrategyEntry> m_entries;
    bool m_loading = true;
    bool m_errorShown = false;
    bool m_started = false;
    quint64 m_loadGeneration = 0; // the newest load; only its result is shown
    int m_loadsRunning = 0;       // loads still waiting for their replies
    std::optional<QString> m_okxKeyId;
    std::optional<QString> m_bnKeyId;

    QVBoxLayout *m_column;
    SummaryBar *m_summary;
    QPointer<RefreshBar> m_refreshBar;
    QStackedWidget *m_body;
    QWidget *m_noKeyState;
    QWidget *m_loadingState;
    QScrollArea *m_list;
    QWidget *m_emptyState;
    QVBoxLayout *m_cardColumn;
    QHash<QString, QPointer<StrategyCard>> m_cards;
};
