// A text field that starts at a given width and grows to show its whole text: a figure that
// scrolls inside a narrow field shows its end only, and "00000000.0" reads as another number
// than 100000000.0.
#pragma once

#include <QLineEdit>

class FittingLineEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittingLineEdit)

public:
    FittingLineEdit(const QString &text, int startWidth, QWidget *parent = nullptr);

    // As wide as the whole text needs, never narrower than the starting width.
    [[nodiscard]] QSize sizeHint() const override;
    // The starting width: a row too narrow for a long typed text narrows the field back to it,
    // where the text scrolls, rather than pushing the row out of its screen.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The width that shows the text, the cursor after it, and the style's border and padding.
    [[nodiscard]] int widthForText() const;

    const int m_startWidth;
};
