/*
 * Builds a flat header button whose drop-down menu offers the strategy kinds. The constructor sets
 * the label, the menu and the check mark from the given kind, and a click opens the menu through
 * openMenu(). A choice goes out only through the change callback: nothing here updates m_current
 * or the label afterwards.
 */
#include "app/home/strategy_selector.h"

#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"

#include <QActionGroup>
#include <QMenu>

StrategySelector::StrategySelector(StrategyType current, ChangeCallback onChanged, QWidget *parent)
    : QToolButton(parent)
    , m_current(current)
    , m_onChanged(std::move(onChanged))
    , m_menu(new QMenu(this))
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("strategySelector"));
    setText(strategyTypeLabel(current));
    setFont(theme.font(TextRole::heading, QFont::DemiBold));
    setIcon(makeIcon(IconGlyph::ArrowDown, theme.colors.mutedText, 20));
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setStyleSheet(plainToolButtonSheet(theme.colors.text, 6));

    m_menu->setObjectName(QStringLiteral("strategySelectorMenu"));
    m_menu->setFont(theme.font(TextRole::emphasis));
    m_menu->setStyleSheet(menuSheet(theme.colors));
    // One group, one mark: choosing the kind already shown keeps its mark instead of clearing it.
    auto *kinds = new QActionGroup(m_menu);
    kinds->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // The list fixes both the kinds on offer and their order in the menu.
    for (StrategyType type : {StrategyType::grid, StrategyType::dca, StrategyType::whaleoi}) {
        QAction *action = m_menu->addAction(strategyTypeLabel(type));
        action->setCheckable(true);
        action->setChecked(type == current);
        kinds->addAction(action);
        // Choosing the kind already marked emits triggered as well, so the callback must accept
        // the current type. An empty callback is allowed and makes the choice do nothing.
        connect(action, &QAction::triggered, this, [this, type]() {
            if (m_onChanged)
                m_onChanged(type);
        });
    }
    connect(this, &QToolButton::clicked, this, &StrategySelector::openMenu);
}

void StrategySelector::openMenu()
{
    // popup, not exec: choosing nothing simply closes the menu.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}
