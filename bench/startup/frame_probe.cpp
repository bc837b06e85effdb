/*
 * Takes figures from the running process itself and ends the program with them on one line. A
 * FirstFrameWatch filters the events of the whole application until a paint reaches its target,
 * then drops the filter and runs its callback from a zero timer. That callback may call
 * finishProbe(), which gathers the launch stamp, the processor time and two fields of
 * /proc/self/status. The application object must exist before a watch is made or finishProbe() is
 * called.
 */
#include "frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

// One field of /proc/self/status in kB, or -1.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon makes the name match whole. From "VmHWM:   51234 kB", the part after it trims
        // to "51234 kB" and its first word gives 51234.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// True for a widget named `target` and for any widget inside it: a screen covered by opaque
// children may get no paint event of its own.
bool paintsInto(QObject *watched, const QString &target)
{
    // The filter sees objects of every kind, so this test must come before the static_cast below.
    if (!watched->isWidgetType())
        return false;
    for (QWidget *w = static_cast<QWidget *>(watched); w; w = w->parentWidget()) {
        if (w->objectName() == target)
            return true;
    }
    return false;
}

} // namespace

double cpuMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

qint64 microsSinceLaunch()
{
    const QByteArray stamp = qgetenv("TORVANE_PROBE_T0");
    if (stamp.isEmpty())
        return -1;
    const QList<QByteArray> parts = stamp.split('.');
    bool ok = false;
    const qint64 seconds = parts.value(0).toLongLong(&ok);
    if (!ok)
        return -1;
    // The fraction is padded on the right to microseconds: "25" becomes "250000", a quarter of a
    // second, and a stamp without a fraction counts as 0.
    const QByteArray fraction = parts.value(1).left(6).leftJustified(6, '0');
    const qint64 launched = seconds * 1'000'000 + fraction.toLongLong();
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return now - launched;
}

void finishProbe(const QString &scene, const QString &extra, int exitCode)
{
    // Read before anything else, so the /proc reads and the printing add nothing to the launch
    // time. Without a stamp the -1 prints as ms=-0.0.
    const qint64 micros = microsSinceLaunch();
    std::printf("probe %s ms=%.1f cpu_ms=%.1f hwm_kb=%lld rss_kb=%lld%s%s\n", qPrintable(scene),
                static_cast<double>(micros) / 1000.0, cpuMs(), statusKb("VmHWM"), statusKb("VmRSS"),
                extra.isEmpty() ? "" : " ", qPrintable(extra));
    std::fflush(stdout);
    // Where the resident memory lies, mapping by mapping, for a closer look.
    if (const QString copy = qEnvironmentVariable("TORVANE_PROBE_SMAPS"); !copy.isEmpty()) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QFile out(copy);
        if (smaps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(smaps.readAll());
    }
    QCoreApplication::exit(exitCode);
}

FirstFrameWatch::FirstFrameWatch(QString target, std::function<void()> onFrame, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_onFrame(std::move(onFrame))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && paintsInto(watched, m_target)) {
        m_seen = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // With the watch as the timer's context, a watch destroyed before the timer fires never
        // calls back.
        QTimer::singleShot(0, this, [this]() { m_onFrame(); });
    }
    return QObject::eventFilter(watched, event);
}
