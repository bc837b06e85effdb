/*
 * Builds the widgets of the two cards and fills them from a record. Each constructor creates its
 * labels and layouts once and ends with the card's setter, which is also how another record is
 * shown later, so whatever depends on the record belongs in the setter. The ticker card paints its
 * own panel and coloured edge from the stored record, while the strategy card has no painting of
 * its own here. The start button calls whichever action was set last.
 */
#include "app/whaleoi/whaleoi_cards.h"

#include "core/utils/number_text.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/exchange_profile.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/stat_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPadding = 14;
// Used both to paint the ticker card's edge and to widen its left margin, so the text moves along
// when the edge gets wider.
constexpr int kEdgeWidth = 3;
constexpr int kStartHeight = 24;

// Plain text is forced so that a text holding markup characters is shown as it stands. The label
// has no parent yet; the layout it is added to hands it to the card.
QLabel *plainLabel(const QFont &font, const QColor &colour, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, colour);
    return label;
}

Chip *exchangeChip()
{
    const ExchangeProfile &binance = ExchangeProfile::of(Exchange::binance);
    auto *chip = new Chip(binance.chipText, binance.chip());
    chip->setObjectName(QStringLiteral("exchangeChip"));
    return chip;
}

// "+" for a value above 0, then the value with `decimals` decimals.
QString signedFigure(double value, int decimals)
{
    // The sign is tested before rounding, so a tiny gain can read as a plus followed by zeros.
    return (value > 0 ? QStringLiteral("+") : QString()) + fixedDecimal(value, decimals);
}

} // namespace

QColor whaleOIWinRateColour(double winRate, int totalTrades)
{
    const ColorRoles &c = AppTheme::dark().colors;
    // The rate is tested before the trade count: 50 with no trades gives the profit colour, 0 with
    // no trades the text colour, and 49.9 after one trade the loss colour.
    if (winRate >= 50)
        return c.profit;
    return totalTrades < 1 ? c.text : c.loss;
}

WhaleOITickerCard::WhaleOITickerCard(const WhaleOITicker &ticker, QWidget *parent)
    : TapCard(parent)
    , m_tracked(new Chip(QStringLiteral("监控中"),
                         AppTheme::dark().tintChip(AppTheme::dark().colors.profit, 0.10)))
    , m_symbol(new ElidedLabel)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("tickerCard"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kMarginX + kEdgeWidth + kPadding, kMarginY + 12, kMarginX + kPadding,
                            kMarginY + 12);
    row->setSpacing(12);

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    tags->addWidget(exchangeChip());
    m_tracked->setObjectName(QStringLiteral("trackedChip"));
    tags->addWidget(m_tracked);
    tags->addStretch(1);
    left->addLayout(tags);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    m_symbol->setObjectName(QStringLiteral("symbolLabel"));
    m_symbol->setFont(theme.font(TextRole::emphasis, QFont::DemiBold));
    m_symbol->setColor(c.text);
    title->addWidget(m_symbol, 0);
    m_change = plainLabel(theme.figureFont(TextRole::label, QFont::DemiBold), c.profit,
                          QStringLiteral("changeLabel"));
    title->addWidget(m_change, 0);
    title->addStretch(1);
    left->addLayout(title);
    m_hint = plainLabel(theme.font(TextRole::caption), c.dimText, QStringLiteral("hintLabel"));
    left->addWidget(m_hint);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addStretch(1);
    m_price = plainLabel(theme.figureFont(TextRole::body, QFont::DemiBold), c.text,
                         QStringLiteral("priceLabel"));
    m_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_price);
    m_volume =
        plainLabel(theme.figureFont(TextRole::caption), c.dimText, QStringLiteral("volumeLabel"));
    m_volume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_volume);
    right->addStretch(1);
    row->addLayout(right, 0);

    // Has to come last: it writes to the labels made above, and showing the chip before it has a
    // parent would open it as a window of its own.
    setTicker(ticker);
}

// The change text takes this colour too, so the edge and the figure agree.
QColor WhaleOITickerCard::edgeColour() const
{
    const ColorRoles &c = AppTheme::dark().colors;
    return m_ticker.changePct >= 0 ? c.profit : c.loss;
}

void WhaleOITickerCard::setTicker(const WhaleOITicker &ticker)
{
    // Stored first because edgeColour, used below and in paintEvent, reads m_ticker and not the
    // argument.
    m_ticker = ticker;
    m_tracked->setVisible(ticker.active);
    m_symbol->setText(ticker.symbol);
    m_change->setText(signedFigure(ticker.changePct, 2) + QStringLiteral("%"));
    setLabelColor(m_change, edgeColour());
    m_hint->setText(ticker.active ? QStringLiteral("点击打开交易面板")
                                  : QStringLiteral("目前未被跟踪，点击加入强制分析"));
    m_price->setText(ticker.lastPrice);
    // The volume is given in millions with one decimal: 12340000 reads 12.3M.
    m_volume->setText(QStringLiteral("额 ") + fixedDecimal(ticker.quoteVol / 1'000'000, 1) +
                      QStringLiteral("M"));
    // The labels repaint themselves, but the edge is painted by hand and would keep the old colour
    // without this.
    update();
}

// Draws only the panel and its edge, without calling the base class; the labels are child widgets
// and appear on top.
void WhaleOITickerCard::paintEvent(QPaintEvent *)
{
    const CardStyle &style = AppTheme::dark().card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    QPainterPath path;
    path.addRoundedRect(box, style.radius, style.radius);
    painter.fillPath(path, style.fill);
    // The edge follows the rounded corners: the card's outline clips it.
    painter.setClipPath(path);
    painter.fillRect(QRectF(box.left(), box.top(), kEdgeWidth, box.height()), edgeColour());
}

