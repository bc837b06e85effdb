/*
 * Builds the widgets of one strategy card once and afterwards only refills them. The constructor
 * lays out chips, title row, four rows of two figures and a footer, then leaves all strategy data
 * to setStrategy, which also serves later updates. That lets one card move from strategy to
 * strategy. The sizer at the end relies on it: it keeps a single card of its own, fills it, asks
 * it for its height at a width, and remembers the answer.
 */
#include "app/dca/dca_card.h"

#include "core/presentation/dca_figures.h"
#include "app/strategy/card_toggle.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPadding = 14;
constexpr int kToggleSize = 36;

} // namespace

DcaCard::DcaCard(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags, QWidget *parent)
    : TapCard(parent)
    , m_chips(new CardChips)
    , m_title(new ElidedLabel)
    , m_badge(new StatusBadge)
    , m_toggle(new CardToggle)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("dcaCard"));

    auto *column = new QVBoxLayout(this);
    // The 14 of padding comes on top of the base margins on three sides; the bottom adds 10
    // instead.
    column->setContentsMargins(kMarginX + kPadding, kMarginY + kPadding, kMarginX + kPadding,
                               kMarginY + 10);
    column->setSpacing(0);
    column->addWidget(m_chips);
    column->addSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(theme.font(TextRole::emphasis, QFont::DemiBold));
    m_title->setColor(c.text);
    // The badge follows the market; a long market gives way (elided), the badge never does.
    titleLine->addWidget(m_title, 0);
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleLine->addWidget(m_badge, 0);
    // The stretch takes the spare width, so the badge stays next to the title instead of drifting
    // to the right edge.
    titleLine->addStretch(1);
    titleColumn->addLayout(titleLine);
    auto *hint = cardLabel(theme.font(TextRole::caption), c.dimText, QStringLiteral("cardHint"));
    hint->setText(QStringLiteral("点击查看详情"));
    titleColumn->addWidget(hint);
    titleRow->addLayout(titleColumn, 1);
    m_toggle->setFixedSize(kToggleSize, kToggleSize);
    titleRow->addWidget(m_toggle, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    // The action is looked up at the click, not at the connect, so setActions can replace it
    // later. A card without one, such as the sizer's, ignores the click.
    connect(m_toggle, &QAbstractButton::clicked, this, [this]() {
        if (m_onToggle)
            m_onToggle();
    });

    // The label pointers come in by reference because the members have no value until this fills
    // them. All eight must be set before setStrategy runs.
    const auto figureRow = [column](const QString &left, const QString &leftName,
                                    QLabel *&leftValue, const QString &right,
                                    const QString &rightName, QLabel *&rightValue) {
        column->addSpacing(8);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        leftValue = addFigureCell(row, left, leftName);
        rightValue = addFigureCell(row, right, rightName);
        column->addLayout(row);
    };
    figureRow(QStringLiteral("现价"), QStringLiteral("priceValue"), m_price, QStringLiteral("周期"),
              QStringLiteral("periodValue"), m_period);
    figureRow(QStringLiteral("买基准"), QStringLiteral("buyBaseValue"), m_buyBase,
              QStringLiteral("卖基准"), QStringLiteral("sellBaseValue"), m_sellBase);
    figureRow(QStringLiteral("累计买入"), QStringLiteral("boughtValue"), m_bought,
              QStringLiteral("累计卖出"), QStringLiteral("soldValue"), m_sold);
    figureRow(QStringLiteral("净买入"), QStringLiteral("netBuyValue"), m_netBuy,
              QStringLiteral("今日净买入"), QStringLiteral("todayNetBuyValue"), m_todayNetBuy);

    column->addSpacing(10);
    // The footer needs the finished column, so it is made here rather than in the initializer
    // list. setStrategy uses it without a check.
    m_footer.emplace(column, QStringLiteral("持仓盈亏"), QStringLiteral("positionLossValue"));

    setStrategy(strategy, tags);
}

void DcaCard::setActions(Action onTap, Action onToggle)
{
    setTapAction(std::move(onTap));
    m_onToggle = std::move(onToggle);
}

void DcaCard::setStrategy(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags)
{
    // Stored first: isRunning() below reads the stored status, not the argument.
    m_strategy = strategy;
    // The chips are the part that can wrap, so they are left alone while the tags stay equal.
    if (tags != m_tags) {
        m_tags = tags;
        m_chips->setTags(tags);
    }
    const DcaCardFigures f = DcaCardFigures::of(strategy);
    m_title->setText(f.title);
    m_badge->setRunning(isRunning());
    m_toggle->setRunning(isRunning());
    showFigure(m_price, f.price);
    showFigure(m_period, f.period);
    showFigure(m_buyBase, f.buyBase);
    showFigure(m_sellBase, f.sellBase);
    showFigure(m_bought, f.bought);
    showFigure(m_sold, f.sold);
    showFigure(m_netBuy, f.netBuy);
    showFigure(m_todayNetBuy, f.todayNetBuy);
    m_footer->show(f.profit, f.positionLoss);
}

DcaCardSizer::DcaCardSizer() = default;

DcaCardSizer::~DcaCardSizer() = default;

// The key is the width and the chip texts: width 360 with chips "A" and "DCA" gives "360", U+001F,
// "A", U+001F, "DCA". The separator keeps chips "AB", "C" apart from "A", "BC". Nothing else of
// the strategy is in the key, so a new part of the card whose height varies would have to join it.
int DcaCardSizer::height(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags, int width)
{
    constexpr qsizetype kKept = 64;
    QString measure = QString::number(width);
    for (const StrategyCardTag &tag : tags)
        measure += QChar(u'\x1f') + tag.text;
    if (const auto known = m_heights.constFind(measure); known != m_heights.constEnd())
        return *known;
    // At 64 heights the whole cache is dropped, and the next insert starts it again with one
    // entry.
    if (m_heights.size() >= kKept)
        m_heights.clear();
    // The first miss creates the card already filled; later misses refill it.
    if (!m_probe)
        m_probe = std::make_unique<DcaCard>(strategy, tags);
    else
        m_probe->setStrategy(strategy, tags);
    const int height = m_probe->heightForWidth(width);
    m_heights.insert(measure, height);
    return height;
}
