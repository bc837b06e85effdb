/*
 * Swaps the list screen when another strategy kind is chosen. The choice comes from inside the
 * current list through the callback that buildBody gave it; onChanged then replaces that list with
 * a new one.
 */
#include "app/home/strategy_page.h"

#include "app/dca/dca_list_page.h"
#include "app/grid/grid_list_page.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_list_page.h"
#include "app/widgets/cross_fade.h"

#include <QStackedLayout>

StrategyPage::StrategyPage(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("strategyPage"));
    m_body = buildBody();
    m_layout->addWidget(m_body);
}

void StrategyPage::onChanged(StrategyType type)
{
    if (type == m_current)
        return;
    // Must precede buildBody, which picks the list by m_current.
    m_current = type;
    crossFade(this, AppTheme::dark().animationMs);
    // A fresh list screen for the new kind; the old one goes with its requests.
    QWidget *old = m_body;
    m_body = buildBody();
    m_layout->addWidget(m_body);
    m_layout->setCurrentWidget(m_body);
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        // Deferred because the selector that made this call belongs to the old list and is still
        // running.
        old->deleteLater();
    }
}

QWidget *StrategyPage::buildBody()
{
    auto onChanged = [this](StrategyType type) {
        this->onChanged(type);
    };
    if (m_current == StrategyType::grid)
        return new GridListPage(m_current, onChanged);
    if (m_current == StrategyType::dca)
        return new DcaListPage(m_current, onChanged);
    // Takes every kind other than grid and dca, including the initial one.
    return new WhaleOIListPage(m_current, onChanged);
}
