// The frame of a list screen of the strategy hub that follows the window's key selection: the
// kind selector in the header, the totals, the refresh countdown with its stale marker, and the
// no-key, loading, empty and list states over one or more CardListViews (one shown at a time).
// Which exchanges' keys it follows is given; it loads when first shown and when those keys
// change, and reloads on the countdown (a tick skips while a load runs). What the lists hold and
// how they load comes from the screen on top.
#pragma once

#include "core/models/api_key.h"
#include "core/models/strategy_kind.h"
#include "app/home/strategy_selector.h"
#include "app/strategy/actions_in_flight.h"
#include "app/theme/app_theme.h"
#include "app/utils/list_load_state.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/summary_bar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class CardBinder;
class CardListView;
class HeaderBar;
class KeyProvider;
class QAbstractItemModel;
class QStackedWidget;
class QVBoxLayout;
class StaleClock;
class StaleMarker;

class KeyedListFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyedListFrame)

public:
    struct Setup
    {
        QString name; // "grid": the page is "gridListPage", the totals "gridSummary"...
        // The exchanges whose active key the list follows, in the order their keys load.
        QList<Exchange> exchanges;
        std::chrono::milliseconds refreshInterval;
        StrategyType current; // the kind the selector shows
        StrategySelector::ChangeCallback onKindChanged;
        HeaderBarStyle headerStyle;
        SummaryBarStyle summaryStyle;
        QWidget *noKeyState; // shown while none of the followed keys is active
    };

    [[nodiscard]] bool isLoading() const { return m_loading; }

protected:
    KeyedListFrame(Setup setup, QWidget *parent);
    ~KeyedListFrame() override;

    [[nodiscard]] HeaderBar &header() const { return *m_header; }
    // Puts `widget` between the header (and what was put here before) and the totals.
    void addToTop(QWidget *widget);
    // Adds a list of `model`'s rows, drawn by `binder`, with `emptyState` in its place while the
    // model has no rows. The first list added is the one shown until showList() says otherwise.
    CardListView *addList(const QString &name, QAbstractItemModel *model, int identityRole,
                          CardBinder *binder, QWidget *emptyState);
    // Shows the `index`th list added (or its empty state).
    void showList(int index);
    // Lets every list go of its model and binder: the screen on top calls it in its destructor,
    // before its models and binders go.
    void detachLists();

    [[nodiscard]] KeyProvider &keys();
    // The active keys of the followed exchanges, in their order.
    [[nodiscard]] QList<ApiKey> activeKeys();
    // The bookkeeping of the running loads: loadEntries() takes its ticket there.
    [[nodiscard]] ListLoadState &loadState() { return m_loads; }
    // The entries whose start or pause is on its way.
    [[nodiscard]] ActionsInFlight &actionsInFlight() { return m_actions; }

    // Loads the lists of every active key; the newest load's result is shown.
    QCoro::Task<> load();

    // Loads `keys` (never empty) and shows the newest result with loaded().
    virtual QCoro::Task<> loadEntries(QList<ApiKey> keys) = 0;
    virtual void clearEntries() = 0;
    [[nodiscard]] virtual QList<SummaryItem> summaryItems() const = 0;
    // Whether the totals show: while there is a key to load for, unless a screen says otherwise.
    [[nodiscard]] virtual bool showsSummary(bool hasKey) const { return hasKey; }
    // Called once, right after the first load started when the page was first shown.
    virtual void started() {}

    // The end of a load whose entries are in the models: shows them, announces `error` if set.
    // `failed`: some of them are kept from an earlier load, as a list failed.
    void loaded(bool failed, const std::optional<QString> &error);

    void showEvent(QShowEvent *event) override;

private:
    struct Shown
    {
        CardListView *list;
        QAbstractItemModel *model;
        QWidget *emptyState;
    };

    void reloadOnTick();
    void onKeyChanged();
    void redraw();
    void buildBody(bool hasKey);
    [[nodiscard]] bool hasKey();
    // The id of each followed exchange's active key, none for an exchange without one.
    [[nodiscard]] QList<std::optional<QString>> followedKeyIds();

    QString m_name;
    QList<Exchange> m_exchanges;
    std::chrono::milliseconds m_refreshInterval;
    KeyProvider *m_keys = nullptr;
    RefreshBarController m_refreshController;
    ListLoadState m_loads;
    ActionsInFlight m_actions;
    bool m_loading = true;
    bool m_started = false;
    QList<std::optional<QString>> m_keyIds;

    QVBoxLayout *m_column;
    HeaderBar *m_header;
    SummaryBar *m_summary;
    QPointer<RefreshBar> m_refreshBar;
    StaleClock *m_staleClock;
    StaleMarker *m_staleMarker;
    QStackedWidget *m_body;
    QWidget *m_noKeyState;
    QWidget *m_loadingState;
    QList<Shown> m_lists;
    int m_shownList = 0;
};
