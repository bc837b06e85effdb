/*
 * Shows a row of icon-over-label buttons and keeps one index as the current one. A tap goes
 * through setCurrentIndex, which stores the index and has restyle redo the buttons, and only then
 * does tabSelected report it. Calling setCurrentIndex from outside changes the look without
 * emitting the signal.
 */
#include "app/widgets/bottom_tab_bar.h"

#include "app/theme/style_sheets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

BottomTabBar::BottomTabBar(QWidget *parent)
    : BottomTabBar(AppTheme::dark().tabBar, parent)
{}

BottomTabBar::BottomTabBar(const TabBarStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(QStringLiteral("bottomTabBar"));
    setFixedHeight(style.height);
    auto *row = new QHBoxLayout(this);
    // The one-pixel top margin keeps the buttons off the hairline that paintEvent draws there.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    // Two stretches, one at each end, keep the tabs centred; addTab relies on the second staying
    // last.
    row->addStretch(1);
    row->addStretch(1);
}

void BottomTabBar::addTab(const QString &label, IconGlyph glyph)
{
    // Taken before the append, so it is the new tab's own position: 0 for the first, 1 for the
    // next.
    const int index = count();
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("tab%1").arg(index));
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::dark().font(m_style.labelRole, QFont::Medium));
    // Items keep their width on wide windows and share the width on narrow ones.
    button->setMaximumWidth(m_style.itemWidth);
    button->setMinimumWidth(40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Inserts before the closing stretch: with only the two stretches the count is 2 and the first
    // tab lands at 1, the next at 2.
    row->insertWidget(row->count() - 1, button);
    m_items.append(Item{button, glyph});
    connect(button, &QToolButton::clicked, this, [this, index]() {
        // Tapping the current tab returns early here, yet tabSelected is still emitted.
        setCurrentIndex(index);
        Q_EMIT tabSelected(index);
    });
    restyle();
}

void BottomTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    restyle();
}

void BottomTabBar::restyle()
{
    const TabBarStyle &style = m_style;
    for (int i = 0; i < count(); ++i) {
        const bool selected = i == m_current;
        const QColor colour = selected ? style.selected : style.unselected;
        const int px = selected ? style.selectedIconPx : style.iconPx;
        QToolButton *button = m_items.at(i).button;
        button->setIcon(makeIcon(m_items.at(i).glyph, colour, px));
        button->setIconSize(QSize(px, px));
        button->setStyleSheet(plainToolButtonSheet(colour, 0));
        button->setProperty("selected", selected);
    }
}

void BottomTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.fill);
    painter.fillRect(QRect(0, 0, width(), 1), m_style.hairline);
}
