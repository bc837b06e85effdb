// An on/off switch: a rounded track with a round knob, the track in its "on" colour when checked.
#pragma once

#include <QAbstractButton>
#include <QColor>

struct ToggleSwitchStyle
{
    QColor on;  // the track when checked
    QColor off; // the track when not
    QColor knob;
};

class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(const ToggleSwitchStyle &style, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToggleSwitchStyle m_style;
};
