// A drop-down: the icon set's down arrow at its right, and a list in the theme when it opens.
// Its box takes the look of the screen's style sheet (the text-field style in forms, bare in
// headers); that sheet leaves room for the arrow and hides the style's own.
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
