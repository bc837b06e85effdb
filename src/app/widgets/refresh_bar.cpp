#include "app/widgets/refresh_bar.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

RefreshCountdown::RefreshCountdown(QObject *parent)
    : QObject(parent)
    , m_wake(new QTimer(this))
{
    setObjectName(QStringLiteral("refreshCountdown"));
    m_wake->setSingleShot(true);
    // Never early: a coarse timer may come a few milliseconds before the end has moved, and
    // would have to wake once more.
    m_wake->setTimerType(Qt::PreciseTimer);
    connect(m_wake, &QTimer::timeout, this, &RefreshCountdown::wake);
}

void RefreshCountdown::start(std::chrono::milliseconds duration)
{
    m_duration = std::max(1, static_cast<int>(duration.count()));
    m_base = 0;
    m_clock.start();
    m_state = State::running;
    emit progressed(0.0);
    scheduleWake();
}

void RefreshCountdown::stop()
{
    m_base = currentTime();
    m_state = State::stopped;
    m_wake->stop();
}

void RefreshCountdown::pause()
{
    if (m_state != State::running)
        return;
    m_base = currentTime();
    m_state = State::paused;
    m_wake->stop();
}

void RefreshCountdown::setCurrentTime(int msecs)
{
    m_base = std::clamp(msecs, 0, m_duration);
    m_clock.start();
    if (m_state != State::stopped && m_base >= m_duration) {
        finish();
        return;
    }
    emit progressed(progress());
    scheduleWake();
}

void RefreshCountdown::setLength(qreal length)
{
    length = std::max<qreal>(0, length);
    if (length == m_length)
        return;
    m_length = length;
    scheduleWake();
}

int RefreshCountdown::currentTime() const
{
    if (m_state != State::running)
        return m_base;
    return static_cast<int>(std::min<qint64>(m_duration, m_base + m_clock.elapsed()));
}

qreal RefreshCountdown::progress() const
{
    return qreal(currentTime()) / m_duration;
}

void RefreshCountdown::wake()
{
    if (m_state != State::running)
        return;
    if (currentTime() >= m_duration) {
        finish();
        return;
    }
    emit progressed(progress());
    scheduleWake();
}

void RefreshCountdown::scheduleWake()
{
    if (m_state != State::running)
        return;
    const int now = currentTime();
    int next = m_duration;
    if (m_length > 0) {
        // The length left rounds to `shown` until it falls below shown - 0.5.
        const qreal shown = std::round(m_length * (1.0 - qreal(now) / m_duration));
        if (shown > 0.5) {
            const qreal edge = m_duration * (1.0 - (shown - 0.5) / m_length);
            next = std::min(m_duration, static_cast<int>(std::floor(edge)) + 1);
        }
    }
    m_wake->start(std::max(1, next - now));
}

void RefreshCountdown::finish()
{
    m_base = m_duration;
    m_state = State::stopped;
    m_wake->stop();
    emit progressed(1.0);
    emit finished();
}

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
    , m_countdown(new RefreshCountdown(this))
{
    setObjectName(QStringLiteral("refreshBar"));
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar's end moves a device pixel only every few tens of milliseconds: the countdown
    // wakes then, not at the display's frame rate, and a hidden bar only at the end.
    connect(m_countdown, &RefreshCountdown::progressed, this, [this](qreal progress) {
        setProgress(progress);
        // A new screen may have another ratio, with no resize to tell.
        updateCountdownLength();
    });
    connect(m_countdown, &RefreshCountdown::finished, this, [this]() {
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
        // A controller drives one bar. The bar it served before must lose its link, or that bar's
        // destructor would later detach this one.
        if (RefreshBar *previous = m_controller->m_bar; previous && previous != this)
            previous->m_controller = nullptr;
        m_controller->m_bar = this;
    }
}

void RefreshBar::restart()
{
    m_countdown->stop();
    updateCountdownLength();
    m_countdown->start(m_interval);
}

qreal RefreshBar::remainingFraction() const
{
    return 1.0 - m_countdown->progress();
}

void RefreshBar::updateCountdownLength()
{
    m_countdown->setLength(isVisible() ? width() * devicePixelRatioF() : 0);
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
    updateCountdownLength();
}

void RefreshBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What the bar shows now is where the countdown is now, not where its last wake left it.
    setProgress(m_countdown->progress());
    updateCountdownLength();
}

void RefreshBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateCountdownLength();
}

void RefreshBar::paintEvent(QPaintEvent *)
{
    // What the last update asked for, not the countdown's newest value: a paint of part of the
    // bar must not draw an end that the rest of it does not show.
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, m_shownFill / m_shownRatio, height()),
                     withAlpha(AppTheme::dark().colors.accent, 0.45));
}
