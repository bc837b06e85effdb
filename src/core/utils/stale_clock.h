// How old the figures of a screen that reloads by itself are. The screen reports each load that
// it shows the outcome of; once its reloads have failed for longer than two of its periods since
// the last good load, the figures on screen count as stale until a load succeeds again.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

class StaleClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaleClock)

public:
    explicit StaleClock(QObject *parent = nullptr);

    // A load succeeded: its figures are the ones shown now.
    void succeeded();
    // A load failed and the figures of the last good one stay on screen; the screen reloads
    // every `period`. Before any good load nothing is shown that could be stale.
    void failed(std::chrono::milliseconds period);
    // The figures shown are gone (another key, no key): nothing is stale until the next good load.
    void reset();

    [[nodiscard]] bool isStale() const { return m_stale; }
    // The wall-clock time of the last good load, if there was one since the last reset.
    [[nodiscard]] std::optional<QDateTime> lastGood() const { return m_lastGood; }
    // "数据已过期，最后更新 HH:mm:ss" while stale, else empty.
    [[nodiscard]] QString notice() const;

Q_SIGNALS:
    void staleChanged(bool stale);

private:
    void setStale(bool stale);

    std::optional<QDateTime> m_lastGood;
    QElapsedTimer m_sinceGood; // monotonic: a change of the system clock moves nothing
    QTimer *m_deadline;
    bool m_stale = false;
};
