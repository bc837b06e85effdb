/*
 * Covers the opener's window with a scrim and a panel, keeps keys and clicks to itself, and lets a
 * coroutine await the answer. present shows the overlay and waits; finish records the first
 * result, gives focus back and schedules deletion. The destructor completes the wait with an empty
 * value, so a caller is not left suspended when the overlay goes unanswered.
 */
#include "app/widgets/modal_overlay.h"

#include "app/theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

ModalOverlay::ModalOverlay(QWidget *opener)
    : QWidget(opener->window())
    , m_panel(new QWidget(this))
    , m_previousFocus(QApplication::focusWidget())
{
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    parentWidget()->installEventFilter(this);
    // A dialog asked for by a screen that has closed has no one left to answer.
    connect(opener, &QObject::destroyed, this, &ModalOverlay::dismiss);
}

ModalOverlay::~ModalOverlay()
{
    m_done.finish(QVariant());
}

QCoro::Task<QVariant> ModalOverlay::present(ModalOverlay *overlay)
{
    // Copied before the wait, because the overlay may be deleted by the time the coroutine
    // resumes; only the copy is used from then on.
    const Completion<QVariant> done = overlay->m_done;
    // The geometry comes first, since placePanel implementations measure the overlay.
    overlay->setGeometry(overlay->parentWidget()->rect());
    overlay->placePanel();
    overlay->show();
    overlay->raise();
    overlay->setFocus(Qt::PopupFocusReason);
    co_return co_await done.wait();
}

void ModalOverlay::finish(const QVariant &result)
{
    if (m_done.isDone())
        return;
    m_done.finish(result);
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    // Deferred because finish often runs inside a click signal from one of the overlay's own
    // buttons, which must outlive that signal.
    deleteLater();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::dark().colors.scrim);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    // Keys stay inside the overlay: the screens below must not react while it is open.
    event->accept();
}

// Keeps Tab inside the overlay by cycling through its own stops and returning true even when there
// are none.
bool ModalOverlay::focusNextPrevChild(bool next)
{
    QList<QWidget *> stops;
    // The focus chain runs in a circle through the whole window, so widgets outside the overlay
    // are skipped and the walk ends on coming back to it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    }
    if (stops.isEmpty())
        return true;
    // Going back adds size - 1 instead of subtracting 1, which avoids a negative index: with 3
    // stops, from 0 it gives (0 + 2) % 3 = 2. If no stop has focus, Tab starts at the first and
    // Shift+Tab at the last.
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Resized before placePanel, which would otherwise use the old size.
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}
