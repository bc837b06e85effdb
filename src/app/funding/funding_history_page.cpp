/*
 * Builds the history screen of one contract and fills it from a single request. The constructor
 * lays out header, current rate, statistics and a stack of body states, draws the loading state
 * and then starts load(). When the request ends, load() stores either the records or an error text
 * and calls redraw(), which derives all visibility, figures and the body state from the model,
 * m_loading and m_error. Code that changes one of these three has to call redraw() afterwards, as
 * nothing else refreshes the screen.
 */
#include "app/funding/funding_history_page.h"

#include "core/models/history_csv.h"
#include "core/utils/api_feedback.h"
#include "app/funding/funding_row_delegate.h"
#include "app/funding/funding_states.h"
#include "app/funding/funding_texts.h"
#include "app/theme/funding_style.h"
#include "app/theme/style_sheets.h"
#include "app/utils/csv_export.h"
#include "app/widgets/chip.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/text_label.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour)
{
    auto *l = new TextLabel(text);
    l->setFont(font);
    l->setStyleSheet(textColourSheet(colour));
    return l;
}

// Text and colour are set together, so a label that changes from a positive to a negative rate
// cannot keep the earlier colour.
void setRateLabel(QLabel *target, double rate, const QString &text)
{
    target->setText(text);
    target->setStyleSheet(textColourSheet(FundingStyle::get().rateColour(rate)));
}

} // namespace

FundingHistoryPage::FundingHistoryPage(FundingRate row, QWidget *parent, ApiClient &client)
    : Screen(parent)
    , m_row(std::move(row))
    , m_api(client)
    , m_model(new FundingHistoryModel(this))
{
    setObjectName(QStringLiteral("fundingHistoryPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderBar;
    header->showBackButton();
    header->setTitle(m_row.symbol + QStringLiteral("/USDT"));
    auto *chip = new Chip(m_row.exchange, FundingStyle::get().exchangeChip(m_row.exchange));
    chip->setObjectName(QStringLiteral("exchangeChip"));
    header->addActionWidget(chip);
    m_export = header->addAction(IconGlyph::Download, QStringLiteral("exportButton"));
    m_export->setToolTip(QStringLiteral("导出 CSV"));
    connect(m_export, &QAbstractButton::clicked, this, [this] {
        // The callback holds its own copy of the record list, so the export writes what was loaded
        // at the click. QList shares its data, which makes that copy cheap.
        exportCsv(this, exportFileName(m_row.instId, QStringLiteral("funding-history")),
                  [records = m_model->records()] { return fundingHistoryCsv(records); });
    });
    connect(header, &HeaderBar::backRequested, this, &Screen::back);
    column->addWidget(header);

    column->addWidget(buildCurrentRate());
    m_stats = buildStatistics();
    column->addWidget(m_stats);

    // The table has to exist first, because makeBodyStates() takes it as one of the pages of the
    // stack.
    m_tableState = buildTable();
    const BodyStates states = makeBodyStates(QStringLiteral("historyBody"), m_tableState,
                                             IconGlyph::Inbox, QStringLiteral("暂无历史数据"));
    m_body = states.stack;
    m_spinnerState = states.spinner;
    m_errorState = states.error;
    m_emptyState = states.empty;
    column->addWidget(m_body, 1);

    // m_loading starts as true, so this first call shows the spinner and hides the statistics. It
    // comes before load(), which as a QCoro task starts running at once; by then all widgets that
    // redraw() touches must exist.
    redraw();
    load();
}

QWidget *FundingHistoryPage::buildCurrentRate()
{
    const FundingStyle &style = FundingStyle::get();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("currentRatePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(style.padX, 18, style.padX, 10);
    column->setSpacing(4);
    column->addWidget(label(QStringLiteral("当前费率"), style.currentLabelFont, style.heading), 0,
                      Qt::AlignHCenter);
    // The empty text and colour are placeholders; setRateLabel() fills in both straight away. This
    // figure comes from the picked row and does not change when the history arrives.
    auto *rate = label(QString(), style.currentRateFont, {});
    rate->setObjectName(QStringLiteral("currentRate"));
    setRateLabel(rate, m_row.rate, fundingRateText(m_row.rate, m_row.ratePct));
    column->addWidget(rate, 0, Qt::AlignHCenter);
    return panel;
}

QWidget *FundingHistoryPage::buildStatistics()
{
    const FundingStyle &style = FundingStyle::get();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("statistics"));
    auto *line = new QHBoxLayout(panel);
    line->setContentsMargins(style.padX, 6, style.padX, 14);
    line->setSpacing(0);
    // Adds one caption-over-value cell and returns the value label for redraw() to fill. The equal
    // stretch of 1 gives the four cells the same share of the width.
    auto figure = [&](const QString &caption, const QString &name) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(label(caption, style.statLabelFont, style.heading), 0, Qt::AlignHCenter);
        auto *value = label(QString(), style.statValueFont, style.zero);
        value->setObjectName(name);
        cell->addWidget(value, 0, Qt::AlignHCenter);
        line->addLayout(cell, 1);
        return value;
    };
    m_avg = figure(QStringLiteral("平均"), QStringLiteral("statAverage"));
    m_max = figure(QStringLiteral("最高"), QStringLiteral("statHighest"));
    m_min = figure(QStringLiteral("最低"), QStringLiteral("statLowest"));
    m_count = figure(QStringLiteral("记录数"), QStringLiteral("statCount"));
    return panel;
}

QWidget *FundingHistoryPage::buildTable()
{
    const AppTheme &theme = AppTheme::dark();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tableState"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading =
        new TableHeading({QStringLiteral("时间"), QStringLiteral("费率"), QStringLiteral("分布")},
                         historyColumnWeights());
    heading->setObjectName(QStringLiteral("historyHeading"));
    column->addWidget(heading);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("historyList"));
    // The model is created in the constructor's initialiser list, so it is ready here although it
    // is still empty. The later reset in setRecords() brings the rows in.
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FundingHistoryDelegate(m_list));
    // Lets the view measure one row and use that height for all of them; it requires the delegate
    // to return the same size for each row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // Leaves the viewport unpainted, so the background of the screen shows through behind the
    // rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(listViewSheet(theme.colors));
    column->addWidget(m_list, 1);
    return page;
}

