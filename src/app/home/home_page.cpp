#include "app/home/home_page.h"

#include "app/account/api_page.h"
#include "app/account/me_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/home/strategy_page.h"
#include "app/widgets/bottom_tab_bar.h"
#include "app/widgets/navigator.h"

#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QStackedWidget(this))
    , m_tabBar(new BottomTabBar(this))
{
    setObjectName(QStringLiteral("homePage"));
    m_tabs->setObjectName(QStringLiteral("homeTabs"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs, 1);
    column->addWidget(m_tabBar);

    // All four are created now so that their first loads start together.
    m_tabs->addWidget(new StrategyPage(m_tabs));
    m_tabs->addWidget(new FundingRatesPage(m_tabs));
    m_tabs->addWidget(new ApiPage(m_tabs));
    m_tabs->addWidget(new MePage(m_tabs));
    m_tabBar->addTab(QStringLiteral("策略"), IconGlyph::Layers);
    m_tabBar->addTab(QStringLiteral("费率"), IconGlyph::Percent);
    m_tabBar->addTab(QStringLiteral("API网关"), IconGlyph::Key);
    m_tabBar->addTab(QStringLiteral("我的"), IconGlyph::UserOutline);
    connect(m_tabBar, &BottomTabBar::tabSelected, this, &HomePage::setCurrentIndex);

    for (int i = 0; i < 4; ++i) {
        // Inactive while a screen covers the main screen, since the shortcuts' owner is hidden.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        shortcut->setObjectName(QStringLiteral("tabShortcut%1").arg(i + 1));
        connect(shortcut, &QShortcut::activated, this, [this, i]() { setCurrentIndex(i); });
    }

    // The tabs have nothing beneath them: going back from a tab returns to the first tab.
    if (Navigator *navigator = Navigator::of(parent)) {
        connect(navigator, &Navigator::rootBackRequested, this, [this]() {
            if (isVisible())
                setCurrentIndex(0);
        });
    }
}

int HomePage::currentIndex() const
{
    return m_tabs->currentIndex();
}

void HomePage::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return;
    m_tabs->setCurrentIndex(index);
    m_tabBar->setCurrentIndex(index);
}

QWidget *HomePage::tabScreen(int index) const
{
    return m_tabs->widget(index);
}
