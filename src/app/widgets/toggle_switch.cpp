/*
 * Paints a checkable button as a track with a knob; QAbstractButton holds the checked state and
 * flips it on a click, so painting only reads it.
 */
#include "app/widgets/toggle_switch.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const ToggleSwitchStyle &style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return {44, 26};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // At the hinted 44 by 26 the track is 42 by 20 and the knob 16 across, its left edge at 3 when
    // off and 25 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    painter.setBrush(isChecked() ? m_style.on : m_style.off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - diameter : track.left() + 2;
    painter.setBrush(m_style.knob);
    painter.drawEllipse(QRectF(x, track.top() + 2, diameter, diameter));
}
