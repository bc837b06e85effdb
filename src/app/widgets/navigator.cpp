/*
 * Keeps a stack of screens in a centred column over a root widget and turns each push into a
 * coroutine that ends with its screen. A screen's finished signal leads to remove, which takes it
 * off the list and brings back what lies below. Escape, the mouse's back button and direct calls
 * all meet in back. The list holds the open screens in order, without the root.
 */
#include "app/widgets/navigator.h"

#include "app/theme/app_theme.h"
#include "app/widgets/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedLayout>

#include <utility>

Navigator::Navigator(QWidget *root, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
    , m_layout(new QStackedLayout(m_column))
    , m_root(root)
{
    setObjectName(QStringLiteral("navigator"));
    m_column->setObjectName(QStringLiteral("screenColumn"));
    m_layout->addWidget(root);
    qApp->installEventFilter(this);
}

Navigator::~Navigator()
{
    qApp->removeEventFilter(this);
    // Open screens go first: their destruction reports to this navigator, whose list of screens
    // would already be gone if QWidget's destructor deleted them.
    for (Screen *screen : std::exchange(m_screens, {})) {
        // Otherwise the deletion would call back into the handlers connected in push.
        disconnect(screen, nullptr, this, nullptr);
        delete screen;
    }
    // Screens already closed wait for their deferred deletion as children: QWidget's destructor
    // deletes them, and their signals must not reach this half-destroyed navigator.
    for (QObject *child : m_column->children())
        disconnect(child, nullptr, this, nullptr);
}

// Climbs the parents of `from`; at a window it also searches that window's descendants, then goes
// on to the window's owner.
Navigator *Navigator::of(const QWidget *from)
{
    for (const QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
        // Overlays sit beside the navigator in the window.
        if (w->isWindow()) {
            if (auto *navigator = w->findChild<Navigator *>())
                return navigator;
        }
    }
    return nullptr;
}

QCoro::Task<Screen::Result> Navigator::open(const QWidget *from, Screen *screen)
{
    Navigator *navigator = of(from);
    if (!navigator) {
        delete screen;
        co_return std::nullopt;
    }
    co_return co_await navigator->push(screen);
}

QCoro::Task<Screen::Result> Navigator::push(Screen *screen)
{
    // Copied up front and awaited from this frame, so the wait does not read a screen that is
    // already deleted.
    const Completion<Screen::Result> done = screen->completion();
    screen->setParent(m_column);
    m_screens.append(screen);
    m_layout->addWidget(screen);
    m_layout->setCurrentWidget(screen);
    screen->setFocus(Qt::OtherFocusReason);
    connect(screen, &Screen::finished, this, [this, screen]() { remove(screen); });
    // For a screen deleted without finishing. The pointer is only compared, as the object is
    // nearly gone; after a normal close it is no longer listed.
    connect(screen, &QObject::destroyed, this, [this, screen]() { m_screens.removeOne(screen); });
    co_return co_await done.wait();
}

// Runs inside the screen's own finished signal, hence the deferred deletion. If a screen below the
// top closes, the last one listed stays current.
void Navigator::remove(Screen *screen)
{
    if (!m_screens.removeOne(screen))
        return;
    m_layout->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    QWidget *current = m_screens.isEmpty() ? m_root : m_screens.last();
    m_layout->setCurrentWidget(current);
    current->setFocus(Qt::OtherFocusReason);
}

QSize Navigator::sizeHint() const
{
    return m_column->sizeHint();
}

QSize Navigator::minimumSizeHint() const
{
    return m_column->minimumSizeHint();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With a widest column of 600, a window of 1000 puts it at x 200, while one of 500 is filled
    // from 0.
    const int width = qMin(event->size().width(), AppTheme::dark().contentMaxWidth);
    m_column->setGeometry((event->size().width() - width) / 2, 0, width, event->size().height());
}

void Navigator::back()
{
    if (Screen *screen = top())
        screen->back();
    else
        Q_EMIT rootBackRequested();
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of every object in the application, so the type is checked before
    // the cast and presses in other windows pass through.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (mouse->button() != Qt::BackButton || !widget || widget->window() != window())
        return false;
    // An open dialog or sheet answers first; it closes on any press outside its panel.
    for (auto *overlay : window()->findChildren<ModalOverlay *>(Qt::FindDirectChildrenOnly)) {
        if (overlay->isVisible())
            return false;
    }
    back();
    return true;
}
