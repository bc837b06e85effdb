#include "app/whaleoi/whaleoi_detail_page.h"

#include "core/utils/api_feedback.h"
#include "core/utils/stale_clock.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/whaleoi_style.h"
#include "app/utils/notices.h"
#include "app/whaleoi/whaleoi_chart_card.h"
#include "app/whaleoi/whaleoi_detail_cards.h"
#include "app/whaleoi/whaleoi_trading.h"
#include "app/widgets/pull_to_refresh.h"

#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kReloadInterval = 5s;
constexpr int kListMargin = 12;
// With the bottom margin of 12 this leaves at least 32 pixels below the last chart, whose own gap
// is zero.
constexpr int kFinalGap = 20;

const QString kStartFailed = QStringLiteral("启动失败");

} // namespace

WhaleOIDetailPage::WhaleOIDetailPage(ApiKey key, QString strategyKey, QWidget *parent,
                                     ApiClient &client)
    : DetailFrame(Setup{.exchange = Exchange::binance,
                        .strategyKey = std::move(strategyKey),
                        .accent = AppTheme::dark().colors.accent,
                        .reloadEvery = kReloadInterval,
                        .quietLoads = true},
                  client, parent)
    , m_key(std::move(key))
    , m_api(client)
    , m_body(new QStackedWidget)
    , m_empty(detailLabel(QStringLiteral("暂无数据"), WhaleOIStyle::get().detail.emptyFont,
                          WhaleOIStyle::get().detail.dim, QStringLiteral("emptyState")))
    , m_list(detailScrollColumn(QStringLiteral("detailList"), &m_column))
{
    setObjectName(QStringLiteral("whaleoiDetail"));
    m_body->setObjectName(QStringLiteral("detailBody"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    setMainView(m_body);

    m_column->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    m_column->setSpacing(0);
    m_column->addSpacing(kFinalGap);
    m_column->addStretch(1);
    const int gap = WhaleOIStyle::get().detail.sectionGap;
    addSection(buildSummaryCard(), gap);
    addSection(buildLiqFadeStatusCard(), gap);
    const WhaleOITradingContext trading{
        .key = m_key,
        .strategyKey = this->strategyKey(),
        .client = &client,
        .reload = [this]() { reload(); },
        .staleNotice = [this]() { return staleClock().notice(); },
        .screenShown = [this]() { return !isClosed(); },
    };
    addSection(new WhaleOITradingPanel(trading), gap);
    m_positions = new WhaleOIPositionsSection(trading);
    addSection(m_positions, gap);
    const QList<ChartSlot> &charts = chartSlots();
    for (qsizetype i = 0; i < charts.size(); ++i) {
        auto *card = new WhaleOIChartCard(charts.at(i).title, charts.at(i).kind);
        card->setObjectName(QStringLiteral("chartCard%1").arg(i));
        m_charts.append(card);
        addSection(card, i + 1 < charts.size() ? WhaleOIStyle::get().detail.chartGap : 0);
    }
    new PullToRefresh(m_list, [this]() { return reload(); });
    redraw();
}

WhaleOIDetailPage::~WhaleOIDetailPage() = default;

// The table is built on first use and shared by all pages. Each entry's bar choice must fit its
// title, since the title is fixed text and is not derived from the bars.
const QList<WhaleOIDetailPage::ChartSlot> &WhaleOIDetailPage::chartSlots()
{
    using enum ChartBars;
    using Kind = WhaleOIChartKind;
    static const QList<ChartSlot> table{
        {QStringLiteral("OI vs Price — 24小时 (5m)"), Kind::Scatter, fiveMinute},
        {QStringLiteral("OI vs Price — 1小时 (1m)"), Kind::Scatter, oneMinute},
        {QStringLiteral("OI 变化 — 24小时 (5m)"), Kind::OIBars, fiveMinute},
        {QStringLiteral("OI 变化 — 1小时 (1m)"), Kind::OIBars, oneMinute},
        {QStringLiteral("爆仓 — 24小时 (5m)"), Kind::LiqBars, fiveMinute},
        {QStringLiteral("爆仓 — 1小时 (1m)"), Kind::LiqBars, oneMinute},
        {QStringLiteral("CVD & Price — 24小时 (5m)"), Kind::TimeSeries, fiveMinute},
        {QStringLiteral("CVD & Price — 1小时 (1m)"), Kind::TimeSeries, oneMinute},
        {QStringLiteral("DI (1h) — 24小时 (5m)"), Kind::DIBars, fiveMinute},
    };
    return table;
}

// Returns a reference into `detail`, so the result must not outlive it.
const QList<WhaleOIBar> &WhaleOIDetailPage::barsOf(const WhaleOIDetail &detail, ChartBars bars)
{
    return bars == ChartBars::fiveMinute ? detail.bars5m : detail.bars1m;
}

// Wraps the section in a slot that carries the gap as its bottom margin. Hiding the slot therefore
// removes the gap as well, which hiding the section alone would not do.
void WhaleOIDetailPage::addSection(QWidget *section, int gapBelow)
{
    auto *slot = new QWidget;
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, gapBelow);
    column->setSpacing(0);
    column->addWidget(section);
    // Sections go above the final gap and the stretch that closes the list.
    m_column->insertWidget(m_column->count() - 2, slot);
}

QWidget *WhaleOIDetailPage::buildSummaryCard()
{
    m_summary = new WhaleOISummaryCard;
    connect(m_summary, &WhaleOISummaryCard::startClicked, this, [this]() { startStrategy(); });
    return m_summary;
}

QWidget *WhaleOIDetailPage::buildLiqFadeStatusCard()
{
    m_liqFade = new WhaleOILiqFadeCard;
    return m_liqFade;
}

QCoro::Task<DetailFrame::Update> WhaleOIDetailPage::fetch(QString keyId)
{
    // Whatever goes wrong stays quiet and keeps the last payload; a refused or empty reply leaves
    // the spinner before the first payload, a fault (a "data" that is no object included) ends
    // the wait for it. Each is a failed load, so the figures on screen age.
    QJsonObject reply;
    try {
        reply = co_await m_api.getWhaleOIDetail(keyId, strategyKey());
    } catch (...) {
        co_return Update::failure(exceptionMessage(std::current_exception()), true);
    }
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!isApiSuccess(reply) || data.isUndefined() || data.isNull())
        co_return Update::failure(apiErrorMessage(reply));
    if (!data.isObject())
        co_return Update::failure(apiErrorMessage(reply), true);
    co_return Update{.records = [this, detail = WhaleOIDetail::fromJson(
                                           data.toObject())]() { m_detail = detail; },
                     .error = std::nullopt};
}

