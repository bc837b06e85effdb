// The drop-down in the header of the strategy lists that switches between the strategy kinds.
#pragma once

#include <QString>
#include <QToolButton>

#include <functional>

// The strategy kinds, in the order the selector lists them.
enum class StrategyType { grid, dca, whaleoi };

[[nodiscard]] QString strategyTypeLabel(StrategyType type);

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
