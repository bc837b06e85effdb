/*
 * Takes the pictures and counts what goes wrong. Each save method lets the window settle, which
 * keeps the event loop running, then grabs it and hands the picture to `write`, which names the
 * file by set and number. A failure is printed and counted but does not stop the run; main turns
 * the count into the exit status.
 */
#include "screenshots/shots.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

void Shots::settle(QWidget &window, int settleMs, bool wholeHeight)
{
    if (m_windowSize.isValid()) {
        window.resize(m_windowSize.width(),
                      wholeHeight ? window.sizeHint().height() : m_windowSize.height());
    }
    // Fixed: each picture is taken this long after its scene is set, so the moving parts (the
    // refresh bars' countdowns, fades) are caught at the same point in every run.
    QTest::qWait(settleMs);
}

bool Shots::waitForRoot(const Navigator &navigator)
{
    return waitUntil([&navigator]() {
        return navigator.depth() == 0 && navigator.findChildren<Screen *>().isEmpty();
    });
}

void Shots::save(QWidget &window, const QString &name, int settleMs)
{
    settle(window, settleMs);
    write(window.grab(), name);
}

void Shots::saveWholeHeight(QWidget &window, const QString &name, int settleMs)
{
    settle(window, settleMs, true);
    write(window.grab(), name);
}

void Shots::saveWithPopups(QWidget &window, const QString &name, int settleMs)
{
    settle(window, settleMs);
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QWidget *popup : QApplication::topLevelWidgets()) {
        if (popup == &window || !popup->isVisible() || !(popup->windowFlags() & Qt::Popup))
            continue;
        // Global coordinates link the two windows; whatever part of a pop-up lies outside the
        // window is cut off.
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    painter.end();
    write(picture, name);
}

void Shots::write(const QPixmap &picture, const QString &name)
{
    // Counted before saving, so a picture that cannot be written still uses up its number and the
    // later names stay the same.
    ++m_number;
    const QString path = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(m_outDir, m_set)
                             .arg(m_number, 2, 10, QLatin1Char('0'))
                             .arg(name);
    if (!picture.save(path)) {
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
