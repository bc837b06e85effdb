// The thin countdown bar under the headers of the list screens: it empties over its interval,
// runs the screen's reload when it is empty, and starts again. The owner restarts it through a
// RefreshBarController at the end of each load.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QTimer;
class RefreshBar;

// The time line of a refresh bar's round. Its time is read from a monotonic clock whenever it is
// asked for; it wakes only when a length drained over the round, rounded, shrinks by one (the
// bar's end moving by a device pixel) and at the round's end, where an animation would step at
// every frame of the display. Object name "refreshCountdown".
class RefreshCountdown final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshCountdown)

public:
    explicit RefreshCountdown(QObject *parent = nullptr);

    // Starts a round of `duration` from its beginning.
    void start(std::chrono::milliseconds duration);
    void stop();
    // Holds the round where it is, with no more wakes, until the next start.
    void pause();
    // Moves the round to `msecs` in; reaching the end finishes a round that runs or is held.
    void setCurrentTime(int msecs);
    // The length the round drains, in the units whose rounded count it wakes for (device
    // pixels, not necessarily whole); 0 when nothing is shown, and the round then wakes only at
    // its end.
    void setLength(qreal length);

    [[nodiscard]] int duration() const { return m_duration; }
    [[nodiscard]] int currentTime() const;
    // The part of the round that has passed, from 0 to 1.
    [[nodiscard]] qreal progress() const;

Q_SIGNALS:
    // At the start, at each wake and at each move of the time: the round's progress then.
    void progressed(qreal progress);
    // The round has reached its end.
    void finished();

private:
    enum class State { stopped, running, paused };

    void wake();
    void scheduleWake();
    void finish();

    QTimer *m_wake;
    QElapsedTimer m_clock; // since the round started or its time was last moved
    int m_duration = 1;
    int m_base = 0; // the round's time when m_clock started, or where it is held
    qreal m_length = 0;
    State m_state = State::stopped;
};

class RefreshBarController final
{
public:
    RefreshBarController() = default;
    ~RefreshBarController();
    RefreshBarController(const RefreshBarController &) = delete;
    RefreshBarController &operator=(const RefreshBarController &) = delete;

    // Restarts the attached bar's countdown from the beginning; nothing when none is attached.
    void reset();
    [[nodiscard]] bool isAttached() const { return m_bar != nullptr; }

private:
    friend class RefreshBar;
    void detach() { m_bar = nullptr; }

    QPointer<RefreshBar> m_bar;
};

class RefreshBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshBar)

public:
    using Refresh = std::function<void()>;

    // The countdown starts at once and the controller is attached to this bar.
    RefreshBar(std::chrono::milliseconds interval, Refresh onRefresh,
               RefreshBarController *controller, QWidget *parent = nullptr);
    ~RefreshBar() override;

    // The new interval applies from the next restart.
    void setInterval(std::chrono::milliseconds interval);
    // Detaches the old controller and attaches the new one.
    void setController(RefreshBarController *controller);
    void restart();

    [[nodiscard]] std::chrono::milliseconds interval() const { return m_interval; }
    // The part of the bar still filled: 1 right after a restart, 0 when the interval has passed.
    [[nodiscard]] qreal remainingFraction() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class RefreshBarController;

    // Moves the countdown to `progress` and repaints the strip its end moved over, when it
    // moved by a device pixel at least.
    void setProgress(qreal progress);
    [[nodiscard]] int filledDevicePixels() const;
    // Gives the countdown the bar's length in device pixels while it is shown, else 0: what its
    // wakes follow.
    void updateCountdownLength();

    std::chrono::milliseconds m_interval;
    Refresh m_onRefresh;
    RefreshBarController *m_controller = nullptr;
    RefreshCountdown *m_countdown;
    qreal m_progress = 0;
    // The filled length the bar was last asked to show, in device pixels of the ratio then.
    int m_shownFill = 0;
    qreal m_shownRatio = 0;
};