QCoro::Task<> FundingHistoryPage::load()
{
    // The page can be deleted while the request runs, and the coroutine would then resume with a
    // dangling this. The guarded pointer turns null in that case and is tested before any member
    // is touched after the wait.
    QPointer self(this);
    try {
        QList<FundingHistoryRecord> records =
            co_await m_api.getHistory(m_row.exchange, m_row.instId);
        if (!self)
            co_return; // closed while we waited
        // The records go in before redraw(), which reads the row count and the statistics from the
        // model. An empty reply is no error: it leads to the empty state.
        m_model->setRecords(std::move(records));
        m_loading = false;
        m_error.clear();
        redraw();
    } catch (...) {
        // The text is taken from the exception before the check, which is fine for a closed page
        // because it uses no member.
        const QString message = exceptionMessage(std::current_exception());
        if (!self)
            co_return;
        // The model is left as it was, so after a failed load it has no rows, and the statistics
        // and the export stay off.
        m_error = message;
        m_loading = false;
        redraw();
    }
}

void FundingHistoryPage::redraw()
{
    const int records = m_model->rowCount();
    // Without records the average, highest and lowest are all 0, which would read as real rates,
    // so the whole panel is hidden. The labels below are still set, unseen.
    m_stats->setVisible(!m_loading && records > 0);
    m_export->setEnabled(!m_loading && records > 0);
    setRateLabel(m_avg, m_model->avgRate(), fundingRateText(m_model->avgRate()));
    setRateLabel(m_max, m_model->maxRate(), fundingRateText(m_model->maxRate()));
    setRateLabel(m_min, m_model->minRate(), fundingRateText(m_model->minRate()));
    m_count->setText(QString::number(records));
    m_errorState->setText(m_error);

    // The order of the tests is the priority: loading wins over an error, an error over records,
    // and what remains is the empty state. With m_loading false, no error and 0 records, the
    // default stays.
    QWidget *state = m_emptyState;
    if (m_loading)
        state = m_spinnerState;
    else if (!m_error.isEmpty())
        state = m_errorState;
    else if (records > 0)
        state = m_tableState;
    m_body->setCurrentWidget(state);
}
