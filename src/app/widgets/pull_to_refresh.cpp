#include "app/widgets/pull_to_refresh.h"

#include "app/widgets/spinner.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace {
constexpr int kWheelThreshold = 240; // two notches of a wheel past the top
constexpr int kDragThreshold = 72;   // pixels dragged down past the top
} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, Reload reload)
    : QObject(area)
    , m_area(area)
    , m_reload(std::move(reload))
    , m_viewport(area->viewport())
    , m_indicator(new Spinner(26, area))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    m_indicator->setObjectName(QStringLiteral("refreshIndicator"));
    m_indicator->hide();
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    // Only the shortcut of a visible list is active, so hidden tabs do not compete for F5.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), area);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &PullToRefresh::trigger);
}

bool PullToRefresh::atTop() const
{
    return m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
}

void PullToRefresh::trigger()
{
    if (!m_refreshing)
        run();
}

QCoro::Task<> PullToRefresh::run()
{
    QPointer self(this);
    m_refreshing = true;
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
    try {
        co_await m_reload();
    } catch (...) {
        // A reload reports its own failures; the indicator must still stop.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    m_indicator->hide();
    Q_EMIT refreshFinished();
}

void PullToRefresh::placeIndicator()
{
    const int x = (m_area->width() - m_indicator->width()) / 2;
    m_indicator->move(x, 10);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        placeIndicator();
    // Compare with the stored viewport: this filter still sees events while the list is torn down.
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->angleDelta().y();
        if (dy > 0 && atTop()) {
            m_wheelPull += dy;
            if (m_wheelPull >= kWheelThreshold) {
                m_wheelPull = 0;
                trigger();
            }
        } else {
            m_wheelPull = 0;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = mouse->button() == Qt::LeftButton && atTop();
        m_dragStartY = mouse->position().y();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && mouse->position().y() - m_dragStartY >= kDragThreshold && atTop())
            trigger();
        m_dragging = false;
        break;
    }
    default:
        break;
    }
    return false;
}
