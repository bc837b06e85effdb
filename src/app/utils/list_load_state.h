// The bookkeeping of overlapping loads of one screen: which load is the newest, whether any
// still waits for its reply (a periodic tick skips then), and whether the current streak of
// failed loads has been announced.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ListLoadState final
{
public:
    // Starts a load and returns its ticket.
    [[nodiscard]] quint64 begin();
    // Ends the load of `ticket`; whether it is still the newest, the one whose result is shown.
    [[nodiscard]] bool finish(quint64 ticket);
    // Makes every running load stale: their results are dropped.
    void supersede() { ++m_generation; }
    [[nodiscard]] bool isRunning() const { return m_running > 0; }
    // The text to announce for a load that ended with `errors` (in key order): the first error,
    // when the load before it did not fail too.
    [[nodiscard]] std::optional<QString> announcement(const QStringList &errors);

private:
    quint64 m_generation = 0;
    int m_running = 0;
    bool m_errorShown = false;
};
