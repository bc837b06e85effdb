/*
 * Shows one message at a time over the bottom of a window. showNotice replaces the label, sizes
 * the area through place and starts a single-shot timer, whose timeout deletes the label and hides
 * the area. An event filter on the window repeats the placement on resize and raises a visible
 * area above newly added children.
 */
#include "app/widgets/notice_area.h"

#include "app/theme/style_sheets.h"
#include "app/widgets/text_label.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kBottomGap = 72; // clear of the bottom tab bar
} // namespace

NoticeArea::NoticeArea(QWidget *window)
    : QWidget(window)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("noticeArea"));
    // Clicks go through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setObjectName(QStringLiteral("noticeTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(AppTheme::dark().notice.durationMs);
    connect(m_timer, &QTimer::timeout, this, &NoticeArea::dismiss);
    window->installEventFilter(this);
    hide();
}

NoticeArea *NoticeArea::of(const QWidget *from)
{
    // A dialog or sheet may sit in its own window; its owner's window holds the area.
    for (const QWidget *w = from ? from->window() : nullptr; w;) {
        if (auto *area = w->findChild<NoticeArea *>(QString(), Qt::FindDirectChildrenOnly))
            return area;
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    }
    return nullptr;
}

void NoticeArea::showNotice(NoticeKind kind, const QString &message)
{
    // The QPointer is null when no notice is shown, and deleting null does nothing.
    delete m_notice; // notices do not queue
    const AppTheme &theme = AppTheme::dark();
    const NoticeStyle &style = theme.notice;
    auto *notice = new TextLabel(message, this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setProperty("kind", kind == NoticeKind::Success ? QStringLiteral("success")
                                                            : QStringLiteral("error"));
    notice->setWordWrap(true);
    notice->setFont(theme.font(style.textRole, QFont::Medium));
    notice->setStyleSheet(noticeSheet(style, kind == NoticeKind::Success));
    m_notice = notice;
    place();
    show();
    raise();
    notice->show();
    // Starting a running timer begins its interval again, so a replacing notice gets its full
    // time.
    m_timer->start();
}

void NoticeArea::dismiss()
{
    delete m_notice;
    hide();
}

void NoticeArea::place()
{
    QWidget *window = parentWidget();
    if (!window || !m_notice)
        return;
    // A window 400 wide gives 368 at x 16; one 1000 wide gives the cap of 560 at x 220.
    const int width = qMin(window->width() - 2 * kMargin, kMaxWidth);
    // The wrapped height depends on the width, so the width is settled first. A notice 50 high in
    // a window 700 high lands at y 578.
    const int height = m_notice->heightForWidth(width);
    const int x = (window->width() - width) / 2;
    const int y = window->height() - kBottomGap - height;
    setGeometry(x, y, width, height);
    m_notice->setGeometry(0, 0, width, height);
}

bool NoticeArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        raise(); // stay above overlays opened after the notice
    return QWidget::eventFilter(watched, event);
}
