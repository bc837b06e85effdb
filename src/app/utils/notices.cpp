#include "utils/notices.h"

#include "widgets/notice_area.h"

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
