// The progress spinner: a turning arc, in the accent colour unless told otherwise, animated only
// while shown.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class Spinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Spinner)

public:
    explicit Spinner(int diameter = 32, QWidget *parent = nullptr);

    [[nodiscard]] bool isSpinning() const;
    void setColour(const QColor &colour);
    [[nodiscard]] QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn;
    QColor m_colour;
    qreal m_angle = 0;
};
