// The window's keyboard habits that no single widget keeps by itself: Enter presses the focused
// button as Space does, and the widget that Tab or Shift+Tab reached wears a ring in the accent
// colour, so that a keyboard user sees where the next key goes.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
class QPainter;
class QRectF;
class QWidget;
class FocusRing;

class KeyboardFocus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardFocus)

public:
    // Serves the widgets of `window`, which owns it.
    explicit KeyboardFocus(QWidget *window);
    ~KeyboardFocus() override;

    // The ring of `widget` drawn `inset` inside its edges with corners of `radius`, for widgets
    // that paint a smaller shape than their rectangle (a card inside its row's margins).
    static void setRingShape(QWidget *widget, QMargins inset, int radius);
    // Enter, Return or Space without a modifier: the keys that run a focused card or row.
    [[nodiscard]] static bool isActivationKey(const QKeyEvent *event);
    // The ring drawn into `box` of a painted row (a delegate's row that is current in a focused
    // view).
    static void paintRing(QPainter &painter, const QRectF &box, qreal radius);
    // Runs `open` on the current row of `view` when Enter is pressed in it: the keyboard's way to
    // the row a tap opens. The view's own activation is left alone, as a double click sends it.
    static void onEnter(QAbstractItemView *view, std::function<void(const QModelIndex &)> open);

    // The widget the ring is shown round, or null.
    [[nodiscard]] QWidget *ringTarget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool serves(const QWidget *widget) const;
    void showRing(QWidget *target);
    void hideRing();

    QWidget *m_window;
    QPointer<FocusRing> m_ring;
};
