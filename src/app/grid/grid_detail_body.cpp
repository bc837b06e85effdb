#include "app/grid/grid_detail_body.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/fmt.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/spinner.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/summary_bar.h"

#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kReloadInterval = 8s;
constexpr int kHistoryPage = 50;
constexpr int kBackArrowPx = 16; // smaller than the arrow of the tab headers

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour,
                  const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, colour);
    return label;
}

QScrollArea *scrollColumn(const QString &name, QVBoxLayout **column)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(AppTheme::dark().scrollAreaSheet());
    auto *content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(12, 10, 12, 20);
    (*column)->setSpacing(10);
    area->setWidget(content);
    return area;
}

QString buttonSheet(const QColor &background, const QColor &foreground, int fontPx)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                          " border-radius: 8px; font-size: %3px; font-weight: 600;"
                          " padding: 7px 12px; }"
                          "QPushButton:disabled { color: %4; }")
        .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb))
        .arg(fontPx)
        .arg(withAlpha(foreground, 0.5).name(QColor::HexArgb));
}

// A spinner in the exchange's accent, centred on its own page.
QWidget *spinnerPage(const QString &name, GridExchange exchange)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    auto *spinner = new Spinner(32);
    spinner->setColour(gridAccent(exchange));
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QWidget *hairline()
{
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, AppTheme::dark().colors.hairline);
    rule->setPalette(p);
    return rule;
}

QColor signColour(double value)
{
    const ColorRoles &c = AppTheme::dark().colors;
    return value >= 0 ? c.profit : c.loss;
}

} // namespace

// A card of the detail screen, painted from the theme, with an optional edge in the accent.
class GridDetailCard final : public QWidget
{
public:
    explicit GridDetailCard(std::optional<QColor> edge = std::nullopt)
        : m_edge(edge)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setAction(std::function<void()> action)
    {
        m_action = std::move(action);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CardStyle &style = AppTheme::dark().card;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius,
                            style.radius);
        painter.fillPath(path, style.fill);
        if (m_edge) {
            painter.save();
            painter.setClipPath(path);
            painter.fillRect(QRectF(0, 0, 3, height()), *m_edge);
            painter.restore();
        }
        painter.setPen(QPen(style.border, 1));
        painter.drawPath(path);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_action && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::optional<QColor> m_edge;
    std::function<void()> m_action;
};

// One order on the pending or the history view; updated in place on every reload.
class GridOrderCard final : public QWidget
{
public:
    enum class Kind { pending, history };

    explicit GridOrderCard(Kind kind)
        : m_kind(kind)
    {
        const AppTheme &theme = AppTheme::dark();
        const ColorRoles &c = theme.colors;
        setObjectName(kind == Kind::pending ? QStringLiteral("pendingCard")
                                            : QStringLiteral("historyCard"));
        auto *card = new GridDetailCard;
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(card);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        m_time = textLabel({}, theme.textFont(11), c.dimText, QStringLiteral("orderTime"));
        if (kind == Kind::pending) {
            column->addWidget(m_time);
            auto *line = new QHBoxLayout;
            m_price = textLabel({}, theme.monoFont(13, QFont::DemiBold), c.text,
                                QStringLiteral("orderPrice"));
            m_quantity =
                textLabel({}, theme.monoFont(13), c.mutedText, QStringLiteral("orderQuantity"));
            m_money = textLabel({}, theme.monoFont(12), c.dimText, QStringLiteral("orderMoney"));
            line->addWidget(m_price);
            line->addStretch(1);
            line->addWidget(m_quantity);
            line->addStretch(1);
            line->addWidget(m_money);
            column->addLayout(line);
            return;
        }
        auto *first = new QHBoxLayout;
        m_side = textLabel({}, theme.textFont(11, QFont::DemiBold), c.profit,
                           QStringLiteral("orderSide"));
        first->addWidget(m_side);
        first->addStretch(1);
        first->addWidget(m_time);
        column->addLayout(first);
        auto *second = new QHBoxLayout;
        auto half = [&](const QString &caption, QLabel **value, const QString &name) {
            auto *box = new QVBoxLayout;
            box->setSpacing(2);
            box->addWidget(textLabel(caption, theme.textFont(11), c.dimText));
            *value = textLabel({}, theme.monoFont(14, QFont::DemiBold), c.text, name);
            box->addWidget(*value);
            second->addLayout(box, 1);
        };
        half(QStringLiteral("价格"), &m_price, QStringLiteral("orderPrice"));
        half(QStringLiteral("数量"), &m_quantity, QStringLiteral("orderQuantity"));
        column->addLayout(second);
    }

