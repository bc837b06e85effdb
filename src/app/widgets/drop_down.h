// A drop-down box in the text-field style with the icon set's down arrow at its right.
#pragma once

#include <QComboBox>

class DropDown final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDown)

public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
