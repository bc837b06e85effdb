#include "app/home/home_page.h"

#include "app/account/api_page.h"
#include "app/account/me_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/home/strategy_page.h"
#include "app/widgets/bottom_tab_bar.h"
#include "app/widgets/navigator.h"

#include <QEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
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

    // The tab shown first; the others follow the first frame (eventFilter).
    m_tabs->addWidget(new StrategyPage(m_tabs));
    m_tabBar->installEventFilter(this);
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

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    // The tab bar is drawn in every frame of this screen. A zero timer set while it paints runs
    // once that frame has been flushed to the window system.
    if (watched == m_tabBar && event->type() == QEvent::Paint) {
        m_tabBar->removeEventFilter(this);
        QTimer::singleShot(0, this, &HomePage::buildOtherTabs);
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::buildOtherTabs()
{
    if (m_tabs->count() > 1)
        return;
    // Together, so that their first loads start at the same time.
    m_tabs->addWidget(new FundingRatesPage(m_tabs));
    m_tabs->addWidget(new ApiPage(m_tabs));
    m_tabs->addWidget(new MePage(m_tabs));
}

int HomePage::currentIndex() const
{
    return m_tabs->currentIndex();
}

void HomePage::setCurrentIndex(int index)
{
    if (index > 0)
        buildOtherTabs();
    if (index < 0 || index >= m_tabs->count())
        return;
    m_tabs->setCurrentIndex(index);
    m_tabBar->setCurrentIndex(index);
}

QWidget *HomePage::tabScreen(int index)
{
    if (index > 0)
        buildOtherTabs();
    return m_tabs->widget(index);
}
