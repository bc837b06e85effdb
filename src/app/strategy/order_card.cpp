/*
 * Builds an order card's labels once and afterwards rewrites only their texts. The kind passed to
 * the constructor decides which labels exist, and the setter branches on the same kind: a pending
 * card has no side label, a traded one no money label. The figures arrive as finished text from
 * OrderFigures, and a traded card remembers its last side to skip needless restyling.
 */
#include "app/strategy/order_card.h"

#include "core/presentation/strategy_figures.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OrderCard::OrderCard(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(kind == Kind::pending ? QStringLiteral("pendingCard")
                                        : QStringLiteral("historyCard"));
    // Has no parent until the layout on this widget takes it in, which makes this widget its
    // owner.
    auto *card = new DetailCard;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    m_time = detailLabel({}, theme.font(TextRole::caption), c.dimText, QStringLiteral("orderTime"));
    if (kind == Kind::pending) {
        column->addWidget(m_time);
        auto *line = new QHBoxLayout;
        m_price = detailLabel({}, theme.figureFont(TextRole::label, QFont::DemiBold), c.text,
                              QStringLiteral("orderPrice"));
        m_quantity = detailLabel({}, theme.figureFont(TextRole::label), c.mutedText,
                                 QStringLiteral("orderQuantity"));
        m_money = detailLabel({}, theme.figureFont(TextRole::small), c.dimText,
                              QStringLiteral("orderMoney"));
        line->addWidget(m_price);
        line->addStretch(1);
        line->addWidget(m_quantity);
        line->addStretch(1);
        line->addWidget(m_money);
        column->addLayout(line);
        // m_side stays null here, so setOrder must return for this kind before it reaches the
        // side.
        return;
    }
    auto *first = new QHBoxLayout;
    m_side = detailLabel({}, theme.font(TextRole::caption, QFont::DemiBold), c.profit,
                         QStringLiteral("orderSide"));
    first->addWidget(m_side);
    first->addStretch(1);
    first->addWidget(m_time);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    // Stacks a caption over a value label and stores that label in the member `value` points to.
    // The stretch of 1 gives both boxes an equal claim on the row.
    auto half = [&](const QString &caption, QLabel **value, const QString &name) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(detailLabel(caption, theme.font(TextRole::caption), c.dimText));
        *value = detailLabel({}, theme.figureFont(TextRole::body, QFont::DemiBold), c.text, name);
        box->addWidget(*value);
        second->addLayout(box, 1);
    };
    half(QStringLiteral("价格"), &m_price, QStringLiteral("orderPrice"));
    half(QStringLiteral("数量"), &m_quantity, QStringLiteral("orderQuantity"));
    column->addLayout(second);
}

void OrderCard::setOrder(const OrderInfo &order, double quantity, std::optional<int> precision)
{
    const OrderFigures f = OrderFigures::of(order, quantity, precision);
    m_time->setText(f.time);
    m_price->setText(f.price);
    m_quantity->setText(f.quantity);
    if (m_kind == Kind::pending) {
        m_money->setText(f.money);
        return;
    }
    const bool buy = f.side.tone == FigureTone::profit;
    // A new style sheet makes Qt restyle the label, so an unchanged side stops here. m_buy starts
    // empty, and an empty optional equals neither true nor false, so the first order gets through;
    // a second buy in a row does not.
    if (m_buy == buy)
        return;
    m_buy = buy;
    m_side->setText(f.side.text);
    m_side->setStyleSheet(tagSheet(toneColour(AppTheme::dark().colors, f.side.tone)));
}
