/*
 * Runs the detail screen of one strategy: a spinner until the first load ends, then the main view,
 * with sub views opened over it. A timer reloads the data, and the controls start, pause, delete
 * or edit the strategy. Changes to what is open or loaded end in redraw(), which picks the page,
 * the title and the export button. Loads and actions are coroutines that may resume after the
 * screen is gone, so they check a QPointer to it before touching members. A generation counter
 * lets only the newest load report its result.
 */
#include "app/strategy/detail_frame.h"

#include "core/utils/stale_clock.h"
#include "app/strategy/detail_parts.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"
#include "app/widgets/stale_marker.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

DetailFrame::DetailFrame(Setup setup, ApiClient &client, QWidget *parent)
    : Screen(parent)
    , m_profile(ExchangeProfile::of(setup.exchange))
    , m_strategyKey(std::move(setup.strategyKey))
    , m_service(setup.exchange, client)
    , m_header(new HeaderBar)
    , m_views(new QStackedWidget)
    , m_spinner(spinnerPage(QStringLiteral("detailSpinner"), setup.accent))
    , m_reload(new QTimer(this))
    , m_staleClock(new StaleClock(this))
    , m_quietLoads(setup.quietLoads)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->showBackButton(setup.backArrowPx);
    connect(m_header, &HeaderBar::backRequested, this, [this]() { back(); });
    column->addWidget(m_header);
    column->addWidget(new StaleMarker(*m_staleClock, this));
    column->addWidget(m_views, 1);
    // The first page added becomes the current one, so the spinner shows until redraw() picks
    // another.
    m_views->addWidget(m_spinner);

    m_reload->setObjectName(QStringLiteral("detailRefreshTimer"));
    m_reload->setInterval(setup.reloadEvery);
    connect(m_reload, &QTimer::timeout, this, [this]() {
        // A reply slower than the period must not gather a queue of loads behind it.
        if (m_loadsRunning == 0)
            reload();
    });
    m_reload->start();
    connect(this, &Screen::finished, this, [this]() {
        m_reload->stop();
        // A load still waiting now holds an outdated ticket, so its reply is dropped.
        ++m_generation;
    });
    // The first load waits for the navigator to take the screen, so it reads that window's keys.
    QTimer::singleShot(0, this, [this]() { reload(); });
}

DetailFrame::~DetailFrame() = default;

// Adding the view does not show it, as the spinner is already current. It must be set before the
// first load ends, because redraw() then switches to it.
void DetailFrame::setMainView(QWidget *view)
{
    m_main = view;
    m_views->addWidget(view);
}

void DetailFrame::addSubView(QWidget *view, const QString &title)
{
    m_titles.insert(view, title);
    m_views->addWidget(view);
}

void DetailFrame::setExportAction(QWidget *view, std::function<void()> action)
{
    // One button serves all views: it is created for the first export and looks up the open view's
    // action at the time of the click.
    if (!m_export) {
        m_export = m_header->addAction(IconGlyph::Download, QStringLiteral("exportButton"));
        m_export->setToolTip(QStringLiteral("导出 CSV"));
        connect(m_export, &IconButton::clicked, this, [this]() {
            if (const auto action = m_exports.value(openView()))
                action();
        });
    }
    m_exports.insert(view, std::move(action));
    redraw();
}

void DetailFrame::openSubView(QWidget *view)
{
    // A view already open moves to the top instead of being listed twice: with A and B open,
    // opening A gives B, A, and one step back shows B.
    m_open.removeAll(view);
    m_open << view;
    redraw();
}

QWidget *DetailFrame::openView() const
{
    return m_open.isEmpty() ? nullptr : m_open.last();
}

void DetailFrame::back()
{
    // Sub views close one by one; only with none open does going back end the screen, without a
    // result.
    if (m_open.isEmpty()) {
        finish(std::nullopt);
        return;
    }
    m_open.removeLast();
    redraw();
}

std::optional<ApiKey> DetailFrame::actingKey() const
{
    // Looked up for each load and action rather than stored, so a change of key counts from the
    // next one on.
    return m_profile.activeKey(keyProvider(this));
}

void DetailFrame::redraw()
{
    QWidget *top = openView();
    // An open sub view wins even before the first load has ended.
    QWidget *shown = top ? top : m_firstLoadDone ? m_main : m_spinner;
    if (m_views->currentWidget() != shown)
        m_views->setCurrentWidget(shown);
    m_header->setTitle(top ? m_titles.value(top) : mainTitle());
    if (m_export)
        m_export->setVisible(top && m_exports.contains(top));
    updateViews();
}

void DetailFrame::announceLoadError(const QString &message)
{
    // A run of failing reloads shows one notice; the next successful load clears the flag.
    if (!m_errorShown) {
        showErrorNotice(this, message);
        m_errorShown = true;
    }
    m_firstLoadDone = true;
    redraw();
}

