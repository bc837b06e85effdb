// The window's label. Market names, key names and server messages reach the screen through
// labels, so a label shows its text exactly as given: QLabel would guess, and render anything
// that looks like markup ("<b>", "<img>") as markup.
#pragma once

#include <QLabel>

class TextLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLabel)

public:
    explicit TextLabel(const QString &text = {}, QWidget *parent = nullptr);
};

// A tooltip text that shows `text` as typed. Tooltips guess whether a text is markup and offer
// no plain mode, so the text goes out escaped inside markup of its own.
[[nodiscard]] QString plainToolTip(const QString &text);
