#include "app/widgets/fitting_line_edit.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// QLineEdit keeps this many pixels free on either side of its text, inside the style's contents.
constexpr int kLineEditMargin = 2;
// Any width well above a field's border and padding: only the difference to the contents counts.
constexpr int kProbeWidth = 1000;

} // namespace

FittingLineEdit::FittingLineEdit(const QString &text, int startWidth, QWidget *parent)
    : QLineEdit(text, parent)
    , m_startWidth(startWidth)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // A text set by the program (a loaded value) or typed changes the width the field asks for.
    connect(this, &QLineEdit::textChanged, this, [this]() { updateGeometry(); });
}

int FittingLineEdit::widthForText() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, kProbeWidth, height());
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    const int chrome =
        kProbeWidth - contents.width() + margins.left() + margins.right() + 2 * kLineEditMargin;
    const QString shown = displayText().isEmpty() ? placeholderText() : displayText();
    constexpr int kCursorWidth = 1;
    return fontMetrics().horizontalAdvance(shown) + kCursorWidth + chrome;
}

QSize FittingLineEdit::sizeHint() const
{
    return {std::max(m_startWidth, widthForText()), QLineEdit::sizeHint().height()};
}

QSize FittingLineEdit::minimumSizeHint() const
{
    return {m_startWidth, QLineEdit::minimumSizeHint().height()};
}

void FittingLineEdit::changeEvent(QEvent *event)
{
    // A style sheet's padding and font reach the field when it is polished, after it was built.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QLineEdit::changeEvent(event);
}
