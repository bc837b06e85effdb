/*
 * Marks an identity as busy in a shared set and unmarks it when the claim handed out for it is
 * destroyed.
 */
#include "app/strategy/actions_in_flight.h"

#include <utility>

ActionsInFlight::Claim::Claim(std::weak_ptr<QSet<QString>> busy, QString identity)
    : m_busy(std::move(busy))
    , m_identity(std::move(identity))
{}

// Empties the source's weak pointer, so the destructor of the moved-from claim frees nothing.
ActionsInFlight::Claim::Claim(Claim &&other) noexcept
    : m_busy(std::exchange(other.m_busy, {}))
    , m_identity(std::move(other.m_identity))
{}

ActionsInFlight::Claim::~Claim()
{
    if (const std::shared_ptr<QSet<QString>> busy = m_busy.lock())
        busy->remove(m_identity);
}

std::optional<ActionsInFlight::Claim> ActionsInFlight::claim(const QString &identity)
{
    if (m_busy->contains(identity))
        return std::nullopt;
    m_busy->insert(identity);
    return Claim(m_busy, identity);
}
