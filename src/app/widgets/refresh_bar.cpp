#include "app/widgets/refresh_bar.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>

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
    // The animation steps at the display's frame rate; the bar's end moves a device pixel only
    // every few tens of milliseconds.
    connect(m_countdown, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    connect(m_countdown, &QVariantAnimation::finished, this, [this]() {
        setProgress(1.0);
        // The reload is not awaited: a slow load may overlap the next countdown.
        QPointer self(this);
        if (m_onRefresh)
            m_onRefresh();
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
        if (RefreshBar *previous = m_controller->m_bar; previous && previous != this)
            previous->m_controller = nullptr;
        m_controller->m_bar = this;
    }
}

void RefreshBar::restart()
{
    m_countdown->stop();
    m_countdown->setDuration(static_cast<int>(m_interval.count()));
    setProgress(0);
    m_countdown->start();
}

int RefreshBar::filledDevicePixels() const
{
    return qRound(width() * devicePixelRatioF() * (1.0 - m_progress));
}

void RefreshBar::setProgress(qreal progress)
{
    m_progress = progress;
    const qreal ratio = devicePixelRatioF();
    const int filled = filledDevicePixels();
    if (ratio != m_shownRatio) {
        // Another screen: the old length in device pixels says nothing any more.
        m_shownRatio = ratio;
        m_shownFill = filled;
        update();
        return;
    }
    if (filled == m_shownFill)
        return;
    // Only the strip between the old end and the new one changes.
    const int left = qFloor(std::min(filled, m_shownFill) / ratio);
    const int right = qCeil(std::max(filled, m_shownFill) / ratio);
    m_shownFill = filled;
    update(QRect(left, 0, right - left, height()));
}

void RefreshBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size repaints the whole bar anyway.
    m_shownRatio = devicePixelRatioF();
    m_shownFill = filledDevicePixels();
}

void RefreshBar::paintEvent(QPaintEvent *)
{
    // What the last update asked for, not the countdown's newest value: a paint of part of the
    // bar must not draw an end that the rest of it does not show.
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, m_shownFill / m_shownRatio, height()),
                     withAlpha(AppTheme::dark().colors.accent, 0.45));
}
