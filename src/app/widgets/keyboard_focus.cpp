/*
 * Watches the whole application's events through one filter and acts on those of its own window:
 * Enter clicks a button, and focus gained by Tab shows a ring. A single FocusRing is moved from
 * widget to widget as a child of the focused one, hidden on focus loss and refitted on resize.
 * Item views get Enter through a separate EnterOpens filter, which onEnter attaches to each view.
 */
#include "app/widgets/keyboard_focus.h"

#include "app/theme/app_theme.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// Dynamic properties that setRingShape writes on the target and FocusRing reads back at each
// paint.
const char *const kRingInset = "focusRingInset";
const char *const kRingRadius = "focusRingRadius";

bool isEnterKey(const QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier; Shift+Enter
    // and the like are still refused.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // A held key repeats: the press that opened a confirmation must not also answer it.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier && !event->isAutoRepeat();
}

// Widgets that show their focus themselves (text fields frame it in the accent colour, item views
// mark their current row) or that hold a whole area rather than one control (scroll areas,
// screens, dialogs).
bool showsFocusItself(const QWidget *widget)
{
    // Item views need no test of their own, as QAbstractItemView derives from QAbstractScrollArea.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractScrollArea *>(widget) ||
           qobject_cast<const Screen *>(widget) || qobject_cast<const ModalOverlay *>(widget);
}

} // namespace

// Drawn over the focused widget as a child of it, so that it moves, scrolls and hides with it.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget *target)
        : QWidget(target)
    {
        setObjectName(QStringLiteral("focusRing"));
        // The ring covers its whole target, so without this it would take the clicks meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        fit();
    }

    // Raised each time, as children added to the target later would otherwise lie over the ring.
    void fit()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const FocusRingStyle &style = AppTheme::dark().focusRing;
        const QVariant inset = parentWidget()->property(kRingInset);
        const QVariant radius = parentWidget()->property(kRingRadius);
        // A pen is centred on its path, so the box shrinks by half its width to keep the stroke
        // inside: with width 2, a 100 by 40 target gives a 98 by 38 box at (1, 1). Without
        // properties from setRingShape, the inset is zero and the radius is the theme's.
        const qreal half = style.width / 2;
        const QRectF box =
            QRectF(rect())
                .marginsRemoved(inset.isValid() ? inset.value<QMargins>().toMarginsF()
                                                : QMarginsF())
                .adjusted(half, half, -half, -half);
        QPainter painter(this);
        KeyboardFocus::paintRing(painter, box, radius.isValid() ? radius.toInt() : style.radius);
    }
};

namespace {

// Belongs to its view and goes with it. Each onEnter call adds another filter; Qt runs the newest
// first, and once it consumes Enter the older ones do not see it.
class EnterOpens final : public QObject
{
public:
    EnterOpens(QAbstractItemView *view, std::function<void(const QModelIndex &)> open)
        : QObject(view)
        , m_view(view)
        , m_open(std::move(open))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress ||
            !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        // Without a current row, as in an empty list, the key goes on to the view itself.
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return false;
        m_open(current);
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_open;
};

} // namespace

KeyboardFocus::KeyboardFocus(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("keyboardFocus"));
    // Events of other windows pass through too, so the handlers must check serves or compare with
    // the ring's target.
    qApp->installEventFilter(this);
}

KeyboardFocus::~KeyboardFocus()
{
    qApp->removeEventFilter(this);
    // The ring is a child of its target, not of this object, so it is deleted by hand. If the
    // target went first, the QPointer is already null and the delete does nothing.
    delete m_ring;
}

// Only stores the values: a ring already showing takes the new shape at its next paint.
void KeyboardFocus::setRingShape(QWidget *widget, QMargins inset, int radius)
{
    widget->setProperty(kRingInset, QVariant::fromValue(inset));
    widget->setProperty(kRingRadius, radius);
}

bool KeyboardFocus::isActivationKey(const QKeyEvent *event)
{
    return isEnterKey(event) || (event->key() == Qt::Key_Space &&
                                 event->modifiers() == Qt::NoModifier && !event->isAutoRepeat());
}

// Saves and restores the painter, so a delegate can go on with its own pen and brush. The box is
// the middle of the stroke; callers leave half the pen width around it.
void KeyboardFocus::paintRing(QPainter &painter, const QRectF &box, qreal radius)
{
    const FocusRingStyle &style = AppTheme::dark().focusRing;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.colour, style.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void KeyboardFocus::onEnter(QAbstractItemView *view, std::function<void(const QModelIndex &)> open)
{
    new EnterOpens(view, std::move(open));
}

QWidget *KeyboardFocus::ringTarget() const
{
    return m_ring && m_ring->isVisible() ? m_ring->parentWidget() : nullptr;
}

bool KeyboardFocus::serves(const QWidget *widget) const
{
    // Overlays are children of the window, so their buttons are served as well. Null, which the
    // casts give for objects that are not widgets, is refused.
    return widget && widget->window() == m_window->window();
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A button outside a dialog ignores Enter; here it presses the button as Space does.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !serves(button) || !button->isEnabled() ||
            !isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        // The click may close what holds the button, so the button is not touched afterwards.
        // Returning true keeps the key from being handled a second time.
        button->click();
        return true;
    }
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Focus from a click or from code shows no ring. ModalOverlay passes the Tab reasons when
        // it moves focus itself, so the ring works inside dialogs too.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (serves(widget) && !widget->isWindow() && !showsFocusItself(widget) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            showRing(widget);
        break;
    }
    case QEvent::FocusOut:
        if (m_ring && watched == m_ring->parentWidget())
            hideRing();
        break;
    case QEvent::Resize:
        if (m_ring && watched == m_ring->parentWidget())
            m_ring->fit();
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocus::showRing(QWidget *target)
{
    if (!m_ring)
        m_ring = new FocusRing(target);
    else if (m_ring->parentWidget() != target)
        m_ring->setParent(target);
    // setParent hides a widget, so a moved ring needs both the new geometry and show. If an
    // earlier target was destroyed with the ring, the null QPointer led to a new one above.
    m_ring->fit();
    m_ring->show();
}

// Needs an existing ring, which the FocusOut branch has checked. It stays a child of the old
// target until showRing moves it.
void KeyboardFocus::hideRing()
{
    m_ring->hide();
}