QCoro::Task<> DetailFrame::reload()
{
    QPointer self(this);
    // If load 5 is still waiting when load 6 starts, the reply to 5 no longer matches the counter
    // and is ignored, even if it arrives last.
    const quint64 ticket = ++m_generation;
    const std::optional<ApiKey> key = actingKey();
    // A missing key is announced even when loads are quiet. It returns before the running count is
    // raised, so there is nothing to lower.
    if (!key) {
        m_staleClock->failed(m_reload->intervalAsDuration());
        announceLoadError(m_profile.missingKeyText);
        co_return;
    }
    ++m_loadsRunning;
    const Update update = co_await fetch(key->id);
    if (!self)
        co_return;
    // Lowered before the ticket check: a superseded load that left the count raised would keep the
    // timer from ever reloading again.
    --m_loadsRunning;
    if (ticket != m_generation)
        co_return;
    if (!update.ok()) {
        m_staleClock->failed(m_reload->intervalAsDuration());
        if (!m_quietLoads) {
            // Quiet loads show no notice; a failure ends the spinner only if the update asks for
            // that.
            announceLoadError(*update.error);
        } else if (update.endsWait && !m_firstLoadDone) {
            m_firstLoadDone = true;
            redraw();
        }
        co_return;
    }
    // Runs before redraw(), so that what it changes is in place when updateViews() is called.
    update.records();
    m_staleClock->succeeded();
    m_firstLoadDone = true;
    redraw();
    m_errorShown = false;
}

QCoro::Task<> DetailFrame::runAction(Action action)
{
    QPointer self(this);
    // Held from the press (the question included) until the reply has been announced, so that a
    // double press sends one request and asks one question.
    std::optional<ActionsInFlight::Claim> inFlight = m_actions.claim(m_strategyKey);
    if (!inFlight)
        co_return;
    if (action.question) {
        const bool yes =
            co_await confirmAction(this, ConfirmRequest{.title = QStringLiteral("确认操作"),
                                                        .text = *action.question,
                                                        .cancelLabel = QStringLiteral("取消"),
                                                        .confirmLabel = QStringLiteral("确认"),
                                                        .destructive = true});
        // The question may outlast the screen. Returning here also destroys the claim, which frees
        // the strategy for the next press.
        if (!self || isClosed() || !yes)
            co_return;
    }
    // Read after the question, so a key changed while it was open is the one used.
    const std::optional<ApiKey> key = actingKey();
    if (!key) {
        showErrorNotice(this, m_profile.missingKeyText);
        co_return;
    }
    const ActionReply reply = co_await fetchReply((service().*action.call)(key->id, m_strategyKey),
                                                  action.failText, actionOutcomeOf);
    if (!self || isClosed())
        co_return;
    if (!reply.ok()) {
        showErrorNotice(this, *reply.error);
    } else if (action.closes) {
        // No notice is shown here; the text leaves with the screen as its result.
        finish(action.doneText);
    } else {
        showSuccessNotice(this, action.doneText);
        // Not awaited, so the claim is released without waiting for the load's reply.
        reload();
    }
}

QCoro::Task<> DetailFrame::openEditor(Screen *editor, AfterEditor after)
{
    QPointer self(this);
    // Waits until the editor finishes. Without a result the screen stays open, unless `after` asks
    // to close it.
    const Screen::Result result = co_await Navigator::open(this, editor);
    if (!self || isClosed())
        co_return;
    // The list behind is where the user returns to once the strategy may have changed.
    if (result || after == AfterEditor::close)
        finish(result);
}

DetailFrame::ControlActions DetailFrame::controlActions(Call start, Call stop, Call remove,
                                                        QString stopQuestion,
                                                        QString removeQuestion)
{
    // Only stop and remove carry a question; start is sent at once.
    return ControlActions{
        .start = {.call = start,
                  .question = std::nullopt,
                  .doneText = QStringLiteral("策略已启动"),
                  .failText = QStringLiteral("启动策略失败")},
        .stop = {.call = stop,
                 .question = std::move(stopQuestion),
                 .doneText = QStringLiteral("策略已暂停"),
                 .failText = QStringLiteral("暂停策略失败")},
        .remove = {.call = remove,
                   .question = std::move(removeQuestion),
                   .doneText = QStringLiteral("策略已删除"),
                   .failText = QStringLiteral("删除策略失败")},
    };
}

// The handlers keep their own copies of the actions and of the editor factory, since they run long
// after this call; each click on edit builds a new editor.
void DetailFrame::connectControls(DetailControls *controls, ControlActions actions,
                                  std::function<Screen *()> makeEditor, AfterEditor after)
{
    connect(controls, &DetailControls::startClicked, this,
            [this, action = actions.start]() { runAction(action); });
    connect(controls, &DetailControls::stopClicked, this,
            [this, action = actions.stop]() { runAction(action); });
    connect(controls, &DetailControls::deleteClicked, this,
            [this, action = actions.remove]() { runAction(action); });
    connect(
        controls, &DetailControls::editClicked, this,
        [this, makeEditor = std::move(makeEditor), after]() { openEditor(makeEditor(), after); });
}