    void setOrder(const OrderInfo &order, double quantity, std::optional<int> precision)
    {
        m_time->setText(fmtDate(order.time()));
        m_price->setText(QStringLiteral("$") + fmtPrice(order.price(), precision));
        m_quantity->setText(fmt(quantity, 4));
        if (m_kind == Kind::pending) {
            m_money->setText(QStringLiteral("$") + fmt(quantity * order.price(), 2));
            return;
        }
        const bool buy = order.side == QLatin1String("buy");
        if (m_buy == buy)
            return;
        m_buy = buy;
        const QColor colour = buy ? AppTheme::dark().colors.profit : AppTheme::dark().colors.loss;
        m_side->setText(buy ? QStringLiteral("买入") : QStringLiteral("卖出"));
        m_side->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2;"
                           " border-radius: 4px; padding: 2px 8px; }")
                .arg(colour.name(QColor::HexArgb), withAlpha(colour, 0.1).name(QColor::HexArgb)));
    }

private:
    Kind m_kind;
    QLabel *m_time;
    QLabel *m_side = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_quantity = nullptr;
    QLabel *m_money = nullptr;
    std::optional<bool> m_buy;
};

namespace {

// Shows `orders` on a pool of cards kept in `column` from `first` on, reusing what is there.
void fillOrderCards(QList<GridOrderCard *> &pool, QVBoxLayout *column, int first,
                    GridOrderCard::Kind kind, const QList<OrderInfo> &orders,
                    const std::function<double(const OrderInfo &)> &quantity,
                    std::optional<int> precision)
{
    while (pool.size() > orders.size())
        delete pool.takeLast();
    while (pool.size() < orders.size()) {
        auto *card = new GridOrderCard(kind);
        column->insertWidget(first + static_cast<int>(pool.size()), card);
        pool << card;
    }
    for (qsizetype i = 0; i < orders.size(); ++i)
        pool.at(i)->setOrder(orders.at(i), quantity(orders.at(i)), precision);
}

} // namespace

