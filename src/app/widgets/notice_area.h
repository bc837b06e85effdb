// The place above the bottom edge of the window where transient notices appear: one at a time,
// each going away by itself after a few seconds.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QTimer;

enum class NoticeKind { Success, Error };

class NoticeArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeArea)

public:
    // Covers the bottom of `window` and follows its size.
    explicit NoticeArea(QWidget *window);

    // Removes the notice shown now, if any, and shows this one.
    void showNotice(NoticeKind kind, const QString &message);
    // The notice shown now, or null.
    [[nodiscard]] QLabel *currentNotice() const { return m_notice; }

    // The notice area of the window that shows `from`, or null.
    [[nodiscard]] static NoticeArea *of(const QWidget *from);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void dismiss();

    QPointer<QLabel> m_notice;
    QTimer *m_timer;
};
