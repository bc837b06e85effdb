#include "app/whaleoi/whaleoi_detail_cards.h"

#include "core/utils/number_text.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/theme/whaleoi_style.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/stat_row.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hands out a reference into the shared style, which is why the helpers below can return colours
// by reference and chip styles by pointer.
const WhaleOIStyle::Detail &look()
{
    return WhaleOIStyle::get().detail;
}

// The label has no parent until a layout takes it in. Plain text is set explicitly because QLabel
// would otherwise detect markup by itself and render a text with tags as rich text.
QLabel *plainLabel(const QFont &font, const QColor &colour, const QString &name = {},
                   const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, colour);
    return label;
}

// Zero counts as a gain: 0 and 0.4 take the profit colour, -0.1 takes the loss colour.
const QColor &signColourOf(double value)
{
    return value >= 0 ? look().profit : look().loss;
}

// A change in percent: "+" from 10⁻⁹ up, so that a value that only rounds to 0.00 is not
// presented as a rise.
QString changeText(double percent)
{
    return (percent >= 1e-9 ? QStringLiteral("+") : QString()) + fixedDecimal(percent, 2) +
           QLatin1Char('%');
}

// Four bands, tested from the top down, so each test relies on the ones before it. The bounds
// belong to the lower band: 2.5 is a strong rise, 2 an ordinary one, 0 and -1.9 take the loss
// colour, and -2 already counts as a strong fall.
const QColor &diColour(double value)
{
    if (value > 2)
        return look().diStrongRise;
    if (value > 0)
        return look().profit;
    if (value > -2)
        return look().loss;
    return look().diStrongFall;
}

// The symbol and colour for one log result; the symbol is put directly in front of the result
// text, so an empty one leaves the bare text.
struct Mark
{
    QString text;
    QColor colour;
};

// Matches the result word exactly, case included. An unknown word gets no symbol and the dim
// colour, so setState still shows it as plain text and a new kind of result stays visible.
Mark markOf(const QString &result)
{
    const WhaleOIStyle::Detail &s = look();
    if (result == QLatin1String("spike"))
        return {QStringLiteral("🎯"), s.spikeMark};
    if (result == QLatin1String("waiting"))
        return {QStringLiteral("⏳"), s.dim};
    if (result == QLatin1String("triggered"))
        return {QStringLiteral("🔥"), s.loss};
    if (result == QLatin1String("interrupted"))
        return {QStringLiteral("❌"), s.loss};
    if (result == QLatin1String("timeout"))
        return {QStringLiteral("⏰"), s.dim};
    return {QString(), s.dim};
}

// The phase chip's text and look; phases the screen does not know read as idle.
std::pair<QString, const ChipStyle *> phaseChipOf(const QString &phase)
{
    // The pointers returned below lead into this shared look and not into a local copy, so they
    // stay usable after the function returns.
    const WhaleOIStyle::Detail &s = look();
    if (phase == QLatin1String("armed"))
        return {QStringLiteral("🎯 Armed"), &s.armedChip};
    if (phase == QLatin1String("triggered"))
        return {QStringLiteral("🔥 Triggered"), &s.triggeredChip};
    return {QStringLiteral("待机"), &s.idleChip};
}

// Passing the card to the constructor installs the column as the card's own layout, so a card can
// go through here once; a second layout on the same widget is refused by Qt.
QVBoxLayout *cardColumn(QWidget *card, int spacing)
{
    auto *column = new QVBoxLayout(card);
    const int pad = look().cardPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(spacing);
    return column;
}

// Three equal columns in a row of its own.
QHBoxLayout *threeColumns(QWidget *row, QLabel *first, QLabel *second, QLabel *third)
{
    // Equal stretch factors share out the width of the row. The log's heading and its rows both go
    // through here, which is what keeps their columns lined up.
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(first, 1);
    line->addWidget(second, 1);
    line->addWidget(third, 1);
    return line;
}

} // namespace

