// The base of in-window modal surfaces (confirmation dialogs, bottom sheets): a veil over the
// whole window that blocks the screens below, and a result the opener awaits as a coroutine.
#pragma once

#include "app/widgets/completion.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class ModalOverlay : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModalOverlay)

public:
    ~ModalOverlay() override;

    // Shows the overlay and yields its result once it closes: the value given to finish, or an
    // invalid value when it was dismissed (veil tapped, Escape, opener gone).
    [[nodiscard]] static QCoro::Task<QVariant> present(ModalOverlay *overlay);

    // Closes the overlay with a result; only the first call counts.
    void finish(const QVariant &result);
    void dismiss() { finish(QVariant()); }

protected:
    // Placed over the window that shows `opener`; closes by itself when the opener goes away.
    explicit ModalOverlay(QWidget *opener);

    // Where the content sits inside the overlay's rectangle.
    virtual void placePanel() = 0;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go round the overlay's own controls only.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *panel() const { return m_panel; }

private:
    QWidget *m_panel;
    QPointer<QWidget> m_previousFocus;
    Completion<QVariant> m_done;
};
