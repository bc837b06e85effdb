/*
 * Draws one grid strategy as a tappable card and works out how tall such a card will be without
 * building one per strategy. StrategyCard creates its widgets once, and setStrategy refills them,
 * so a list can reuse a card for another record. StrategyCardSizer keeps a single hidden probe
 * card and splits a height into the title's part and the rest, caching both for each width. That
 * split holds only while the title and the chips are the parts whose height varies.
 */
#include "app/grid/strategy_card.h"

#include "core/presentation/grid_figures.h"
#include "app/strategy/card_rows.h"
#include "app/strategy/card_toggle.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kPadding = 14;
} // namespace

StrategyCard::StrategyCard(const Strategy &strategy, Action onTap, Action onToggle,
                           const QList<StrategyCardTag> &tags, QWidget *parent)
    : TapCard(parent)
    , m_onToggle(std::move(onToggle))
    , m_chips(new CardChips)
    , m_title(new CardTitle)
    , m_badge(new StatusBadge)
    , m_toggle(new CardToggle)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("strategyCard"));
    setTapAction(std::move(onTap));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMarginX + kPadding, kMarginY + kPadding, kMarginX + kPadding,
                               kMarginY + 10);
    column->setSpacing(0);

    column->addWidget(m_chips);
    column->addSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(6);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(m_badge, 0, Qt::AlignLeft);
    titleRow->addLayout(titleColumn, 1);
    titleRow->addWidget(m_toggle, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    // Connected once and reading m_onToggle at each click, so setActions can swap the action
    // without reconnecting. An empty action makes the click do nothing.
    connect(m_toggle, &QAbstractButton::clicked, this, [this]() {
        if (m_onToggle)
            m_onToggle();
    });

    column->addSpacing(10);
    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(8);
    m_price = addFigureCell(firstRow, QStringLiteral("现价"), QStringLiteral("priceValue"));
    m_delta = addFigureCell(firstRow, QStringLiteral("相对基准"), QStringLiteral("deltaValue"));
    column->addLayout(firstRow);
    column->addSpacing(4);
    auto *secondRow = new QHBoxLayout;
    secondRow->setSpacing(8);
    m_totalTrade =
        addFigureCell(secondRow, QStringLiteral("累计成交"), QStringLiteral("totalTradeValue"));
    m_todayTrade =
        addFigureCell(secondRow, QStringLiteral("今日成交"), QStringLiteral("todayTradeValue"));
    column->addLayout(secondRow);

    column->addSpacing(8);
    auto *ordersRow = new QHBoxLayout;
    m_liveOrders =
        cardLabel(theme.font(TextRole::small), c.dimText, QStringLiteral("liveOrdersText"));
    m_doneOrders =
        cardLabel(theme.font(TextRole::small), c.dimText, QStringLiteral("doneOrdersText"));
    ordersRow->addWidget(m_liveOrders);
    ordersRow->addStretch(1);
    ordersRow->addWidget(m_doneOrders);
    column->addLayout(ordersRow);

    column->addSpacing(6);
    // The footer must exist before the setStrategy call below, which dereferences it.
    m_footer.emplace(column, QStringLiteral("敞口"), QStringLiteral("exposureValue"));

    setStrategy(strategy, tags);
}

// Refills every part of the card, so nothing from the strategy shown before stays behind. It
// leaves the actions as they are.
void StrategyCard::setStrategy(const Strategy &strategy, const QList<StrategyCardTag> &tags)
{
    m_strategy = strategy;
    setTags(tags);
    const GridCardFigures f = GridCardFigures::of(strategy);
    m_title->setText(f.title);
    m_badge->setRunning(isRunning());
    m_toggle->setRunning(isRunning());

    showFigure(m_price, f.price);
    showFigure(m_delta, f.delta);
    showFigure(m_totalTrade, f.totalTrade);
    showFigure(m_todayTrade, f.todayTrade);
    showFigure(m_liveOrders, f.liveOrders);
    showFigure(m_doneOrders, f.doneOrders);
    m_footer->show(f.profit, f.exposure);
}

void StrategyCard::setActions(Action onTap, Action onToggle)
{
    setTapAction(std::move(onTap));
    m_onToggle = std::move(onToggle);
}

QString StrategyCard::title() const
{
    return m_title->text();
}

void StrategyCard::setTags(const QList<StrategyCardTag> &tags)
{
    if (tags == m_tags && m_chips->isHidden() == tags.isEmpty())
        return;
    m_tags = tags;
    m_chips->setTags(tags);
    // Without chips the card starts directly with the title row.
    m_chips->setVisible(!tags.isEmpty());
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Index 1 is the gap added right after the chips in the constructor; inserting anything before
    // it there would break this lookup. A changed spacer takes effect only once the layout is
    // invalidated.
    if (QSpacerItem *gap = column->itemAt(1)->spacerItem()) {
        gap->changeSize(0, tags.isEmpty() ? 0 : 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->invalidate();
    }
}

StrategyCardSizer::StrategyCardSizer() = default;

StrategyCardSizer::~StrategyCardSizer() = default;

// Adds a cached title height to the cached height of everything else. If the probe is 180 high
// with a 40 high title, the rest is 140, and a strategy with the same chips and a 20 high title
// gets 160 without another layout pass. A new card part whose height depends on the strategy would
// have to join the cache key.
int StrategyCardSizer::height(const Strategy &strategy, const QList<StrategyCardTag> &tags,
                              int width)
{
    constexpr qsizetype kWidthsKept = 4;
    // A fifth width drops all the cached ones, so dragging a window edge can't grow the cache
    // without end. Clearing has to come before the reference below is taken, or that would dangle.
    if (!m_measures.contains(width) && m_measures.size() >= kWidthsKept)
        m_measures.clear();
    Measures &measures = m_measures[width];
    QString chips;
    // Only the chip texts form the key, not their colours. The separator keeps "ab", "c" apart
    // from "a", "bc".
    for (const StrategyCardTag &tag : tags)
        chips += tag.text + QChar(u'\x1f');
    auto rest = measures.rest.constFind(chips);
    if (rest == measures.rest.constEnd()) {
        if (!m_probe)
            m_probe = std::make_unique<StrategyCard>(strategy, StrategyCard::Action{},
                                                     StrategyCard::Action{}, tags);
        else
            m_probe->setStrategy(strategy, tags);
        // The probe is never shown, so its children count as hidden: a new text does not reach
        // its layouts, which would answer from what they measured for the last strategy, and a
        // resize does not lay it out again. Both are done here by hand.
        m_probe->layout()->invalidate();
        m_probe->layout()->activate();
        const int full = m_probe->heightForWidth(width);
        m_probe->resize(width, full);
        m_probe->layout()->setGeometry(m_probe->rect());
        // Valid only after setGeometry has laid out the title row. The title gets less than the
        // card's width, as it shares the row with the toggle, so its line breaks must be measured
        // at this width.
        measures.titleWidth = m_probe->m_title->width();
        rest = measures.rest.insert(chips,
                                    full - m_probe->m_title->heightForWidth(measures.titleWidth));
    }
    // Titles are cached apart from the chips, so strategies with equal titles share one
    // measurement at a given width. This relies on the chips not affecting the title's width.
    const QString title = GridCardFigures::strategyTitle(strategy);
    auto titleHeight = measures.titleHeights.constFind(title);
    if (titleHeight == measures.titleHeights.constEnd())
        titleHeight = measures.titleHeights.insert(
            title, m_probe->m_title->heightForText(title, measures.titleWidth));
    return *rest + *titleHeight;
}