// Leaves every figure empty; texts and value colours arrive with the first setValues. The button
// and the status chip are kept as members because both change with the running state.
WhaleOISummaryCard::WhaleOISummaryCard(QWidget *parent)
    : DetailCard(std::nullopt, parent)
    , m_symbol(new ElidedLabel)
{
    const WhaleOIStyle::Detail &s = look();
    setObjectName(QStringLiteral("summaryCard"));
    QVBoxLayout *column = cardColumn(this, 12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *tag = new Chip(QStringLiteral("持仓分析"), s.analysisTag);
    tag->setObjectName(QStringLiteral("analysisTag"));
    header->addWidget(tag);
    m_symbol->setObjectName(QStringLiteral("symbolLabel"));
    m_symbol->setFont(s.symbolFont);
    m_symbol->setColor(s.text);
    // The stretch gives the symbol all the width the tag, the chip and the button leave over, and
    // pushes those two to the right edge.
    header->addWidget(m_symbol, 1);
    m_status = statusChip();
    header->addWidget(m_status);
    m_start = startSmallButton();
    header->addWidget(m_start);
    column->addLayout(header);

    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    // The stretches 1, 1 and 2 give the funding column about half of the width and the other two a
    // quarter each. The price is the one metric with a second line, so m_price.sub is the one
    // `sub` that setValues may use.
    m_price = metricCol(metrics, QStringLiteral("价格"), QStringLiteral("price"), true, 1);
    m_oi = metricCol(metrics, QStringLiteral("OI (数量)"), QStringLiteral("oi"), false, 1);
    m_funding = metricCol(metrics, QStringLiteral("资金费率"), QStringLiteral("funding"), false, 2);
    column->addLayout(metrics);

    // This order fixes the positions in m_oiChanges and m_cvdChanges. Reordering or adding a
    // window here needs the same change in the value lists of setValues, or figures end up under
    // the wrong label.
    const QStringList windows{QStringLiteral("24h"), QStringLiteral("1h"), QStringLiteral("5m")};
    auto *changes = new QVBoxLayout;
    changes->setSpacing(8);
    changes->addWidget(buildChangeRow(QStringLiteral("OI 变化"), QStringLiteral("oiChange"),
                                      windows, &m_oiChanges));
    changes->addWidget(buildChangeRow(QStringLiteral("CVD 变化"), QStringLiteral("cvdChange"),
                                      windows, &m_cvdChanges));
    changes->addWidget(buildDIRow());
    column->addLayout(changes);

    m_footnote = plainLabel(s.footnoteFont, s.dim, QStringLiteral("footnote"));
    column->addWidget(m_footnote);
}

// Stacks caption, figure and optional second line in a cell and returns the labels to refill.
// Object names derive from `name`: "price" gives "priceLabel", "priceValue" and "priceChange".
WhaleOISummaryCard::Metric WhaleOISummaryCard::metricCol(QBoxLayout *row, const QString &label,
                                                         const QString &name, bool withSub,
                                                         int stretch)
{
    const WhaleOIStyle::Detail &s = look();
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(plainLabel(s.metricLabelFont, s.dim, name + QStringLiteral("Label"), label));
    Metric metric{.value = plainLabel(s.metricValueFont, s.text, name + QStringLiteral("Value")),
                  .sub = nullptr};
    column->addWidget(metric.value);
    if (withSub) {
        metric.sub = plainLabel(s.metricSubFont, s.profit, name + QStringLiteral("Change"));
        column->addWidget(metric.sub);
    }
    // Takes up spare height, so that columns without a second line keep their caption and figure
    // level with the price column.
    column->addStretch(1);
    row->addWidget(cell, stretch);
    return metric;
}

// Appends one item per window to `items`, in the order of `windows`; callers pass an empty list,
// so an item's position equals that of its window. With the prefix "oiChange" the box is named
// "oiChangeRow" and the 24h figure "oiChange24h".
QWidget *WhaleOISummaryCard::buildChangeRow(const QString &label, const QString &prefix,
                                            const QStringList &windows, QList<Item> *items)
{
    const WhaleOIStyle::Detail &s = look();
    auto *box = new QWidget;
    // The name has to be set before the sheet is built, because cardSheet receives it, and it
    // differs per box.
    box->setObjectName(prefix + QStringLiteral("Row"));
    // Asks Qt to paint the style sheet's background on this bare widget.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        cardSheet(box->objectName(),
                  CardStyle{.fill = s.boxFill, .border = s.boxBorder, .radius = s.boxRadius}));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(12);
    QLabel *caption = plainLabel(s.metricLabelFont, s.dim, QString(), label);
    // One width for all captions makes the first items of the three boxes start at the same x.
    caption->setFixedWidth(s.boxLabelWidth);
    line->addWidget(caption);
    for (const QString &window : windows)
        items->append(changeItem(line, window, prefix + window));
    line->addStretch(1);
    return box;
}

// The pair sits in a layout without spacing; the gap between label and figure is the blank
// appended to the window text. Both colours are placeholders until setValues replaces them.
WhaleOISummaryCard::Item WhaleOISummaryCard::changeItem(QBoxLayout *row, const QString &window,
                                                        const QString &name)
{
    const WhaleOIStyle::Detail &s = look();
    auto *pair = new QHBoxLayout;
    pair->setSpacing(0);
    Item item{.label = plainLabel(s.metricLabelFont, s.profit, name + QStringLiteral("Label"),
                                  window + QLatin1Char(' ')),
              .value = plainLabel(s.changeFont, s.profit, name)};
    pair->addWidget(item.label);
    pair->addWidget(item.value);
    row->addLayout(pair);
    return item;
}

