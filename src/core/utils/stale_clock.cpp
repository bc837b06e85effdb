#include "core/utils/stale_clock.h"

#include <QTimer>

StaleClock::StaleClock(QObject *parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this]() { setStale(true); });
}

void StaleClock::succeeded()
{
    m_lastGood = QDateTime::currentDateTime();
    m_sinceGood.start();
    m_deadline->stop();
    setStale(false);
}

void StaleClock::failed(std::chrono::milliseconds period)
{
    if (!m_lastGood || m_stale || m_deadline->isActive())
        return;
    // Measured from the last good load: the first failure of a streak may come late (a reply
    // that stalls until the time-out), and then the figures are already that old.
    const qint64 left = 2 * period.count() - m_sinceGood.elapsed();
    if (left < 0) {
        setStale(true);
        return;
    }
    // Stale once more than two periods have passed, not at the very moment they have.
    m_deadline->start(std::chrono::milliseconds(left + 1));
}

void StaleClock::reset()
{
    m_lastGood.reset();
    m_sinceGood.invalidate();
    m_deadline->stop();
    setStale(false);
}

QString StaleClock::notice() const
{
    if (!m_stale || !m_lastGood)
        return {};
    return QStringLiteral("数据已过期，最后更新 ") +
           m_lastGood->toString(QStringLiteral("HH:mm:ss"));
}

void StaleClock::setStale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    Q_EMIT staleChanged(stale);
}
