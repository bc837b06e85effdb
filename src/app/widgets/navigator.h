// Opens screens over the current one and hands their result back when they close. Going back
// (the back arrow, Escape, the mouse's back button) runs the back action of the top screen; with
// no screen open it is announced as rootBackRequested for the main screen to handle. The screens
// fill its width up to the theme's widest column, centred in a wider window.
#pragma once

#include "app/widgets/screen.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QStackedLayout;

class Navigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    Navigator(QWidget *root, QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that shows `from`, or null.
    [[nodiscard]] static Navigator *of(const QWidget *from);
    // Opens `screen` over the screen showing `from` and yields what it hands back. Without a
    // navigator the screen is discarded and nothing comes back.
    static QCoro::Task<Screen::Result> open(const QWidget *from, Screen *screen);

    QCoro::Task<Screen::Result> push(Screen *screen);
    void back();

    [[nodiscard]] int depth() const { return static_cast<int>(m_screens.size()); }
    [[nodiscard]] Screen *top() const { return m_screens.isEmpty() ? nullptr : m_screens.last(); }
    [[nodiscard]] QWidget *root() const { return m_root; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void rootBackRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remove(Screen *screen);

    QWidget *m_column; // the screens' column: the whole width, up to the theme's widest, centred
    QStackedLayout *m_layout;
    QWidget *m_root;
    QList<Screen *> m_screens;
};
