/*
 * Draws a round button showing what a press would do: pause on the loss colour while running,
 * start on the profit colour otherwise. A click does not change the state; that takes a call to
 * setRunning().
 */
#include "app/strategy/card_toggle.h"

#include "app/theme/app_theme.h"
#include "app/theme/icons.h"

#include <QPainter>

CardToggle::CardToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("toggleButton"));
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
}

// The state starts unset, so the first call sets the property and the tooltip even for false.
void CardToggle::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    setProperty("running", running);
    setToolTip(running ? QStringLiteral("暂停") : QStringLiteral("启动"));
    update();
}

void CardToggle::paintEvent(QPaintEvent *)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const QColor colour = m_running.value_or(false) ? c.loss : c.profit;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colour, isDown() ? 0.2 : 0.1));
    painter.drawEllipse(rect());
    const QPixmap icon = iconPixmap(m_running.value_or(false) ? IconGlyph::Pause : IconGlyph::Play,
                                    colour, 12, devicePixelRatioF());
    // Centres the 12-pixel icon: (32 - 12) / 2 puts it at 10, 10.
    painter.drawPixmap(QPoint((width() - 12) / 2, (height() - 12) / 2), icon);
}
