// The strategies tab: the list screen of one strategy kind at a time, switched through the
// selector in the list's own header.
#pragma once

#include "app/home/strategy_selector.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

class StrategyPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StrategyPage)

public:
    explicit StrategyPage(QWidget *parent = nullptr);

    [[nodiscard]] StrategyType current() const { return m_current; }
    // The list screen shown now.
    [[nodiscard]] QWidget *body() const { return m_body; }

private:
    void onChanged(StrategyType type);
    [[nodiscard]] QWidget *buildBody();

    StrategyType m_current = StrategyType::whaleoi;
    QStackedLayout *m_layout;
    QPointer<QWidget> m_body;
};
