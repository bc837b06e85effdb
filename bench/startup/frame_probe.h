// What the start-up probes share: the time since the program was launched, the first painted
// frame of a chosen widget, and the one line of figures a probe prints when it ends the program.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Microseconds from the launch stamp in TORVANE_PROBE_T0 (seconds since the epoch with a
// fractional part, as bash's $EPOCHREALTIME gives it) to now; -1 without a stamp.
[[nodiscard]] qint64 microsSinceLaunch();

// Processor time (user and system) the process has used so far, in milliseconds: unlike the
// time since launch, it hardly changes with the load of the machine.
[[nodiscard]] double cpuMs();

// Prints "probe <scene> ms=<time since launch> cpu_ms=<processor time used> hwm_kb=<peak
// resident> rss_kb=<resident>" and
// any `extra` fields, then leaves the event loop with `exitCode`. With TORVANE_PROBE_SMAPS set,
// /proc/self/smaps is copied to that file first.
void finishProbe(const QString &scene, const QString &extra = QString(), int exitCode = 0);

// Calls `onFrame` once, after the first paint event of a widget named `target`, or of a widget
// inside it, has been handled: from a zero timer, so the frame that paint belongs to has been
// flushed to the window system by then. Watches every widget of the application.
class FirstFrameWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstFrameWatch)

public:
    FirstFrameWatch(QString target, std::function<void()> onFrame, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_target;
    std::function<void()> m_onFrame;
    bool m_seen = false;
};
