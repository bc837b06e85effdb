// Checks that a window shows what it holds whole at its present size: texts (of labels and of
// text fields) fit or are cut on purpose (ElidedLabel, the cards' two-line titles), buttons stay
// inside the window, layouts get the room they need, scrolling columns never grow wider than their
// window, and open dialogs and sheets lie inside it.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace layout_checks {

// How a widget is named in a finding: its object name, or its class and its parent's name.
inline QString nameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const QWidget *parent = widget->parentWidget();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" in ") +
           (parent ? parent->objectName() : QString());
}

// Whether `widget` lies inside a scrolling area's viewport, which may move it out of sight.
inline bool insideScrollArea(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
            area && area->viewport() == w)
            return true;
    }
    return false;
}

// The part of `widget` that its ancestors leave visible, in window coordinates. With `scrolling`,
// a scrolling area and what holds it clip only across: the user scrolls to what lies above or
// below.
inline QRect visiblePart(const QWidget *widget, const QWidget *window, bool scrolling)
{
    QRect part(widget->mapTo(window, QPoint(0, 0)), widget->size());
    bool across = false;
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        across = across || (scrolling && area && area->viewport() == w);
        if (across) {
            box.setTop(part.top());
            box.setBottom(part.bottom());
        }
        part &= box;
        if (w == window)
            break;
    }
    return part;
}

inline void checkLabel(const QLabel *label, QStringList &out)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + 1)
            out << QStringLiteral("%1: wrapped text needs %2 px of height, has %3 (\"%4\")")
                       .arg(nameOf(label))
                       .arg(needed)
                       .arg(label->height())
                       .arg(label->text());
        return;
    }
    const QFontMetrics metrics(label->font());
    for (const QString &line : label->text().split(QLatin1Char('\n'))) {
        const int needed = metrics.horizontalAdvance(line);
        if (needed > room.width() + 1)
            out << QStringLiteral("%1: text needs %2 px, has %3 (\"%4\")")
                       .arg(nameOf(label))
                       .arg(needed)
                       .arg(room.width())
                       .arg(line);
    }
}

// The width a text field gives its text: the contents its style leaves inside border and
// padding, less its text margins and the two pixels QLineEdit keeps on either side.
inline int lineEditTextRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kLineEditMargin = 2; // QLineEdit's own, on each side
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditMargin;
}

// A text field shows its whole text, first character included, only when the text and the
// cursor fit its room; a longer text scrolls, and a figure scrolled to its end reads as another
// ("00000000.0" for 100000000.0).
inline void checkLineEdit(const QLineEdit *edit, QStringList &out)
{
    const QString shown = edit->displayText();
    if (shown.isEmpty())
        return;
    const int needed = QFontMetrics(edit->font()).horizontalAdvance(shown) + 1;
    const int room = lineEditTextRoom(edit);
    if (needed > room)
        out << QStringLiteral("%1: text needs %2 px, has %3 (\"%4\")")
                   .arg(nameOf(edit))
                   .arg(needed)
                   .arg(room)
                   .arg(shown);
}

} // namespace layout_checks

// What of the text fields in `root` does not show whole, one finding per field.
inline QStringList cutOffFields(const QWidget *root)
{
    QStringList out;
    for (const QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            layout_checks::checkLineEdit(edit, out);
    }
    return out;
}

// What is cut off in `window` as it is shown now, one finding per line.
inline QStringList cutOffParts(const QWidget *window)
{
    using namespace layout_checks;
    QStringList out;
    const QRect whole = window->rect();
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->size().isEmpty())
            continue;
        // Parts scrolled out of their area's sight, and cards kept built beyond it, are whole
        // once scrolled to; only what the area shows now is judged.
        if (insideScrollArea(widget, window) && visiblePart(widget, window, false).isEmpty())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            checkLabel(label, out);
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            checkLineEdit(edit, out);

        // A painted text that wraps (the cards' titles) asks its height for its width.
        if (widget->sizePolicy().hasHeightForWidth() && !widget->layout() &&
            !qobject_cast<const QLabel *>(widget)) {
            const int needed = widget->heightForWidth(widget->width());
            if (needed > widget->height() + 1)
                out << QStringLiteral("%1: needs %2 px of height at its width, has %3")
                           .arg(nameOf(widget))
                           .arg(needed)
                           .arg(widget->height());
        }

        // A layout given less than its minimum overlaps or cuts what it holds.
        if (const QLayout *layout = widget->layout(); layout && layout->isEnabled()) {
            QSize minimum = layout->totalMinimumSize();
            // A layout whose height follows its width needs that height at the width it has.
            if (layout->hasHeightForWidth())
                minimum.setHeight(layout->totalHeightForWidth(widget->width()));
            if (minimum.width() > widget->width() + 1 || minimum.height() > widget->height() + 1)
                out << QStringLiteral("%1: squeezed to %2×%3 below its minimum %4×%5")
                           .arg(nameOf(widget))
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(minimum.width())
                           .arg(minimum.height());
        }

        // A column that scrolls up and down never needs scrolling across.
        if (const auto *area = qobject_cast<const QScrollArea *>(widget);
            area && area->widget() && area->widget()->isVisible() &&
            area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            area->widget()->width() > area->viewport()->width() + 1)
            out << QStringLiteral("%1: content %2 px wide in a view of %3")
                       .arg(nameOf(widget))
                       .arg(area->widget()->width())
                       .arg(area->viewport()->width());

        // Every button is wholly in sight (across, for those in a scrolling column).
        if (qobject_cast<const QAbstractButton *>(widget)) {
            const QRect part = visiblePart(widget, window, true);
            const QRect full(widget->mapTo(window, QPoint(0, 0)), widget->size());
            if (part != full || !whole.contains(full))
                out << QStringLiteral("%1: button at %2,%3 %4×%5 shows only %6×%7")
                           .arg(nameOf(widget))
                           .arg(full.x())
                           .arg(full.y())
                           .arg(full.width())
                           .arg(full.height())
                           .arg(part.width())
                           .arg(part.height());
        }

        // Dialogs and sheets lie inside the window.
        if (widget->objectName() == QLatin1String("overlayPanel")) {
            const QRect panel(widget->mapTo(window, QPoint(0, 0)), widget->size());
            if (!whole.contains(panel))
                out << QStringLiteral("%1: panel %2,%3 %4×%5 outside the window %6×%7")
                           .arg(nameOf(widget->parentWidget()))
                           .arg(panel.x())
                           .arg(panel.y())
                           .arg(panel.width())
                           .arg(panel.height())
                           .arg(whole.width())
                           .arg(whole.height());
        }
    }
    return out;
}
