// Pull-to-refresh for a scrolling list: dragging or wheeling past the top of the list, or F5,
// runs the screen's reload while an indicator turns at the top. One reload runs at a time.
#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractScrollArea;
class Spinner;

class PullToRefresh final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullToRefresh)

public:
    using Reload = std::function<QCoro::Task<>()>;

    PullToRefresh(QAbstractScrollArea *area, Reload reload);

    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }
    // Runs the reload as a pull would (nothing when one is running).
    void trigger();

Q_SIGNALS:
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool atTop() const;
    QCoro::Task<> run();
    void placeIndicator();

    QAbstractScrollArea *m_area;
    Reload m_reload;
    QWidget *m_viewport;
    Spinner *m_indicator;
    bool m_refreshing = false;
    int m_wheelPull = 0;
    bool m_dragging = false;
    qreal m_dragStartY = 0;
};
