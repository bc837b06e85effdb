// The thin countdown bar under the headers of the list screens: it empties over its interval,
// runs the screen's reload when it is empty, and starts again. The owner restarts it through a
// RefreshBarController at the end of each load.
#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;
class RefreshBar;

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
    [[nodiscard]] qreal remainingFraction() const { return 1.0 - m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class RefreshBarController;

    // Moves the countdown to `progress` and repaints the strip its end moved over, when it
    // moved by a device pixel at least.
    void setProgress(qreal progress);
    [[nodiscard]] int filledDevicePixels() const;

    std::chrono::milliseconds m_interval;
    Refresh m_onRefresh;
    RefreshBarController *m_controller = nullptr;
    QVariantAnimation *m_countdown;
    qreal m_progress = 0;
    // The filled length the bar was last asked to show, in device pixels of the ratio then.
    int m_shownFill = 0;
    qreal m_shownRatio = 0;
};
