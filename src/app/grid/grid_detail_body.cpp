// The grid strategy detail screen of either exchange.
#include "app/grid/grid_detail_body.h"

#include "core/models/history_csv.h"
#include "app/grid/grid_detail_main.h"
#include "app/grid/grid_form.h"
#include "app/strategy/orders_view.h"
#include "app/utils/csv_export.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kReloadInterval = 8s;
constexpr int kBackArrowPx = 16; // smaller than the arrow of the tab headers

} // namespace

// The base is initialised before the members, so passed.key is copied before passed is moved into
// m_passed, and profile() can already be used to build the views.
GridDetailBody::GridDetailBody(Exchange exchange, Strategy passed, QWidget *parent,
                               ApiClient &client)
    : DetailFrame(Setup{.exchange = exchange,
                        .strategyKey = passed.key,
                        .accent = ExchangeProfile::of(exchange).accent(),
                        .reloadEvery = kReloadInterval,
                        .backArrowPx = kBackArrowPx},
                  client, parent)
    , m_passed(std::move(passed))
    , m_main(new GridDetailMain(profile()))
    , m_pending(OrdersView::pending())
    , m_history(OrdersView::history(profile().accent(), profile().onAccent(),
                                    [this](int limit) { return fetchHistory(limit); }))
{
    setObjectName(PerExchange<QString>{.binance = QStringLiteral("bnDetailPage"),
                                       .okx = QStringLiteral("okxDetailPage")}[exchange]);
    setMainView(m_main);
    addSubView(m_pending, QStringLiteral("待处理订单"));
    addSubView(m_history, QStringLiteral("成交历史"));
    connect(this, &Screen::finished, m_history, &OrdersView::cancel);
    setExportAction(m_history, [this]() {
        // The orders and quantities are copied into the closure, so building the text does not
        // depend on what the history view holds by then.
        exportCsv(this, exportFileName(mainTitle(), QStringLiteral("trade-history")),
                  [orders = m_history->orders(), quantities = m_history->quantities()] {
                      return orderHistoryCsv(orders, quantities);
                  });
    });

    // Whatever the editor did, the list behind is where the user returns to.
    connectControls(
        m_main->controls(),
        controlActions(&BotApi::startStrategy, &BotApi::stopStrategy, &BotApi::deleteStrategy,
                       QStringLiteral("确认暂停这个策略吗？"),
                       QStringLiteral("确认删除这个策略吗？所有活动挂单都会被取消。")),
        [this]() { return new GridForm(this->exchange(), strategy()); }, AfterEditor::close);
    // The pending view only has to be opened, as updateViews() fills it from the strategy; the
    // history has its own request, which starts when the user opens it.
    connect(m_main, &GridDetailMain::pendingClicked, this, [this]() { openSubView(m_pending); });
    connect(m_main, &GridDetailMain::historyClicked, this, [this]() {
        openSubView(m_history);
        m_history->loadHistory();
    });
    redraw();
}

GridDetailBody::~GridDetailBody() = default;

// The strategy passed in stands in until the first detail has been stored. The reference points
// into a member, so it should not be kept across a reload.
const Strategy &GridDetailBody::strategy() const
{
    return m_detail ? *m_detail : m_passed;
}

double GridDetailBody::price() const
{
    return strategy().currentAsk > 0 ? strategy().currentAsk : strategy().currentBid;
}

// Falls back for this one field, where strategy() switches as a whole: a passed status of 1 stays
// 1 when the detail says 0 and becomes 2 when it says 2.
int GridDetailBody::status() const
{
    // A detail that says 0 (or nothing) does not override what the list showed.
    return m_detail && m_detail->status != 0 ? m_detail->status : m_passed.status;
}

// Where the exchange counts in contracts, an amount of 3 with a ctVal of 0.01 gives 0.03. Spot
// orders are exempt and keep their amount.
double GridDetailBody::quantityOf(const OrderInfo &order) const
{
    if (!profile().quantityInContracts || strategy().config.instType == QLatin1String("SPOT"))
        return order.amount();
    return order.amount() * strategy().ctVal;
}

// Anything but the two sub views counts as the main view, including a null openView().
GridDetailBody::View GridDetailBody::view() const
{
    const QWidget *top = openView();
    return top == m_history ? View::history : top == m_pending ? View::pending : View::main;
}

int GridDetailBody::historyLimit() const
{
    return m_history->historyLimit();
}

// Stores nothing itself: success returns a closure that sets m_detail once it is run, and a
// failure carries only its text, so the last good detail stays.
QCoro::Task<DetailFrame::Update> GridDetailBody::fetch(QString keyId)
{
    const QString key = m_passed.key;
    const StrategyDetailReply reply =
        co_await fetchReply(service().getDetail(keyId, key), QStringLiteral("加载策略详情失败"),
                            [key](const QJsonObject &answer, const QString &fallback) {
                                return strategyDetailOf(answer, fallback, key);
                            });
    if (!reply.ok())
        co_return Update::failure(*reply.error);
    co_return Update{.records = [this, detail = reply.records]() { m_detail = detail; },
                     .error = std::nullopt};
}

QCoro::Task<OrderListReply> GridDetailBody::fetchHistory(int limit) const
{
    // Without an acting key the reply is a failure with the profile's text, and no request is
    // sent.
    const std::optional<ApiKey> key = actingKey();
    if (!key)
        co_return OrderListReply::failure(profile().missingKeyText);
    JsonBody body;
    body.insert(profile().marketField, gridMarketOf(strategy(), profile().exchange));
    body.insert(QStringLiteral("limit"), limit);
    co_return co_await fetchReply(service().getHistory(key->id, body),
                                  QStringLiteral("加载成交历史失败"), orderListOf);
}

// The history request uses the same market name, so the title, the export file name and the orders
// refer to one market.
QString GridDetailBody::mainTitle() const
{
    return gridMarketOf(strategy(), profile().exchange);
}

void GridDetailBody::updateViews()
{
    const Strategy &s = strategy();
    m_main->setStrategy(s, price(), isRunning());
    // Reads strategy() at each call, so a ctVal from a later detail applies without a new closure.
    // The price precision is passed as a value and has to be set again on each update.
    const auto quantity = [this](const OrderInfo &order) {
        return quantityOf(order);
    };
    m_pending->setCounting(quantity, s.pricePrecision);
    m_pending->setPending(s.doneBuyOrders, s.doneSellOrders);
    // Only the way of counting is set here; the orders of the history come from fetchHistory().
    m_history->setCounting(quantity, s.pricePrecision);
}
