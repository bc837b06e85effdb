// The surface of a strategy card on a list: the rounded card drawn inside the list's margins, and
// a tap (press and release without a drag) that runs the card's action. Press, move and drag are
// left to the list behind as well, which pulls to refresh from them. Enter or Space on the focused
// card runs the action too.
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class TapCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapCard)

public:
    using Action = std::function<void()>;

    // Space between the card and the row it sits in.
    static constexpr int kMarginX = 12;
    static constexpr int kMarginY = 5;

    explicit TapCard(QWidget *parent = nullptr);

    // What a tap on the card does from now on.
    void setTapAction(Action onTap) { m_onTap = std::move(onTap); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Action m_onTap;
    std::optional<QPointF> m_pressAt; // where the left button went down, in global coordinates
    bool m_dragged = false;           // the pointer has moved too far since for a tap
};