WhaleOIStrategyCard::WhaleOIStrategyCard(const WhaleOIListItem &strategy, QWidget *parent)
    : TapCard(parent)
    , m_status(new QLabel)
    , m_start(new QPushButton(QStringLiteral("启动")))
    , m_symbol(new ElidedLabel)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("whaleoiCard"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMarginX + kPadding, kMarginY + kPadding, kMarginX + kPadding,
                               kMarginY + 12);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *topLeft = new QVBoxLayout;
    topLeft->setSpacing(8);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    tags->addWidget(exchangeChip());
    m_status->setObjectName(QStringLiteral("statusBadge"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(theme.font(TextRole::caption, QFont::DemiBold));
    tags->addWidget(m_status);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setFixedHeight(kStartHeight);
    m_start->setIcon(makeIcon(IconGlyph::Play, c.profit, 12));
    m_start->setFont(theme.font(TextRole::caption, QFont::DemiBold));
    m_start->setStyleSheet(smallTintButtonSheet(c.profit));
    tags->addWidget(m_start);
    tags->addStretch(1);
    topLeft->addLayout(tags);
    m_symbol->setObjectName(QStringLiteral("symbolLabel"));
    m_symbol->setFont(theme.font(TextRole::emphasis, QFont::DemiBold));
    m_symbol->setColor(c.text);
    topLeft->addWidget(m_symbol);
    top->addLayout(topLeft, 1);

    auto *topRight = new QVBoxLayout;
    topRight->setSpacing(2);
    m_pnl = plainLabel(theme.figureFont(TextRole::body, QFont::DemiBold), c.profit,
                       QStringLiteral("pnlLabel"));
    m_pnl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topRight->addWidget(m_pnl);
    auto *pnlCaption = plainLabel(theme.font(TextRole::caption), c.dimText, QString());
    pnlCaption->setText(QStringLiteral("累计盈亏 (USDT)"));
    pnlCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topRight->addWidget(pnlCaption);
    topRight->addStretch(1);
    top->addLayout(topRight, 0);
    column->addLayout(top);
    // The lambda reads m_onStart at the click, so setActions can swap the action without
    // connecting again; until one is set a click does nothing. With `this` as context the
    // connection ends with the card.
    connect(m_start, &QPushButton::clicked, this, [this]() {
        if (m_onStart)
            m_onStart();
    });

    column->addSpacing(12);
    column->addWidget(hairlineRule());
    column->addSpacing(10);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    m_open = metricCell(QStringLiteral("持仓"), QStringLiteral("openValue"));
    metrics->addWidget(m_open->parentWidget(), 1);
    m_trades = metricCell(QStringLiteral("交易数"), QStringLiteral("tradesValue"));
    metrics->addWidget(m_trades->parentWidget(), 1);
    m_winRate = metricCell(QStringLiteral("胜率"), QStringLiteral("winRateValue"));
    metrics->addWidget(m_winRate->parentWidget(), 1);
    column->addLayout(metrics);

    // Last for the same reason as in the ticker card: the labels must exist, and the button needs
    // its parent before it is shown.
    setStrategy(strategy);
}

// Builds a caption above a value inside a widget of its own and returns only the value label,
// which setStrategy fills later. Adding the label to the cell's layout makes the cell its parent,
// which is how the constructor reaches the cell to place it.
QLabel *WhaleOIStrategyCard::metricCell(const QString &label, const QString &name)
{
    const AppTheme &theme = AppTheme::dark();
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    QLabel *caption = plainLabel(theme.font(TextRole::caption), theme.colors.dimText, QString());
    caption->setText(label);
    column->addWidget(caption);
    QLabel *value = plainLabel(theme.figureFont(TextRole::label), theme.colors.text, name);
    column->addWidget(value);
    return value;
}

// Replaces both actions together, so an empty onStart leaves the button without effect.
void WhaleOIStrategyCard::setActions(Action onTap, Action onStart)
{
    setTapAction(std::move(onTap));
    m_onStart = std::move(onStart);
}

// Does not touch the actions: a card re-used for another strategy also needs setActions when its
// actions depend on the strategy.
void WhaleOIStrategyCard::setStrategy(const WhaleOIListItem &strategy)
{
    const ColorRoles &c = AppTheme::dark().colors;
    m_strategy = strategy;
    const bool running = strategy.isRunning();
    m_status->setText(running ? QStringLiteral("运行中") : QStringLiteral("已暂停"));
    m_status->setStyleSheet(tagSheet(running ? c.profit : c.loss));
    // The badge and the button follow the same flag, so a running strategy never offers a start.
    m_start->setVisible(!running);

    m_pnl->setText(signedFigure(strategy.totalPnl, 2));
    setLabelColor(m_pnl, signColour(strategy.totalPnl));
    // The symbol is optional in the record; a dash stands in when it is absent.
    m_symbol->setText(strategy.symbol.value_or(QStringLiteral("-")));

    m_open->setText(QString::number(strategy.openPositions));
    setLabelColor(m_open, strategy.openPositions < 1 ? c.text : c.accent);
    m_trades->setText(QString::number(strategy.totalTrades));
    m_winRate->setText(fixedDecimal(strategy.winRate, 1) + QStringLiteral("%"));
    // Needs the trade count as well, since a rate of 0 without trades is not a loss.
    setLabelColor(m_winRate, whaleOIWinRateColour(strategy.winRate, strategy.totalTrades));
}
