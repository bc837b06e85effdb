// The detail screen of one Whale OI strategy (one symbol) of a Binance key: the market summary,
// the LiqFade state, the trading pieces and the charts, reloaded every 5 seconds. A reload that
// fails keeps what is shown; every reload updates the cards in place.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_detail.h"
#include "core/services/bn_api.h"
#include "app/strategy/detail_frame.h"
#include "app/whaleoi/whaleoi_charts.h"

#include <QList>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WhaleOIChartCard;
class WhaleOILiqFadeCard;
class WhaleOIPositionsSection;
class WhaleOISummaryCard;

class WhaleOIDetailPage final : public DetailFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIDetailPage)

public:
    // `client` serves the screen's requests; the process-wide one unless a test gives another.
    WhaleOIDetailPage(ApiKey key, QString strategyKey, QWidget *parent = nullptr,
                      ApiClient &client = ApiClient::shared());
    ~WhaleOIDetailPage() override;

    // Which bars a chart draws: the last day in 5-minute bars or the last hour in 1-minute bars.
    enum class ChartBars { fiveMinute, oneMinute };
    struct ChartSlot
    {
        QString title;
        WhaleOIChartKind kind;
        ChartBars bars;
    };
    // The charts under the positions, in the order shown.
    [[nodiscard]] static const QList<ChartSlot> &chartSlots();
    [[nodiscard]] static const QList<WhaleOIBar> &barsOf(const WhaleOIDetail &detail,
                                                         ChartBars bars);

    // The last payload received, if any.
    [[nodiscard]] const std::optional<WhaleOIDetail> &detail() const { return m_detail; }
    [[nodiscard]] bool isStarting() const { return m_starting; }

private:
    QCoro::Task<Update> fetch(QString keyId) override;
    [[nodiscard]] QString mainTitle() const override;
    void updateViews() override;
    [[nodiscard]] std::optional<ApiKey> actingKey() const override { return m_key; }

    QWidget *buildSummaryCard();
    QWidget *buildLiqFadeStatusCard();
    // Adds `section` to the list with `gapBelow` pixels under it; the gap goes with the section
    // when it is hidden.
    void addSection(QWidget *section, int gapBelow);
    QCoro::Task<> startStrategy();

    const ApiKey m_key;
    BnApi m_api;
    std::optional<WhaleOIDetail> m_detail;
    bool m_starting = false;

    QStackedWidget *m_body;
    QLabel *m_empty;
    QScrollArea *m_list;
    QVBoxLayout *m_column;
    WhaleOISummaryCard *m_summary = nullptr;
    WhaleOILiqFadeCard *m_liqFade = nullptr;
    WhaleOIPositionsSection *m_positions = nullptr;
    QList<WhaleOIChartCard *> m_charts; // in the order of chartSlots()
};
