/*
 * Draws a rounded card and turns a left click or an activation key into a call of the tap handler.
 * The press stores its position, moves can mark it as a drag, and the release decides between the
 * two. Presses, moves and rejected releases are ignored so that they also reach the parent, which
 * can scroll or refresh with them.
 */
#include "app/strategy/tap_card.h"

#include "app/theme/app_theme.h"
#include "app/widgets/keyboard_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

// Adds the horizontal and vertical distance: with a start distance of 10, a move of 6 across and 5
// down gives 11 and counts as a drag.
bool isDrag(const QPointF &from, const QPointF &to)
{
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

} // namespace

TapCard::TapCard(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    KeyboardFocus::setRingShape(this, QMargins(kMarginX, kMarginY, kMarginX, kMarginY),
                                AppTheme::dark().card.radius);
}

void TapCard::paintEvent(QPaintEvent *)
{
    const CardStyle &style = AppTheme::dark().card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The extra half pixel centres the one-pixel border on whole pixels, so antialiasing does not
    // smear it over two.
    const QRectF box =
        QRectF(rect()).adjusted(kMarginX + 0.5, kMarginY + 0.5, -kMarginX - 0.5, -kMarginY - 0.5);
    QPainterPath path;
    path.addRoundedRect(box, style.radius, style.radius);
    painter.fillPath(path, style.fill);
    painter.setPen(QPen(style.border, 1));
    painter.drawPath(path);
}

void TapCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->globalPosition();
        m_dragged = false;
    }
    event->ignore();
}

void TapCard::mouseMoveEvent(QMouseEvent *event)
{
    // Stays set until the next left press, so moving away and back to the starting point is still
    // no tap.
    if (m_pressAt && isDrag(*m_pressAt, event->globalPosition()))
        m_dragged = true;
    event->ignore();
}

void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Takes the press and clears it in one step, so a release without a press of its own cannot
    // count as a tap.
    const std::optional<QPointF> pressAt = std::exchange(m_pressAt, std::nullopt);
    const bool tap = pressAt && !m_dragged && !isDrag(*pressAt, event->globalPosition()) &&
                     rect().contains(event->position().toPoint());
    if (!tap) {
        // A drag, not a tap: the list behind takes the release (and may refresh).
        event->ignore();
        return;
    }
    // An accepted tap is not ignored, so the parent does not see this release. The handler runs
    // last, with no member used after it.
    if (m_onTap)
        m_onTap();
}

void TapCard::keyPressEvent(QKeyEvent *event)
{
    // Without a handler the key goes on to the base class instead of being swallowed.
    if (KeyboardFocus::isActivationKey(event) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}
