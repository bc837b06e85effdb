/*
 * Numbers loads so that a late reply to an older one is recognised.
 */
#include "app/utils/list_load_state.h"

quint64 ListLoadState::begin()
{
    ++m_running;
    return ++m_generation;
}

bool ListLoadState::finish(quint64 ticket)
{
    // Stale loads count down too, or isRunning() would stay true.
    --m_running;
    return ticket == m_generation;
}

std::optional<QString> ListLoadState::announcement(const QStringList &errors)
{
    if (errors.isEmpty()) {
        // An error-free load re-arms the announcement.
        m_errorShown = false;
        return std::nullopt;
    }
    if (m_errorShown)
        return std::nullopt;
    m_errorShown = true;
    return errors.first();
}