// The windows are in the order 1h, 30m, which setValues relies on when it fills m_di by position.
QWidget *WhaleOISummaryCard::buildDIRow()
{
    // The same box as the change rows; its items take the DI colours instead.
    return buildChangeRow(QStringLiteral("DI 背离"), QStringLiteral("di"),
                          {QStringLiteral("1h"), QStringLiteral("30m")}, &m_di);
}

// The chip starts without text. That differs from both status texts, so the first setValues is
// sure to style it.
QLabel *WhaleOISummaryCard::statusChip()
{
    QLabel *chip = plainLabel(AppTheme::dark().font(TextRole::caption, QFont::DemiBold),
                              look().profit, QStringLiteral("statusChip"));
    return chip;
}

// The click is forwarded as startClicked without disabling the button here; that happens when the
// owner calls setStarting.
QPushButton *WhaleOISummaryCard::startSmallButton()
{
    const WhaleOIStyle::Detail &s = look();
    auto *button = new QPushButton(QStringLiteral("启动"));
    button->setObjectName(QStringLiteral("startButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(s.startHeight);
    button->setFont(AppTheme::dark().font(TextRole::caption, QFont::DemiBold));
    button->setStyleSheet(smallTintButtonSheet(s.profit));
    connect(button, &QPushButton::clicked, this, &WhaleOISummaryCard::startClicked);
    return button;
}

// Sets text and enabled state together. Whether the button is shown at all is decided separately
// in setValues, from the running flag.
void WhaleOISummaryCard::setStarting(bool starting)
{
    m_start->setText(starting ? QStringLiteral("启动中") : QStringLiteral("启动"));
    m_start->setEnabled(!starting);
}

void WhaleOISummaryCard::setValues(const WhaleOIDetail &detail, const WhaleOISummary &summary)
{
    const WhaleOIStyle::Detail &s = look();
    m_symbol->setText(detail.symbol);
    const QString status = detail.running ? QStringLiteral("运行中") : QStringLiteral("已暂停");
    if (m_status->text() != status) {
        m_status->setText(status);
        m_status->setStyleSheet(tagSheet(detail.running ? s.profit : s.loss));
    }
    m_start->setVisible(!detail.running);

    m_price.value->setText(whaleoi::fmtPriceBySize(summary.price));
    m_price.sub->setText((summary.priceChangePct >= 0 ? QStringLiteral("+") : QString()) +
                         fixedDecimal(summary.priceChangePct, 2) + QLatin1Char('%'));
    setLabelColor(m_price.sub, signColourOf(summary.priceChangePct));
    m_oi.value->setText(whaleoi::fmtLargeNum(summary.oi) + QStringLiteral("  "));
    m_funding.value->setText(fixedDecimal(summary.funding * 100, 4) + QLatin1Char('%'));
    setLabelColor(m_funding.value, signColourOf(summary.funding));

    const auto setChanges = [](const QList<Item> &items, std::initializer_list<double> values) {
        qsizetype i = 0;
        for (const double value : values) {
            const Item &item = items.at(i++);
            item.value->setText(changeText(value));
            setLabelColor(item.label, signColourOf(value));
            setLabelColor(item.value, signColourOf(value));
        }
    };
    setChanges(m_oiChanges, {summary.oiChange24h, summary.oiChange1h, summary.oiChange5m});
    setChanges(m_cvdChanges, {summary.cvdChange24h, summary.cvdChange1h, summary.cvdChange5m});
    qsizetype i = 0;
    for (const double value : {detail.di1h, detail.di30m}) {
        const Item &item = m_di.at(i++);
        item.value->setText(fixedDecimal(value, 2));
        setLabelColor(item.label, diColour(value));
        setLabelColor(item.value, diColour(value));
    }

    m_footnote->setText(QStringLiteral("5m bars: %1 | 1m bars: %2")
                            .arg(detail.bars5m.size())
                            .arg(detail.bars1m.size()) +
                        (detail.current ? QStringLiteral(" | 正在采集") : QString()));
}

// Creates the header, the armed line and the log's heading, but no log rows; setState adds those
// as logs arrive and decides which parts are visible.
WhaleOILiqFadeCard::WhaleOILiqFadeCard(QWidget *parent)
    : DetailCard(std::nullopt, parent)
{
    const WhaleOIStyle::Detail &s = look();
    setObjectName(QStringLiteral("liqFadeCard"));
    QVBoxLayout *column = cardColumn(this, 10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("liqFadeIcon"));
    // Rendered once, at the pixel ratio the card has during construction.
    icon->setPixmap(iconPixmap(IconGlyph::Crosshair, s.muted, 14, devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(plainLabel(s.fadeTitleFont, s.muted, QStringLiteral("liqFadeTitle"),
                                 QStringLiteral("LiqFade 自动做空")));
    header->addStretch(1);
    m_phase = new Chip(QString(), s.idleChip);
    m_phase->setObjectName(QStringLiteral("phaseChip"));
    header->addWidget(m_phase);
    column->addLayout(header);

    m_armed = plainLabel(s.fadeLineFont, s.dim, QStringLiteral("armedLine"));
    column->addWidget(m_armed);

    m_logHead = new QWidget;
    m_logHead->setObjectName(QStringLiteral("barLogHead"));
    threeColumns(m_logHead, plainLabel(s.logHeadFont, s.dim, QString(), QStringLiteral("时间")),
                 plainLabel(s.logHeadFont, s.dim, QString(), QStringLiteral("净空/OI")),
                 plainLabel(s.logHeadFont, s.dim, QString(), QStringLiteral("状态")));
    column->addWidget(m_logHead);
    // The rows get a column of their own below the heading, so adding or removing them does not
    // disturb the positions of the other parts.
    m_logColumn = new QVBoxLayout;
    m_logColumn->setSpacing(4);
    column->addLayout(m_logColumn);
}

// Creates one empty row at the end of the log column. The labels become children of `row.row`
// through its layout, so deleting that widget later frees them too.
WhaleOILiqFadeCard::LogRow WhaleOILiqFadeCard::addLogRow()
{
    const WhaleOIStyle::Detail &s = look();
    LogRow row{.row = new QWidget,
               .time = plainLabel(s.logFigureFont, s.dim, QStringLiteral("logTime")),
               .net = plainLabel(s.logFigureFont, s.profit, QStringLiteral("logNet")),
               .result = plainLabel(s.logFont, s.dim, QStringLiteral("logResult"))};
    row.row->setObjectName(QStringLiteral("barLogRow"));
    threeColumns(row.row, row.time, row.net, row.result);
    m_logColumn->addWidget(row.row);
    return row;
}

// Refills the whole card from one state: first the phase, then the number of rows, then the
// contents of each row.
void WhaleOILiqFadeCard::setState(const WhaleOILiqFadeState &state)
{
    const auto [phaseText, phaseStyle] = phaseChipOf(state.phase);
    m_phase->setText(phaseText);
    m_phase->setChipStyle(*phaseStyle);

    const bool armed = state.phase == QLatin1String("armed");
    // The peak and the bars waited are shown in the armed phase alone. In other phases the line
    // keeps its old text but is hidden.
    m_armed->setVisible(armed);
    if (armed)
        m_armed->setText(QStringLiteral("峰值空爆仓: ") + whaleoi::fmtLargeNum(state.peakLiq) +
                         QStringLiteral(" | 已等待 ") + state.barsWaited + QStringLiteral(" bars"));

    m_logHead->setVisible(!state.barLogs.isEmpty());
    // Rows are kept and refilled, so that a reload with the same number of steps moves nothing.
    while (m_logRows.size() < state.barLogs.size())
        m_logRows.append(addLogRow());
    // Surplus rows go from the end. Deleting the row widget also removes it from the column and
    // destroys its three labels, so the copied pointers in the list entry must go with it, as
    // takeLast ensures.
    while (m_logRows.size() > state.barLogs.size())
        delete m_logRows.takeLast().row;
    // At this point there are exactly as many rows as logs, so both lists can be read with one
    // index.
    for (qsizetype i = 0; i < state.barLogs.size(); ++i) {
        const WhaleOIBarLog &log = state.barLogs.at(i);
        const LogRow &row = m_logRows.at(i);
        // The timestamp is in milliseconds and is shown in the local time zone.
        row.time->setText(QDateTime::fromMSecsSinceEpoch(log.ts).toString(QStringLiteral("HH:mm")));
        row.net->setText(fixedDecimal(log.netPct, 3) + QLatin1Char('%'));
        // The colours run opposite to signColourOf: a value above zero takes the loss colour, zero
        // and below the profit colour. The figure is already in percent, so 0.125 reads "0.125%".
        setLabelColor(row.net, log.netPct > 0 ? look().loss : look().profit);
        const Mark mark = markOf(log.result);
        row.result->setText(mark.text + log.result);
        setLabelColor(row.result, mark.colour);
    }
}
