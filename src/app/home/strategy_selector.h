// The drop-down in the header of the strategy lists that switches between the strategy kinds.
#pragma once

#include "core/models/strategy_kind.h"

#include <QString>
#include <QToolButton>

#include <functional>

class QMenu;

class StrategySelector final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StrategySelector)

public:
    using ChangeCallback = std::function<void(StrategyType)>;

    StrategySelector(StrategyType current, ChangeCallback onChanged, QWidget *parent = nullptr);

    [[nodiscard]] StrategyType current() const { return m_current; }
    // The menu of kinds (object name "strategySelectorMenu").
    [[nodiscard]] QMenu *kindMenu() const { return m_menu; }

private:
    void openMenu();

    StrategyType m_current;
    ChangeCallback m_onChanged;
    QMenu *m_menu;
};
