/*
 * Shows one DCA strategy in a main view with two sub-views, for pending orders and trade history,
 * all fed from m_state. That state starts out as a conversion of the strategy passed in, so there
 * is something to draw before the first reply. fetch() asks the service for the details and
 * returns a function that replaces m_state, and updateViews() hands the state to the views. The
 * trade history is not part of this cycle: it is requested through fetchHistory() when its view is
 * opened.
 */
#include "app/dca/dca_detail_page.h"

#include "core/models/history_csv.h"
#include "app/dca/dca_create_page.h"
#include "app/dca/dca_detail_main.h"
#include "app/strategy/orders_view.h"
#include "app/theme/app_theme.h"
#include "app/utils/csv_export.h"

#include <QJsonValue>

using namespace std::chrono_literals;

namespace {

constexpr auto kReloadInterval = 8s;

using DetailStateReply = BotReply<DCADetailState>;

} // namespace

// The base setup reads `key` and `passed` before they are moved into the members. m_state is made
// from m_passed, not from the moved-from argument, so m_passed has to be initialised before it.
DcaDetailPage::DcaDetailPage(ApiKey key, DCAStrategy passed, QWidget *parent, ApiClient &client)
    : DetailFrame(Setup{.exchange = exchangeOf(key),
                        .strategyKey = passed.key,
                        .accent = AppTheme::dark().colors.accent,
                        .reloadEvery = kReloadInterval},
                  client, parent)
    , m_key(std::move(key))
    , m_passed(std::move(passed))
    , m_state(DCADetailState::fromStrategy(m_passed))
    , m_main(new DcaDetailMain(profile().exchange == Exchange::okx))
    , m_pending(OrdersView::pending())
    , m_history(OrdersView::history(AppTheme::dark().colors.accent,
                                    AppTheme::dark().colors.onAccent,
                                    [this](int limit) { return fetchHistory(limit); }))
{
    setObjectName(QStringLiteral("dcaDetail"));
    setMainView(m_main);
    addSubView(m_pending, QStringLiteral("待处理订单"));
    addSubView(m_history, QStringLiteral("成交历史"));
    // The history loader captures this page, so its work is cancelled once the screen has
    // finished.
    connect(this, &Screen::finished, m_history, &OrdersView::cancel);
    setExportAction(m_history, [this]() {
        // Orders and quantities are copied into the inner function when the export starts, so a
        // later reload of the list does not change what is written.
        exportCsv(this, exportFileName(mainTitle(), QStringLiteral("trade-history")),
                  [orders = m_history->orders(), quantities = m_history->quantities()] {
                      return orderHistoryCsv(orders, quantities);
                  });
    });

    // An editor closed without saving leaves the user on this screen.
    connectControls(
        m_main->controls(),
        controlActions(&BotApi::startDCA, &BotApi::stopDCA, &BotApi::deleteDCA,
                       QStringLiteral("确认暂停这个定投策略吗？"),
                       QStringLiteral("确认删除这个定投策略吗？所有活动挂单都会被取消。")),
        [this]() { return new DcaCreatePage(m_key, m_passed); }, AfterEditor::closeOnResult);
    connect(m_main, &DcaDetailMain::pendingClicked, this, [this]() { openSubView(m_pending); });
    connect(m_main, &DcaDetailMain::historyClicked, this, [this]() {
        openSubView(m_history);
        m_history->loadHistory();
    });
    // Draws the state made from the passed strategy without waiting for a reply.
    redraw();
}

DcaDetailPage::~DcaDetailPage() = default;

DcaDetailPage::View DcaDetailPage::view() const
{
    const QWidget *top = openView();
    // Anything other than the two sub-views, a null pointer included, counts as the main view.
    return top == m_history ? View::history : top == m_pending ? View::pending : View::main;
}

int DcaDetailPage::historyLimit() const
{
    return m_history->historyLimit();
}

QCoro::Task<DetailFrame::Update> DcaDetailPage::fetch(QString keyId)
{
    // This copy lives in the coroutine frame and so outlasts the co_await below, where the parser
    // uses it by reference.
    const DCAStrategy passed = m_passed;
    const DetailStateReply reply = co_await fetchReply(
        service().getDCADetail(keyId, passed.key), QStringLiteral("加载定投策略详情失败"),
        [&passed](const QJsonObject &answer, const QString &fallback) {
            const auto data = answer.constFind(QLatin1String("data"));
            // The end check must come before the dereference. An answer that reports success but
            // has no data, or has null there, is treated as a failure too.
            if (!isApiSuccess(answer) || data == answer.constEnd() || !data->isObject())
                return DetailStateReply::failure(apiErrorMessage(answer, fallback));
            return DetailStateReply{.records = DCADetailState::fromJson(data->toObject(), passed),
                                    .error = std::nullopt};
        });
    if (!reply.ok())
        co_return Update::failure(*reply.error);
    // m_state is not written here but when the returned function is run. A failed fetch returns no
    // such function, so the last good state stays in place.
    co_return Update{.records = [this, state = reply.records]() { m_state = state; },
                     .error = std::nullopt};
}

QCoro::Task<OrderListReply> DcaDetailPage::fetchHistory(int limit) const
{
    JsonBody body;
    // The field name comes from the exchange profile and the market from the current state.
    body.insert(profile().marketField, m_state.marketId());
    body.insert(QStringLiteral("limit"), limit);
    co_return co_await fetchReply(service().getDCAHistory(m_key.id, body),
                                  QStringLiteral("加载成交历史失败"), orderListOf);
}

QString DcaDetailPage::mainTitle() const
{
    return m_state.marketId();
}

void DcaDetailPage::updateViews()
{
    m_main->setState(m_state);
    // Captures the page and not a copy of the state, so a view that keeps the function counts with
    // whatever m_state holds when it is called.
    const auto quantity = [this](const OrderInfo &order) {
        return m_state.displayAmount(order);
    };
    // Counting and precision are set before the orders, so that the list is filled under the new
    // rules.
    m_pending->setCounting(quantity, m_state.pricePrecision);
    m_pending->setPending(m_state.doneBuyOrders, m_state.doneSellOrders);
    // Only the counting is passed on here; the history's orders come from its own loading.
    m_history->setCounting(quantity, m_state.pricePrecision);
}