GridDetailBody::GridDetailBody(GridExchange exchange, Strategy strategy, QWidget *parent,
                               ApiClient &client)
    : Screen(parent)
    , m_exchange(exchange)
    , m_passed(std::move(strategy))
    , m_service(exchange, client)
    , m_refresh(new QTimer(this))
    , m_header(new HeaderBar)
    , m_views(new QStackedWidget)
{
    setObjectName(QStringLiteral("gridDetail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->showBackButton(kBackArrowPx);
    connect(m_header, &HeaderBar::backRequested, this, [this]() { handleBack(); });
    column->addWidget(m_header);
    column->addWidget(m_views, 1);

    m_spinnerView = spinnerPage(QStringLiteral("detailSpinner"), m_exchange);
    m_views->addWidget(m_spinnerView);
    m_mainView = buildMain();
    m_views->addWidget(m_mainView);
    m_pendingPage = buildPending();
    m_views->addWidget(m_pendingPage);
    m_historyPage = buildHistory();
    m_views->addWidget(m_historyPage);

    m_refresh->setObjectName(QStringLiteral("detailRefreshTimer"));
    m_refresh->setInterval(kReloadInterval);
    connect(m_refresh, &QTimer::timeout, this, [this]() {
        // A reply slower than the period must not gather a queue of loads behind it.
        if (!m_detailRunning)
            loadDetail();
    });
    m_refresh->start();
    connect(this, &Screen::finished, m_refresh, &QTimer::stop);
    redraw();
    // The first load waits for the navigator to take the screen, so it reads that window's keys.
    QTimer::singleShot(0, this, [this]() { loadDetail(); });
}

GridDetailBody::~GridDetailBody() = default;

const Strategy &GridDetailBody::strategy() const
{
    return m_detail ? *m_detail : m_passed;
}

double GridDetailBody::price() const
{
    return strategy().currentAsk > 0 ? strategy().currentAsk : strategy().currentBid;
}

int GridDetailBody::status() const
{
    // A detail that says 0 (or nothing) does not override what the list showed.
    return m_detail && m_detail->status != 0 ? m_detail->status : m_passed.status;
}

double GridDetailBody::quantityOf(const OrderInfo &order) const
{
    if (!isOkx() || config().instType == QLatin1String("SPOT"))
        return order.amount();
    return order.amount() * strategy().ctVal;
}

std::optional<ApiKey> GridDetailBody::activeKey() const
{
    return activeGridKey(keyProvider(this), m_exchange);
}

GridDetailBody::View GridDetailBody::view() const
{
    return m_historyView ? View::history : m_pendingView ? View::pending : View::main;
}

void GridDetailBody::announceDetailError(const QString &message)
{
    if (!m_errorShown) {
        showErrorNotice(this, message);
        m_errorShown = true;
    }
    m_loading = false;
    redraw();
}

QCoro::Task<> GridDetailBody::loadDetail()
{
    QPointer self(this);
    const QString fallback = QStringLiteral("加载策略详情失败");
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        announceDetailError(missingGridKeyText(m_exchange));
        co_return;
    }
    QJsonObject reply;
    m_detailRunning = true;
    try {
        reply = co_await m_service->getDetail(key->id, m_passed.key);
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception(), fallback);
        if (self)
            m_detailRunning = false;
        if (self && !self->isClosed())
            announceDetailError(message);
        co_return;
    }
    if (!self)
        co_return;
    m_detailRunning = false;
    if (isClosed())
        co_return;
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!isApiSuccess(reply) || !data.isObject()) {
        announceDetailError(apiErrorMessage(reply, fallback));
        co_return;
    }
    QJsonObject copy = data.toObject();
    if (jsonText(copy.value(QLatin1String("key"))).trimmed().isEmpty())
        copy.insert(QStringLiteral("key"), m_passed.key);
    m_detail = Strategy::fromJson(copy);
    m_loading = false;
    redraw();
    m_errorShown = false;
}

QCoro::Task<> GridDetailBody::loadHistory(bool more)
{
    QPointer self(this);
    if (more) {
        m_loadingMore = true;
        m_historyLimit += kHistoryPage;
    } else {
        m_historyView = true;
        m_historyLoading = true;
        m_historyLimit = kHistoryPage;
    }
    redraw();
    const QString fallback = QStringLiteral("加载成交历史失败");
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        showErrorNotice(this, missingGridKeyText(m_exchange));
        m_historyLoading = false;
        m_loadingMore = false;
        redraw();
        co_return;
    }
    const int limit = m_historyLimit;
    JsonBody body;
    if (isOkx())
        body.insert(QStringLiteral("instId"), config().instId);
    else
        body.insert(QStringLiteral("symbol"), strategy().displayId());
    body.insert(QStringLiteral("limit"), limit);
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        reply = co_await m_service->getHistory(key->id, body);
    } catch (...) {
        failure = exceptionMessage(std::current_exception(), fallback);
    }
    if (!self || isClosed())
        co_return;
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!failure && isApiSuccess(reply) && data.isArray()) {
        QList<OrderInfo> orders;
        for (const QJsonValue &item : data.toArray()) {
            if (item.isObject())
                orders << OrderInfo::fromJson(item.toObject());
        }
        m_history = std::move(orders);
        m_hasMore = m_history.size() >= limit;
    } else {
        showErrorNotice(this, failure.value_or(apiErrorMessage(reply, fallback)));
    }
    m_historyLoading = false;
    m_loadingMore = false;
    redraw();
}

void GridDetailBody::back()
{
    handleBack();
}

void GridDetailBody::handleBack()
{
    if (m_historyView) {
        m_historyView = false;
        redraw();
    } else if (m_pendingView) {
        m_pendingView = false;
        redraw();
    } else {
        finish(std::nullopt);
    }
}

QCoro::Task<bool> GridDetailBody::showConfirm(QString message)
{
    co_return co_await confirmAction(this, ConfirmRequest{.title = QStringLiteral("确认操作"),
                                                          .text = message,
                                                          .cancelLabel = QStringLiteral("取消"),
                                                          .confirmLabel = QStringLiteral("确认"),
                                                          .destructive = true});
}

