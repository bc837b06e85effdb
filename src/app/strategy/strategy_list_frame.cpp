/*
 * Runs the user's actions on a strategy list as coroutines: creating a strategy, opening a screen,
 * and pausing or starting one. Each action ends in a reload once its screen has closed or its
 * request has succeeded, so the list shows the new state without waiting for the next refresh. The
 * frame can be destroyed while an action is suspended, so each one holds a QPointer to it and
 * checks that before touching members again.
 */
#include "app/strategy/strategy_list_frame.h"

#include "core/models/strategy_reply.h"
#include "core/utils/api_feedback.h"
#include "app/strategy/card_list_view.h"
#include "app/utils/notices.h"
#include "app/widgets/bottom_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"

#include <QPointer>

using namespace std::chrono_literals;

// The base takes its parts of `setup` first and the members take theirs after it, so a field moved
// into the base must not be read further down.
StrategyListFrame::StrategyListFrame(Setup setup, QWidget *parent)
    : KeyedListFrame(KeyedListFrame::Setup{.name = std::move(setup.name),
                                           .exchanges = {Exchange::okx, Exchange::binance},
                                           .refreshInterval = 10s,
                                           .current = setup.current,
                                           .onKindChanged = std::move(setup.onKindChanged),
                                           .headerStyle = AppTheme::dark().headerBar,
                                           .summaryStyle = AppTheme::dark().summaryBar,
                                           .noKeyState = setup.noKeyState},
                     parent)
    , m_accountSheetTitle(std::move(setup.accountSheetTitle))
    , m_emptyState(setup.emptyState)
{
    IconButton *create = header().addAction(IconGlyph::Plus, QStringLiteral("createButton"));
    // openCreate ends in the pure virtual createScreenFor. It runs on a click, by which time the
    // derived page is fully constructed. The dropped task keeps running, as QCoro tasks start at
    // once.
    connect(create, &QToolButton::clicked, this, [this]() { openCreate(); });
}

StrategyListFrame::~StrategyListFrame() = default;

void StrategyListFrame::installList(QAbstractItemModel *model, int identityRole, CardBinder *binder)
{
    // Until this has run, listView() returns null.
    m_list = addList(QStringLiteral("strategyList"), model, identityRole, binder, m_emptyState);
}

const BotService &StrategyListFrame::botFor(const ApiKey &key) const
{
    // Every exchange other than OKX gets the Binance service.
    return exchangeOf(key) == Exchange::okx ? m_okxBot : m_bnBot;
}

QCoro::Task<> StrategyListFrame::openScreen(Screen *screen)
{
    QPointer self(this);
    const Screen::Result result = co_await Navigator::open(this, screen);
    if (!self)
        co_return;
    // A screen closed without a result shows no notice, but the list is reloaded all the same.
    if (result)
        showSuccessNotice(this, *result);
    co_await load();
}

// The arguments are taken by value so that the coroutine owns them across its suspensions, when
// the caller's own may be gone.
QCoro::Task<> StrategyListFrame::pauseOrStart(ApiKey key, QString identity, QString displayId,
                                              bool running, BotCall call)
{
    QPointer self(this);
    // Held from the press (the pause question included) until the reply has been announced.
    std::optional<ActionsInFlight::Claim> inFlight = actionsInFlight().claim(identity);
    if (!inFlight)
        co_return;
    if (running) {
        const bool yes =
            co_await confirmAction(this, ConfirmRequest{.title = QStringLiteral("暂停策略"),
                                                        .text = QStringLiteral("确认暂停 ") +
                                                                displayId + QStringLiteral(" 吗？"),
                                                        .cancelLabel = QStringLiteral("取消"),
                                                        .confirmLabel = QStringLiteral("暂停"),
                                                        .destructive = true});
        if (!self || !yes)
            co_return;
    }
    const QString fallback =
        running ? QStringLiteral("暂停策略失败") : QStringLiteral("启动策略失败");
    const ActionReply reply = co_await fetchReply(call(botFor(key)), fallback, actionOutcomeOf);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorNotice(this, *reply.error);
        co_return;
    }
    showSuccessNotice(this, running ? QStringLiteral("策略已暂停") : QStringLiteral("策略已启动"));
    // Released before the reload, otherwise the strategy would refuse another press until the
    // whole list had loaded. The early returns release it by leaving the scope.
    inFlight.reset();
    co_await load();
}

QCoro::Task<> StrategyListFrame::openCreate()
{
    QPointer self(this);
    // A copy, so the picked index still refers to the keys the sheet listed even if the active
    // ones change meanwhile.
    const QList<ApiKey> active = activeKeys();
    if (active.isEmpty()) {
        showErrorNotice(this, QStringLiteral("请先在 API 页面选择账户"));
        co_return;
    }
    ApiKey chosen = active.first();
    if (active.size() == 2) {
        QList<SheetChoice> choices;
        for (const ApiKey &key : active) {
            const ExchangeProfile &profile = ExchangeProfile::of(key);
            choices << SheetChoice{.title = key.name,
                                   .subtitle = key.apiKeyMasked,
                                   .chipText = profile.chipText,
                                   .chipStyle = profile.chip()};
        }
        const std::optional<int> picked =
            co_await chooseFromSheet(this, m_accountSheetTitle, choices);
        // Choices were added in the order of `active`, so picking 1 means active.at(1). A
        // dismissed sheet gives no index and creates nothing.
        if (!self || !picked || *picked < 0 || *picked >= active.size())
            co_return;
        chosen = active.at(*picked);
    }
    co_await openScreen(createScreenFor(chosen));
}
