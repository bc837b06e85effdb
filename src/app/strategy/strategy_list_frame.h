// The frame of a strategy list screen: the kind selector and "+" in the header, the totals, the
// refresh countdown, pull-to-refresh, and the no-key, loading, empty and list states over a
// CardListView. It follows the window's key selection and reloads on the countdown (a tick skips
// while a load runs). What a kind of strategy adds (its records, cards, totals and the screens
// it opens) comes from KeyedListPage and the kind's page.
#pragma once

#include "core/models/api_key.h"
#include "app/home/strategy_selector.h"
#include "app/strategy/actions_in_flight.h"
#include "app/strategy/exchange_profile.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/screen.h"
#include "app/widgets/summary_bar.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CardBinder;
class CardListView;
class KeyProvider;
class QAbstractItemModel;
class QStackedWidget;
class QVBoxLayout;
class StaleClock;
class StaleMarker;

class StrategyListFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StrategyListFrame)

public:
    struct Setup
    {
        QString name;         // "grid": the page is "gridListPage", the totals "gridSummary"...
        StrategyType current; // the kind the selector shows
        StrategySelector::ChangeCallback onKindChanged;
        QWidget *noKeyState;       // shown while no key is active
        QWidget *emptyState;       // shown when the keys have no strategies
        QString accountSheetTitle; // the title of the sheet that picks the key to create for
    };

    [[nodiscard]] bool isLoading() const { return m_loading; }

protected:
    StrategyListFrame(Setup setup, QWidget *parent);
    ~StrategyListFrame() override;

    // Puts the list of `model`'s rows, drawn by `binder`, into the frame. Called once.
    void installList(QAbstractItemModel *model, int identityRole, CardBinder *binder);
    [[nodiscard]] CardListView *listView() const { return m_list; }
    [[nodiscard]] KeyProvider &keys();
    [[nodiscard]] const BotService &botFor(const ApiKey &key) const;

    // Loads the lists of every active key; the newest load's result is shown.
    QCoro::Task<> load();
    // Pushes `screen` and, when it closes, shows its notice and reloads.
    QCoro::Task<> openScreen(Screen *screen);

    // One pause or start request, made on the key's bot service.
    using BotCall = std::function<QCoro::Task<QJsonObject>(const BotService &)>;
    // Pauses (after the user confirms) or starts the strategy `displayId` of `key` with `call`,
    // announces the outcome and, on success, reloads. Nothing while the last pause or start of
    // the strategy `identity` (its entry's) still waits for its reply.
    QCoro::Task<> pauseOrStart(ApiKey key, QString identity, QString displayId, bool running,
                               BotCall call);

    // Loads `keys` (never empty) and shows the result with loaded().
    virtual QCoro::Task<> loadEntries(QList<ApiKey> keys) = 0;
    [[nodiscard]] virtual bool loadRunning() const = 0;
    // Drops the result of every running load.
    virtual void supersedeLoads() = 0;
    virtual void clearEntries() = 0;
    [[nodiscard]] virtual qsizetype entryCount() const = 0;
    [[nodiscard]] virtual QList<SummaryItem> summaryItems() const = 0;
    // The create screen for strategies of `key`.
    [[nodiscard]] virtual Screen *createScreenFor(const ApiKey &key) = 0;

    // The end of a load whose entries are in the model: shows them, announces `error` if set.
    // `failed`: some of them are kept from an earlier load, as a key's list failed.
    void loaded(bool failed, const std::optional<QString> &error);

    void showEvent(QShowEvent *event) override;

private:
    void reloadOnTick();
    void onKeyChanged();
    QCoro::Task<> openCreate();
    void redraw();
    void buildBody(bool hasKey);
    [[nodiscard]] bool hasKey();

    QString m_name;
    QString m_accountSheetTitle;
    KeyProvider *m_keys = nullptr;
    BotService m_okxBot{Exchange::okx};
    BotService m_bnBot{Exchange::binance};
    RefreshBarController m_refreshController;
    ActionsInFlight m_actions;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_okxKeyId;
    std::optional<QString> m_bnKeyId;

    QVBoxLayout *m_column;
    SummaryBar *m_summary;
    QPointer<RefreshBar> m_refreshBar;
    StaleClock *m_staleClock;
    StaleMarker *m_staleMarker;
    QStackedWidget *m_body;
    QWidget *m_noKeyState;
    QWidget *m_loadingState;
    CardListView *m_list = nullptr;
    QWidget *m_emptyState;
};