QCoro::Task<> GridDetailBody::doStart()
{
    return runAction(std::nullopt, &BotApi::startStrategy, QStringLiteral("策略已启动"),
                     QStringLiteral("启动策略失败"));
}

QCoro::Task<> GridDetailBody::doStop()
{
    return runAction(QStringLiteral("确认暂停这个策略吗？"), &BotApi::stopStrategy,
                     QStringLiteral("策略已暂停"), QStringLiteral("暂停策略失败"));
}

QCoro::Task<> GridDetailBody::doDelete()
{
    return runAction(QStringLiteral("确认删除这个策略吗？所有活动挂单都会被取消。"),
                     &BotApi::deleteStrategy, QStringLiteral("策略已删除"),
                     QStringLiteral("删除策略失败"));
}

QCoro::Task<> GridDetailBody::runAction(std::optional<QString> confirmText, Action action,
                                        QString doneText, QString failText)
{
    QPointer self(this);
    if (confirmText) {
        const bool yes = co_await showConfirm(*confirmText);
        if (!self || isClosed() || !yes)
            co_return;
    }
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        showErrorNotice(this, missingGridKeyText(m_exchange));
        co_return;
    }
    QJsonObject reply;
    try {
        reply = co_await (m_service.api().*action)(key->id, m_passed.key);
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception(), failText);
        if (self && !self->isClosed())
            showErrorNotice(this, message);
        co_return;
    }
    if (!self || isClosed())
        co_return;
    if (isApiSuccess(reply))
        finish(doneText);
    else
        showErrorNotice(this, apiErrorMessage(reply, failText));
}

QCoro::Task<> GridDetailBody::doEdit()
{
    QPointer self(this);
    const Screen::Result result = co_await Navigator::open(this, makeEditor(strategy()));
    if (!self || isClosed())
        co_return;
    // Whatever the editor did, the list behind is where the user returns to.
    finish(result);
}

QWidget *GridDetailBody::buildCard(const QString &title, const QList<QWidget *> &rows,
                                   bool accentBorder, std::optional<QColor> titleColor)
{
    const AppTheme &theme = AppTheme::dark();
    auto *card =
        new GridDetailCard(accentBorder ? std::optional(gridAccent(m_exchange)) : std::nullopt);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(0);
    column->addWidget(textLabel(title, theme.textFont(14, QFont::DemiBold),
                                titleColor.value_or(theme.colors.text)));
    column->addSpacing(4);
    for (QWidget *row : rows)
        column->addWidget(row);
    return card;
}

QWidget *GridDetailBody::buildEntryCard(IconGlyph icon, const QString &title,
                                        std::function<void()> action, QLabel **sub)
{
    const AppTheme &theme = AppTheme::dark();
    auto *card = new GridDetailCard;
    card->setAction(std::move(action));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(0);
    auto *glyph = new QLabel;
    glyph->setPixmap(iconPixmap(icon, gridAccent(m_exchange), 14));
    line->addWidget(glyph);
    line->addSpacing(8);
    line->addWidget(textLabel(title, theme.textFont(14, QFont::DemiBold), theme.colors.text));
    if (sub) {
        line->addSpacing(6);
        *sub = textLabel({}, theme.textFont(12), theme.colors.dimText);
        line->addWidget(*sub);
    }
    line->addStretch(1);
    auto *chevron = new QLabel;
    chevron->setPixmap(iconPixmap(IconGlyph::ChevronRight, theme.colors.dimText, 12));
    line->addWidget(chevron);
    return card;
}

