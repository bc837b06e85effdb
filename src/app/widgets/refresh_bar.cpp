/*
 * Runs an animation from 0 to 1, paints what is left of it, and on finishing calls the reload and
 * starts over. Bar and controller point at each other without owning each other, so either may be
 * destroyed first: each destructor clears the other's pointer.
 */
#include "app/widgets/refresh_bar.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

RefreshBarController::~RefreshBarController()
{
    if (m_bar)
        m_bar->m_controller = nullptr;
}

void RefreshBarController::reset()
{
    if (m_bar)
        m_bar->restart();
}

RefreshBar::RefreshBar(std::chrono::milliseconds interval, Refresh onRefresh,
                       RefreshBarController *controller, QWidget *parent)
    : QWidget(parent)
    , m_interval(interval)
    , m_onRefresh(std::move(onRefresh))
    , m_countdown(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("refreshBar"));
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_countdown->setStartValue(0.0);
    m_countdown->setEndValue(1.0);
    connect(m_countdown, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(m_countdown, &QVariantAnimation::finished, this, [this]() {
        m_progress = 1.0;
        // The reload is not awaited: a slow load may overlap the next countdown.
        QPointer self(this);
        if (m_onRefresh)
            m_onRefresh();
        // The callback may delete this bar, so its members are touched again only if it survived.
        if (self)
            restart();
    });
    setController(controller);
    restart();
}

RefreshBar::~RefreshBar()
{
    m_countdown->stop();
    setController(nullptr);
}

void RefreshBar::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
}

void RefreshBar::setController(RefreshBarController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        m_controller->detach();
    m_controller = controller;
    if (m_controller) {
        // A controller drives one bar. The bar it served before must lose its link, or that bar's
        // destructor would later detach this one.
        if (RefreshBar *previous = m_controller->m_bar; previous && previous != this)
            previous->m_controller = nullptr;
        m_controller->m_bar = this;
    }
}

void RefreshBar::restart()
{
    // Needed because start does nothing on an animation that is still running.
    m_countdown->stop();
    m_countdown->setDuration(static_cast<int>(m_interval.count()));
    m_progress = 0;
    m_countdown->start();
    update();
}

void RefreshBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A bar 400 wide at progress 0.25 is filled for 300 pixels from the left.
    const int filled = qRound(width() * (1.0 - m_progress));
    painter.fillRect(QRect(0, 0, filled, height()),
                     withAlpha(AppTheme::dark().colors.accent, 0.45));
}
