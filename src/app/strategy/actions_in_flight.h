// The strategies whose start, pause or delete is on its way, on a list or a detail screen. A
// press on a strategy whose last action still waits for its reply is ignored, so that a double
// click sends one request and shows one notice.
#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ActionsInFlight final
{
public:
    // Holds one strategy busy until it is released or destroyed.
    class Claim final
    {
    public:
        Claim(Claim &&other) noexcept;
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        Claim &operator=(Claim &&) = delete;
        ~Claim();

    private:
        friend class ActionsInFlight;
        Claim(std::weak_ptr<QSet<QString>> busy, QString identity);

        std::weak_ptr<QSet<QString>> m_busy;
        QString m_identity;
    };

    ActionsInFlight() = default;
    ActionsInFlight(const ActionsInFlight &) = delete;
    ActionsInFlight &operator=(const ActionsInFlight &) = delete;

    // A claim on the strategy `identity`; none while an earlier claim on it is held.
    [[nodiscard]] std::optional<Claim> claim(const QString &identity);
    [[nodiscard]] bool contains(const QString &identity) const
    {
        return m_busy->contains(identity);
    }

private:
    // Shared with the claims: a claim lives in a coroutine, which may end after the screen that
    // holds this set has closed.
    std::shared_ptr<QSet<QString>> m_busy = std::make_shared<QSet<QString>>();
};