QPushButton *GridDetailBody::ctrlBtn(const QString &label, IconGlyph icon, const QColor &background,
                                     const QColor &foreground, std::function<void()> action)
{
    auto *button = new QPushButton(label);
    button->setIcon(makeIcon(icon, foreground, 12));
    button->setIconSize(QSize(12, 12));
    button->setFont(AppTheme::dark().textFont(13, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonSheet(background, foreground, 13));
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QPushButton *GridDetailBody::ctrlBtnIcon(IconGlyph icon, const QColor &background,
                                         const QColor &foreground, std::function<void()> action)
{
    QPushButton *button = ctrlBtn(QString(), icon, background, foreground, std::move(action));
    button->setIcon(makeIcon(icon, foreground, 13));
    button->setIconSize(QSize(13, 13));
    return button;
}

StatRow *GridDetailBody::addRow(QList<QWidget *> &rows, const QString &name, const QString &label,
                                const QString &value)
{
    auto *row = new StatRow(label, value);
    row->setObjectName(name);
    m_rows.insert(name, row);
    rows << row;
    return row;
}

QWidget *GridDetailBody::buildMain()
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    QVBoxLayout *column = nullptr;
    QScrollArea *area = scrollColumn(QStringLiteral("detailMain"), &column);

    // 1. Price and controls.
    auto *header = new QHBoxLayout;
    auto *priceBox = new QVBoxLayout;
    priceBox->setSpacing(2);
    priceBox->addWidget(textLabel(QStringLiteral("当前价格"), theme.textFont(11), c.dimText));
    m_price = textLabel({}, theme.monoFont(24, QFont::Bold), c.text, QStringLiteral("detailPrice"));
    priceBox->addWidget(m_price);
    header->addLayout(priceBox, 1);
    m_stop = ctrlBtn(QStringLiteral("暂停"), IconGlyph::Pause, withAlpha(c.loss, 0.1), c.loss,
                     [this]() { doStop(); });
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_edit = ctrlBtnIcon(IconGlyph::Edit, gridAccent(m_exchange), isOkx() ? c.onAccent : c.onAmber,
                         [this]() { doEdit(); });
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_start = ctrlBtn(QStringLiteral("启动"), IconGlyph::Play, withAlpha(c.profit, 0.1), c.profit,
                      [this]() { doStart(); });
    m_start->setObjectName(QStringLiteral("startButton"));
    m_delete =
        ctrlBtnIcon(IconGlyph::Trash, withAlpha(c.loss, 0.1), c.loss, [this]() { doDelete(); });
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    // The controls of a paused strategy come and go together, spacing included, so the pause
    // button of a running one stands at the right edge.
    m_pausedControls = new QWidget;
    m_pausedControls->setObjectName(QStringLiteral("pausedControls"));
    auto *paused = new QHBoxLayout(m_pausedControls);
    paused->setContentsMargins(0, 0, 0, 0);
    paused->setSpacing(8);
    paused->addWidget(m_edit);
    paused->addWidget(m_start);
    paused->addWidget(m_delete);
    header->addWidget(m_stop);
    header->addWidget(m_pausedControls);
    column->addLayout(header);

    // 2–5. Statistics.
    QList<QWidget *> buy;
    addRow(buy, QStringLiteral("buyAmount"), QStringLiteral("成交数量"));
    addRow(buy, QStringLiteral("buyAvgPrice"), QStringLiteral("成交均价"));
    addRow(buy, QStringLiteral("buyMoney"), QStringLiteral("成交金额"));
    column->addWidget(buildCard(QStringLiteral("买入统计"), buy));
    QList<QWidget *> sell;
    addRow(sell, QStringLiteral("sellAmount"), QStringLiteral("成交数量"));
    addRow(sell, QStringLiteral("sellAvgPrice"), QStringLiteral("成交均价"));
    addRow(sell, QStringLiteral("sellMoney"), QStringLiteral("成交金额"));
    column->addWidget(buildCard(QStringLiteral("卖出统计"), sell));
    QList<QWidget *> earnings;
    addRow(earnings, QStringLiteral("positionLoss"), QStringLiteral("持仓盈亏"));
    addRow(earnings, QStringLiteral("fee"), QStringLiteral("手续费"));
    auto *net = new StatRow(
        QStringLiteral("净收益"), QString(),
        StatRow::Options{
            .valueColor = std::nullopt, .bold = true, .topRule = true, .valueSize = 16});
    net->setObjectName(QStringLiteral("profit"));
    m_rows.insert(QStringLiteral("profit"), net);
    earnings << net;
    column->addWidget(
        buildCard(QStringLiteral("收益统计"), earnings, true, gridAccent(m_exchange)));

    QList<QWidget *> position;
    addRow(position, QStringLiteral("pendingBuyAmount"), QStringLiteral("做多仓位（买入待卖）"));
    addRow(position, QStringLiteral("pendingSellAmount"), QStringLiteral("做空仓位（卖出待买）"));
    auto *exposure = new QWidget;
    exposure->setObjectName(QStringLiteral("netExposure"));
    auto *exposureLine = new QHBoxLayout(exposure);
    exposureLine->setContentsMargins(0, 8, 0, 8);
    exposureLine->addWidget(
        textLabel(QStringLiteral("净敞口"), theme.textFont(14, QFont::DemiBold), c.mutedText), 0,
        Qt::AlignTop);
    exposureLine->addStretch(1);
    auto *exposureValues = new QVBoxLayout;
    exposureValues->setSpacing(2);
    m_net = textLabel({}, theme.monoFont(14, QFont::DemiBold), c.text, QStringLiteral("netValue"));
    m_net->setAlignment(Qt::AlignRight);
    m_netMoney = textLabel({}, theme.textFont(12), c.dimText, QStringLiteral("netMoney"));
    m_netMoney->setAlignment(Qt::AlignRight);
    exposureValues->addWidget(m_net);
    exposureValues->addWidget(m_netMoney);
    exposureLine->addLayout(exposureValues);
    position << hairline() << exposure;
    column->addWidget(buildCard(QStringLiteral("当前持仓"), position));

    // 6. Order counts.
    m_orderCounts = new SummaryBar({}, 12);
    m_orderCounts->setObjectName(QStringLiteral("orderCounts"));
    column->addWidget(m_orderCounts);

    // 7. Pending orders.
    QWidget *pending = buildEntryCard(
        IconGlyph::Layers, QStringLiteral("待处理订单"),
        [this]() {
            m_pendingView = true;
            redraw();
        },
        &m_pendingSub);
    pending->setObjectName(QStringLiteral("pendingEntry"));
    m_pendingSub->setObjectName(QStringLiteral("pendingEntrySub"));
    column->addWidget(pending);

    // 8. Parameters; Binance names the market here, OKX has it in the title.
    QList<QWidget *> params;
    if (!isOkx())
        addRow(params, QStringLiteral("paramSymbol"), QStringLiteral("交易对"));
    addRow(params, QStringLiteral("paramBasePrice"), QStringLiteral("基准价"));
    addRow(params, QStringLiteral("paramStepRatio"), QStringLiteral("网格步长"));
    addRow(params, QStringLiteral("paramProfitRatio"), QStringLiteral("止盈比例"));
    addRow(params, QStringLiteral("paramStepAmount"), QStringLiteral("单格数量"));
    addRow(params, QStringLiteral("paramOrderNum"), QStringLiteral("单边挂单数"));
    addRow(params, QStringLiteral("paramRange"), QStringLiteral("价格区间"));
    QWidget *paramCard = buildCard(QStringLiteral("策略参数"), params);
    paramCard->setObjectName(QStringLiteral("paramCard"));
    column->addWidget(paramCard);

    // 9. History.
    QWidget *history =
        buildEntryCard(IconGlyph::History, QStringLiteral("成交历史"), [this]() { loadHistory(); });
    history->setObjectName(QStringLiteral("historyEntry"));
    column->addWidget(history);
    column->addStretch(1);
    return area;
}

QWidget *GridDetailBody::buildPending()
{
    const AppTheme &theme = AppTheme::dark();
    m_pendingStates = new QStackedWidget;
    m_pendingStates->setObjectName(QStringLiteral("pendingView"));
    m_pendingStates->addWidget(gridEmptyState(IconGlyph::Inbox, QStringLiteral("暂无待处理订单"),
                                              QStringLiteral("pendingEmpty")));
    QVBoxLayout *column = nullptr;
    m_pendingStates->addWidget(scrollColumn(QStringLiteral("pendingList"), &column));
    m_buyHeading = textLabel({}, theme.textFont(12, QFont::DemiBold), theme.colors.profit,
                             QStringLiteral("pendingBuyHeading"));
    m_sellHeading = textLabel({}, theme.textFont(12, QFont::DemiBold), theme.colors.loss,
                              QStringLiteral("pendingSellHeading"));
    m_buyColumn = new QVBoxLayout;
    m_buyColumn->setSpacing(8);
    m_sellColumn = new QVBoxLayout;
    m_sellColumn->setSpacing(8);
    column->addWidget(m_buyHeading);
    column->addLayout(m_buyColumn);
    column->addWidget(m_sellHeading);
    column->addLayout(m_sellColumn);
    column->addStretch(1);
    return m_pendingStates;
}

QWidget *GridDetailBody::buildHistory()
{
    const AppTheme &theme = AppTheme::dark();
    m_historyStates = new QStackedWidget;
    m_historyStates->setObjectName(QStringLiteral("historyView"));
    m_historySpinner = spinnerPage(QStringLiteral("historySpinner"), m_exchange);
    m_historyStates->addWidget(m_historySpinner);
    m_historyEmpty = gridEmptyState(IconGlyph::Inbox, QStringLiteral("暂无成交历史"),
                                    QStringLiteral("historyEmpty"));
    m_historyStates->addWidget(m_historyEmpty);
    m_historyList = scrollColumn(QStringLiteral("historyList"), &m_historyColumn);
    m_historyStates->addWidget(m_historyList);

    m_loadMore = new QPushButton(QStringLiteral("加载更多"));
    m_loadMore->setObjectName(QStringLiteral("loadMoreButton"));
    m_loadMore->setCursor(Qt::PointingHandCursor);
    const QColor fill = isOkx() ? theme.primaryButton.fill : theme.colors.amber;
    const QColor text = isOkx() ? theme.primaryButton.text : theme.colors.onAmber;
    m_loadMore->setStyleSheet(buttonSheet(fill, text, 13));
    connect(m_loadMore, &QPushButton::clicked, this, [this]() { loadHistory(true); });
    m_historyEnd =
        textLabel({}, theme.textFont(12), theme.colors.dimText, QStringLiteral("historyEnd"));
    m_historyEnd->setAlignment(Qt::AlignCenter);
    m_historyEnd->setContentsMargins(0, 12, 0, 12);
    m_historyColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    m_historyColumn->addWidget(m_historyEnd);
    m_historyColumn->addStretch(1);
    return m_historyStates;
}

void GridDetailBody::redraw()
{
    QWidget *shown = m_historyView              ? m_historyPage
                     : m_pendingView            ? m_pendingPage
                     : (m_loading && !m_detail) ? m_spinnerView
                                                : m_mainView;
    if (m_views->currentWidget() != shown)
        m_views->setCurrentWidget(shown);
    m_header->setTitle(m_historyView   ? QStringLiteral("成交历史")
                       : m_pendingView ? QStringLiteral("待处理订单")
                       : isOkx()       ? config().instId
                                       : strategy().displayId());
    updateMain();
    updatePending();
    updateHistory();
}

void GridDetailBody::updateMain()
{
    const ColorRoles &c = AppTheme::dark().colors;
    const Strategy &s = strategy();
    const ProfitReport &p = profit();
    const std::optional<int> precision = s.pricePrecision;
    auto money = [](double value) {
        return QStringLiteral("$") + fmt(value, 2);
    };
    auto priceText = [&](double value) {
        return QStringLiteral("$") + fmtPrice(value, precision);
    };

    m_price->setText(price() > 0 ? priceText(price()) : QStringLiteral("加载中..."));
    const bool running = isRunning();
    m_stop->setVisible(running);
    m_pausedControls->setVisible(!running);

    m_rows[QStringLiteral("buyAmount")]->setValue(fmt(p.buyAmount, 4));
    m_rows[QStringLiteral("buyAvgPrice")]->setValue(priceText(p.buyAvgPrice));
    m_rows[QStringLiteral("buyMoney")]->setValue(money(p.buyMoney));
    m_rows[QStringLiteral("sellAmount")]->setValue(fmt(p.sellAmount, 4));
    m_rows[QStringLiteral("sellAvgPrice")]->setValue(priceText(p.sellAvgPrice));
    m_rows[QStringLiteral("sellMoney")]->setValue(money(p.sellMoney));
    m_rows[QStringLiteral("positionLoss")]->setValue(money(p.positionLoss),
                                                     signColour(p.positionLoss));
    m_rows[QStringLiteral("fee")]->setValue(QStringLiteral("-$") + fmt(p.fee, 2), c.loss);
    m_rows[QStringLiteral("profit")]->setValue(money(p.profit), signColour(p.profit));
    m_rows[QStringLiteral("pendingBuyAmount")]->setValue(fmt(p.pendingBuyAmount, 4), c.profit);
    m_rows[QStringLiteral("pendingSellAmount")]->setValue(fmt(p.pendingSellAmount, 4), c.loss);

    const double net = p.pendingBuyAmount - p.pendingSellAmount;
    m_net->setText(fmt(net, 4));
    setLabelColor(m_net, net > 0 ? c.profit : net < 0 ? c.loss : c.text);
    m_netMoney->setText(money(std::abs(net) * price()));

    m_orderCounts->setItems({
        {QStringLiteral("待卖单"), QString::number(s.doneBuyOrders.size()), c.profit},
        {QStringLiteral("待买单"), QString::number(s.doneSellOrders.size()), c.loss},
        {QStringLiteral("活动单"),
         QString::number(s.buyLiveOrdIds.size() + s.sellLiveOrdIds.size()), std::nullopt},
    });
    m_pendingSub->setText(QStringLiteral("待卖 %1 / 待买 %2")
                              .arg(s.doneBuyOrders.size())
                              .arg(s.doneSellOrders.size()));

    const StrategyConfig &cfg = config();
    if (StatRow *symbol = m_rows.value(QStringLiteral("paramSymbol")))
        symbol->setValue(s.displayId());
    m_rows[QStringLiteral("paramBasePrice")]->setValue(priceText(cfg.basePrice));
    m_rows[QStringLiteral("paramStepRatio")]->setValue(fixedDecimal(cfg.stepRatio * 100, 2) +
                                                       QLatin1Char('%'));
    m_rows[QStringLiteral("paramProfitRatio")]->setValue(fixedDecimal(cfg.profitRatio * 100, 2) +
                                                         QLatin1Char('%'));
    m_rows[QStringLiteral("paramStepAmount")]->setValue(shortestDecimal(cfg.stepAmount));
    m_rows[QStringLiteral("paramOrderNum")]->setValue(QString::number(cfg.orderNum));
    m_rows[QStringLiteral("paramRange")]->setValue(priceText(cfg.minPrice) + QStringLiteral(" ~ ") +
                                                   priceText(cfg.maxPrice));
}

void GridDetailBody::updatePending()
{
    const Strategy &s = strategy();
    const bool none = s.doneBuyOrders.isEmpty() && s.doneSellOrders.isEmpty();
    m_pendingStates->setCurrentIndex(none ? 0 : 1);
    const auto quantity = [this](const OrderInfo &order) {
        return quantityOf(order);
    };
    m_buyHeading->setVisible(!s.doneBuyOrders.isEmpty());
    m_buyHeading->setText(QStringLiteral("买入待卖 (%1)").arg(s.doneBuyOrders.size()));
    fillOrderCards(m_buyCards, m_buyColumn, 0, GridOrderCard::Kind::pending, s.doneBuyOrders,
                   quantity, s.pricePrecision);
    m_sellHeading->setVisible(!s.doneSellOrders.isEmpty());
    m_sellHeading->setText(QStringLiteral("卖出待买 (%1)").arg(s.doneSellOrders.size()));
    fillOrderCards(m_sellCards, m_sellColumn, 0, GridOrderCard::Kind::pending, s.doneSellOrders,
                   quantity, s.pricePrecision);
}

void GridDetailBody::updateHistory()
{
    QWidget *state = m_historyLoading      ? m_historySpinner
                     : m_history.isEmpty() ? m_historyEmpty
                                           : static_cast<QWidget *>(m_historyList);
    if (m_historyStates->currentWidget() != state)
        m_historyStates->setCurrentWidget(state);
    fillOrderCards(
        m_historyCards, m_historyColumn, 0, GridOrderCard::Kind::history, m_history,
        [this](const OrderInfo &order) { return quantityOf(order); }, strategy().pricePrecision);
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loadingMore);
    m_loadMore->setText(m_loadingMore ? QStringLiteral("加载中...") : QStringLiteral("加载更多"));
    m_historyEnd->setVisible(!m_hasMore);
    m_historyEnd->setText(QStringLiteral("已加载全部 %1 条记录").arg(m_history.size()));
}
