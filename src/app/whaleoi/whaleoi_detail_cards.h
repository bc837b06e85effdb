// The two cards at the top of the Whale OI detail: the summary of the symbol's market state with
// its change and DI rows and the start button, and the state of the automatic LiqFade short with
// its log of evaluated bars. Both are built once and take each reload's values in place.
#pragma once

#include "core/models/whaleoi_detail.h"
#include "app/strategy/detail_parts.h"

#include <QList>

class Chip;
class ElidedLabel;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class WhaleOISummaryCard final : public DetailCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOISummaryCard)

public:
    explicit WhaleOISummaryCard(QWidget *parent = nullptr);

    void setValues(const WhaleOIDetail &detail, const WhaleOISummary &summary);
    // While a start runs the button reads "启动中" and takes no taps.
    void setStarting(bool starting);

Q_SIGNALS:
    void startClicked();

private:
    // A labelled figure; `sub` is null unless it has a second line.
    struct Metric
    {
        QLabel *value;
        QLabel *sub;
    };
    // A window label and its figure, both in the figure's colour.
    struct Item
    {
        QLabel *label;
        QLabel *value;
    };

    Metric metricCol(QBoxLayout *row, const QString &label, const QString &name, bool withSub,
                     int stretch);
    // A tinted box with a label at the left and `items` (window labels) 12 apart; the items'
    // figures are named `prefix` + window label.
    QWidget *buildChangeRow(const QString &label, const QString &prefix, const QStringList &windows,
                            QList<Item> *items);
    Item changeItem(QBoxLayout *row, const QString &window, const QString &name);
    QWidget *buildDIRow();
    QLabel *statusChip();
    QPushButton *startSmallButton();

    ElidedLabel *m_symbol;
    QLabel *m_status;
    QPushButton *m_start;
    Metric m_price;
    Metric m_oi;
    Metric m_funding;
    QList<Item> m_oiChanges; // 24h, 1h, 5m
    QList<Item> m_cvdChanges;
    QList<Item> m_di; // 1h, 30m
    QLabel *m_footnote;
};

class WhaleOILiqFadeCard final : public DetailCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOILiqFadeCard)

public:
    explicit WhaleOILiqFadeCard(QWidget *parent = nullptr);

    void setState(const WhaleOILiqFadeState &state);

private:
    struct LogRow
    {
        QWidget *row;
        QLabel *time;
        QLabel *net;
        QLabel *result;
    };

    LogRow addLogRow();

    Chip *m_phase;
    QLabel *m_armed;
    QWidget *m_logHead;
    QVBoxLayout *m_logColumn;
    QList<LogRow> m_logRows;
};