QString WhaleOIDetailPage::mainTitle() const
{
    return QStringLiteral("持仓分析");
}

// Can run at any time, with or without a detail, and brings all sections in line with m_detail and
// m_starting.
void WhaleOIDetailPage::updateViews()
{
    QWidget *shown = m_detail ? static_cast<QWidget *>(m_list) : m_empty;
    if (m_body->currentWidget() != shown)
        m_body->setCurrentWidget(shown);
    // Stands before the early return so that the button follows m_starting even when there is no
    // detail.
    m_summary->setStarting(m_starting);
    if (!m_detail)
        return;
    const WhaleOIDetail &detail = *m_detail;
    // The summary is optional: without one its card is hidden, while the remaining sections are
    // still filled.
    const std::optional<WhaleOISummary> summary = WhaleOISummary::of(detail);
    m_summary->setVisible(summary.has_value());
    if (summary)
        m_summary->setValues(detail, *summary);
    // The parent is the slot made by addSection, so the gap below the card disappears with it.
    m_liqFade->parentWidget()->setVisible(detail.liqFadeEnabled);
    if (detail.liqFadeEnabled)
        m_liqFade->setState(detail.liqFade);
    m_positions->setDetail(detail);
    for (qsizetype i = 0; i < m_charts.size(); ++i)
        m_charts.at(i)->setBars(barsOf(detail, chartSlots().at(i).bars));
}

// Runs one start at a time; a click during a running start returns at once.
QCoro::Task<> WhaleOIDetailPage::startStrategy()
{
    if (m_starting)
        co_return;
    // The page can be destroyed while the request is pending, and `this` alone would not reveal
    // that after the wait.
    QPointer self(this);
    // Set before the first co_await, since further clicks can be delivered while the coroutine is
    // suspended.
    m_starting = true;
    redraw();
    QJsonObject reply;
    std::optional<QString> fault;
    try {
        reply = co_await m_api.startWhaleOI(m_key.id, strategyKey());
    } catch (...) {
        // Only the text is kept here; the notice has to wait until the page is known to be still
        // open.
        fault = exceptionMessage(std::current_exception(), kStartFailed);
    }
    // `self` is tested first, because isClosed is a call on the page and needs it alive.
    if (!self || isClosed())
        co_return;
    if (fault) {
        showErrorNotice(this, *fault);
    } else if (!isApiSuccess(reply)) {
        showErrorNotice(this, apiErrorMessage(reply, kStartFailed));
    } else {
        showSuccessNotice(this, QStringLiteral("策略已启动"));
        // m_starting stays true during the reload, so the button remains disabled until the new
        // detail had its chance to hide it. The page may vanish in this wait too, hence the second
        // test.
        co_await reload();
        if (!self)
            co_return;
    }
    // Reached after failure and success alike, so that a failed start can be tried again.
    m_starting = false;
    redraw();
}
