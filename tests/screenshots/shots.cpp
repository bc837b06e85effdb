#include "screenshots/shots.h"

#include <cstdio>

void Shots::save(QWidget &window, const QString &name, int settleMs)
{
    QTest::qWait(settleMs);
    ++m_number;
    const QString path = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(m_outDir, m_set)
                             .arg(m_number, 2, 10, QLatin1Char('0'))
                             .arg(name);
    if (!window.grab().save(path)) {
        fail(QStringLiteral("could not write %1").arg(path));
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

void Shots::fail(const QString &what)
{
    ++m_failures;
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_set), qPrintable(what));
}
