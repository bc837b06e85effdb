// The frame of the grid and DCA list screens: a key-following list of the strategies of the
// active OKX and Binance keys, with "+" in the header (which asks for the account when both keys
// are active), pause and start of a card's strategy, and the screens it opens. What a kind of
// strategy adds (its records, cards, totals and the screens it opens) comes from KeyedListPage
// and the kind's page.
#pragma once

#include "core/models/api_key.h"
#include "app/strategy/exchange_profile.h"
#include "app/strategy/keyed_list_frame.h"
#include "app/widgets/screen.h"

#include <QJsonObject>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class StrategyListFrame : public KeyedListFrame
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

protected:
    StrategyListFrame(Setup setup, QWidget *parent);
    ~StrategyListFrame() override;

    // Puts the list of `model`'s rows, drawn by `binder`, into the frame. Called once.
    void installList(QAbstractItemModel *model, int identityRole, CardBinder *binder);
    [[nodiscard]] CardListView *listView() const { return m_list; }
    [[nodiscard]] const BotService &botFor(const ApiKey &key) const;

    // Pushes `screen` and, when it closes, shows its notice and reloads.
    QCoro::Task<> openScreen(Screen *screen);

    // One pause or start request, made on the key's bot service.
    using BotCall = std::function<QCoro::Task<QJsonObject>(const BotService &)>;
    // Pauses (after the user confirms) or starts the strategy `displayId` of `key` with `call`,
    // announces the outcome and, on success, reloads. Nothing while the last pause or start of
    // the strategy `identity` (its entry's) still waits for its reply.
    QCoro::Task<> pauseOrStart(ApiKey key, QString identity, QString displayId, bool running,
                               BotCall call);

    // The create screen for strategies of `key`.
    [[nodiscard]] virtual Screen *createScreenFor(const ApiKey &key) = 0;

private:
    QCoro::Task<> openCreate();

    QString m_accountSheetTitle;
    BotService m_okxBot{Exchange::okx};
    BotService m_bnBot{Exchange::binance};
    QWidget *m_emptyState;
    CardListView *m_list = nullptr;
};
