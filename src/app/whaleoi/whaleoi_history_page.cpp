/*
 * Shows the statistics and the closed trades of one key, with a spinner while they load and a CSV
 * export of the trades. loadData fetches both replies, stores what it could read in m_stats and
 * m_trades, hands these to the model and lets redraw pick the visible state. Loads may overlap,
 * and the page may be closed while one waits, so a load touches the page after waiting only if the
 * page still exists and no newer load has begun.
 */
#include "app/whaleoi/whaleoi_history_page.h"

#include "core/models/history_csv.h"
#include "core/services/bn_api.h"
#include "core/utils/json_member.h"
#include "app/theme/style_sheets.h"
#include "app/theme/whaleoi_style.h"
#include "app/utils/csv_export.h"
#include "app/whaleoi/whaleoi_history_delegate.h"
#include "app/whaleoi/whaleoi_history_model.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/spinner.h"

#include <QDebug>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

// The client is kept by reference and must outlive the page.
WhaleOIHistoryPage::WhaleOIHistoryPage(ApiKey key, QWidget *parent, ApiClient &client)
    : Screen(parent)
    , m_key(std::move(key))
    , m_client(client)
    , m_model(new WhaleOIHistoryModel(this))
{
    const WhaleOIStyle &style = WhaleOIStyle::get();
    setObjectName(QStringLiteral("whaleOIHistoryPage"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, style.background);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new HeaderBar(style.headerBar);
    header->showBackButton();
    header->setTitle(QStringLiteral("历史与全局统计"));
    connect(header, &HeaderBar::backRequested, this, [this]() { back(); });
    IconButton *refresh = header->addAction(IconGlyph::Refresh, QStringLiteral("refreshButton"));
    connect(refresh, &IconButton::clicked, this, [this]() { loadData(); });
    m_export = header->addAction(IconGlyph::Download, QStringLiteral("exportButton"));
    m_export->setToolTip(QStringLiteral("导出 CSV"));
    // The trades are copied at the click, so the exported rows are those shown then, even if a
    // reload replaces m_trades before the function runs.
    connect(m_export, &IconButton::clicked, this, [this]() {
        exportCsv(this, QStringLiteral("whale-oi-history.csv"),
                  [trades = m_trades] { return whaleOITradesCsv(trades); });
    });
    column->addWidget(header);

    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("historyBody"));
    m_spinnerState = new QWidget;
    m_spinnerState->setObjectName(QStringLiteral("loadingState"));
    auto *centre = new QVBoxLayout(m_spinnerState);
    centre->addWidget(new Spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_spinnerState);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is also given as its parent to
    // have it deleted.
    m_list->setItemDelegate(new WhaleOIHistoryDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::TabFocus); // reached by Tab, the arrow and page keys scroll it
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(listViewSheet(AppTheme::dark().colors));
    m_body->addWidget(m_list);
    // Unlike the refresh icon, which drops the task, this passes the load's task on to the pull
    // gesture.
    new PullToRefresh(m_list, [this]() { return loadData(); });
    column->addWidget(m_body, 1);

    // Needs m_body and m_export, so it comes after the building. m_loading starts as true, which
    // opens the page on the spinner.
    redraw();
    // A QCoro task starts at once and runs on when the returned object is dropped.
    loadData();
}

void WhaleOIHistoryPage::redraw()
{
    m_body->setCurrentWidget(m_loading ? m_spinnerState : static_cast<QWidget *>(m_list));
    // Depends on the trades alone, so trades from an earlier load can still be exported during a
    // reload.
    m_export->setEnabled(!m_trades.isEmpty());
}

// A fault or an unusable reply leaves the earlier content in place. The two replies are judged
// separately, so one can be renewed while the other keeps its old values.
QCoro::Task<> WhaleOIHistoryPage::loadData()
{
    // Taken before the first wait. After a wait no member may be read until this pointer has been
    // checked.
    QPointer self(this);
    // If load 1 still waits when a refresh starts load 2, the counter is 2 and load 1 finds its
    // ticket outdated. It then leaves m_loading alone, so the spinner stays until load 2 ends.
    const quint64 ticket = ++m_generation;
    m_loading = true;
    redraw();
    const BnApi api(m_client);
    try {
        // Both requests run at once.
        QCoro::Task<ApiClient::Reply> historyRequest = api.getWhaleOIHistoryWithBody(m_key.id);
        QCoro::Task<ApiClient::Reply> statsRequest = api.getWhaleOIStatsWithBody(m_key.id);
        // Waiting in turn costs no extra time, as the second request is already under way. If
        // either fails, neither reply is applied.
        const ApiClient::Reply history = co_await std::move(historyRequest);
        const ApiClient::Reply stats = co_await std::move(statsRequest);
        if (!self)
            co_return; // closed while we waited
        if (ticket != m_generation)
            co_return; // a newer load started meanwhile: its result is the one to show
        // The bodies as sent tell a price of 100.0 from 100.
        const auto dataOf = [](const ApiClient::Reply &reply) {
            return std::pair(reply.object.value(QLatin1StringView("data")),
                             rawMemberText(reply.body, u"data"));
        };
        // Without the raw text the reader is given nullopt and has just the parsed value to go by.
        if (isWhaleOIDataReply(history.object)) {
            const auto [data, text] = dataOf(history);
            m_trades =
                whaleOITradesOf(data, text ? std::optional<QByteArrayView>(*text) : std::nullopt);
        }
        if (isWhaleOIDataReply(stats.object)) {
            const auto [data, text] = dataOf(stats);
            m_stats =
                whaleOIStatsOf(data, text ? std::optional<QByteArrayView>(*text) : std::nullopt);
        }
    } catch (const std::exception &fault) {
        qDebug().noquote() << QStringLiteral("Error loading history: ") +
                                  QString::fromUtf8(fault.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Error loading history: unknown error");
    }
    // Asked again because a fault jumps here past the checks above.
    if (!self || ticket != m_generation)
        co_return;
    m_loading = false;
    // The list is filled before redraw brings it into view. If the first load failed, both members
    // are still empty and the model gives its single message row.
    m_model->setContent(m_stats, m_trades);
    redraw();
}
