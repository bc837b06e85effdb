/*
 * Finds the notice area for the given widget and shows the message there; without an area the
 * message is dropped.
 */
#include "app/utils/notices.h"

#include "app/widgets/notice_area.h"

void showSuccessNotice(const QWidget *from, const QString &message)
{
    if (NoticeArea *area = NoticeArea::of(from))
        area->showNotice(NoticeKind::Success, message);
}

void showErrorNotice(const QWidget *from, const QString &message)
{
    if (NoticeArea *area = NoticeArea::of(from))
        area->showNotice(NoticeKind::Error, message);
}
