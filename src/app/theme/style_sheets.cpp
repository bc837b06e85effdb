/*
 * Builds Qt style sheet text from theme tokens. Each function fills the numbered placeholders of a
 * template with colours, sizes and font pixels and returns the string; nothing is stored and no
 * widget is touched, so the caller has to set the sheet and set it again after a token changes.
 * Colours pass through rgba, hex or QColor::name, which all keep the alpha. Chained arg calls fill
 * the lowest placeholder number still left, so the order of the arguments must follow the numbers
 * in the template.
 */
#include "app/theme/style_sheets.h"

namespace {

// Writes the alpha as a whole number from 0 to 255, as the other channels: opaque red gives
// rgba(255,0,0,255).
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The alpha comes first, as Qt reads eight-digit colours: half-transparent white is #80ffffff. The
// web order, with the alpha last, would give another colour.
QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// A label drawn as a rounded box of its own: notices and the error box.
QString boxedLabelSheet(const QColor &fill, const QColor &text, int radius, int padY, int padX)
{
    // Style sheet padding names the vertical value first, hence padY before padX. The QLabel
    // selector also reaches labels inside the widget that gets the sheet.
    return QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px;"
                          " padding: %4px %5px; }")
        .arg(hex(fill), hex(text))
        .arg(radius)
        .arg(padY)
        .arg(padX);
}

} // namespace

// The height in the style is the outer one: min-height counts only the content, and the 1 px frame
// adds a pixel above and below, so 48 is written as 46. Vertical padding would have to be
// subtracted in the same way. Character 8226 is the round bullet that masks passwords.
QString textFieldSheet(const TextFieldStyle &style)
{
    // No "color" here: it would also repaint the hints, which keep the palette's dim colour.
    return QStringLiteral("QLineEdit, QComboBox { background: %1; border: 1px solid %2;"
                          " border-radius: %3px; padding: 0 12px; min-height: %4px;"
                          " font-size: %5px; selection-background-color: %6; }"
                          "QLineEdit { lineedit-password-character: 8226; }"
                          "QLineEdit:focus, QComboBox:focus { border-color: %7; }"
                          "QComboBox::drop-down { border: none; width: 28px; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
        .arg(rgba(style.fill), rgba(style.border))
        .arg(style.radius)
        .arg(style.height - 2)
        .arg(textRolePx(style.inputRole))
        .arg(rgba(style.selection), rgba(style.focusBorder));
}

QString dropDownListSheet(const ColorRoles &colors)
{
    // One argument fills each occurrence of its number, so %2 colours the view, its rows and the
    // selected row alike. Repeating it for the selected row keeps the palette's highlighted-text
    // colour out.
    return QStringLiteral("QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                          " padding: 4px; outline: none; }"
                          "QAbstractItemView::item { min-height: 36px; padding: 0 12px;"
                          " border-radius: 6px; color: %2; }"
                          "QAbstractItemView::item:selected { background: %4; color: %2; }")
        .arg(rgba(colors.bar), rgba(colors.text), rgba(colors.hairline),
             rgba(withAlpha(colors.accent, 0.15)));
}

QString bareDropDownSheet(const QColor &text)
{
    // The 28 px drop-down zone stays although its arrow is removed, which keeps room at the right
    // edge clear of the text.
    return QStringLiteral("QComboBox { background: transparent; border: none;"
                          " color: %1; padding: 4px 6px; }"
                          "QComboBox::drop-down { border: none; width: 28px; }"
                          "QComboBox::down-arrow { image: none; width: 0;"
                          " height: 0; }")
        .arg(hex(text));
}

QString primaryButtonSheet(const ButtonStyle &style)
{
    // Equal minimum and maximum heights pin the button, and without a frame or vertical padding
    // they are its full height. Hovering raises the fill's brightness by 12 % (lighter(112));
    // disabling fades the fill to 0.45 and the text to 0.8.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                          " border-radius: %3px; font-size: %4px; font-weight: 600;"
                          " min-height: %5px; max-height: %5px; padding: 0 16px; }"
                          "QPushButton:hover { background: %6; }"
                          "QPushButton:disabled { background: %7; color: %8; }")
        .arg(rgba(style.fill), rgba(style.text))
        .arg(style.radius)
        .arg(textRolePx(style.role))
        .arg(style.height)
        .arg(rgba(style.fill.lighter(112)), rgba(withAlpha(style.fill, 0.45)),
             rgba(withAlpha(style.text, 0.8)));
}

QString flatButtonSheet(const QColor &text, TextRole role)
{
    // No height is set: it follows from the font plus 8 px of padding above and below.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                          " border-radius: 8px; font-size: %2px; font-weight: 600;"
                          " padding: 8px 14px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(rgba(text))
        .arg(textRolePx(role))
        .arg(rgba(withAlpha(text, 0.10)));
}

QString outlineButtonSheet(const ButtonStyle &style)
{
    // The frame reuses %2, so it cannot drift from the text colour. The hover rule replaces the
    // fill instead of lying over it, so a filled button shows only the 10 % tint while the pointer
    // is on it.
    return QStringLiteral("QPushButton { background: %1; color: %2;"
                          " border: 1px solid %2; border-radius: %3px;"
                          " font-size: %4px; min-height: %5px; }"
                          "QPushButton:hover { background: %6; }")
        .arg(style.fill.alpha() == 0 ? QStringLiteral("transparent") : hex(style.fill),
             hex(style.text))
        .arg(style.radius)
        .arg(textRolePx(style.role))
        .arg(style.height)
        .arg(hex(withAlpha(style.text, 0.10)));
}

QString buttonHeightSheet(int height)
{
    // Sets nothing but the height, so it is meant to follow another button sheet: between rules
    // with equally specific selectors the later one wins. Put in front of primaryButtonSheet, it
    // would have no effect.
    return QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(height);
}

QString plainToolButtonSheet(const QColor &text, int padX)
{
    return QStringLiteral("QToolButton { color: %1; border: none; background: transparent;"
                          " padding: 4px %2px; }")
        .arg(hex(text))
        .arg(padX);
}

QString iconButtonSheet(int radius, const QColor &hover)
{
    // The corners make a full circle only when the radius is half the button's side, such as 18
    // for a button of 36; the size itself is not set here.
    return QStringLiteral("QToolButton { border: none; background: transparent;"
                          " border-radius: %1px; }"
                          "QToolButton:hover { background: %2; }")
        .arg(radius)
        .arg(hex(hover));
}

QString scrollAreaSheet(const ColorRoles &colors)
{
    // Zero-height line controls remove the arrows, and the handle's radius of 3 is half the 6 px
    // width, which rounds its ends. The 24 px minimum keeps the handle large enough to grab in
    // very long content. Horizontal bars are not covered.
    return QStringLiteral("QScrollArea { background: transparent; border: none; }"
                          "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                          " min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                          " { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                          " { background: transparent; }")
        .arg(rgba(withAlpha(colors.mutedText, 0.35)));
}

QString listViewSheet(const ColorRoles &colors)
{
    // A widget's sheet also applies to its children, so the QScrollBar rules reach the bars inside
    // the list. The QScrollArea rule that comes along matches nothing in a plain list view.
    return QStringLiteral("QListView { background: transparent; border: none; }") +
           scrollAreaSheet(colors);
}

QString menuSheet(const ColorRoles &colors)
{
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3;"
                          " padding: 4px; }"
                          "QMenu::item { padding: 8px 28px 8px 14px; }"
                          "QMenu::item:selected { background: %4; }")
        .arg(hex(colors.bar), hex(colors.text), hex(colors.hairline),
             hex(withAlpha(colors.accent, 0.15)));
}

QString progressBarSheet(const QColor &track, const QColor &chunk)
{
    // Neither the height nor the percentage text is set here; both stay with the widget.
    return QStringLiteral("QProgressBar { background: %1; border: none;"
                          " border-radius: 3px; }"
                          "QProgressBar::chunk { background: %2;"
                          " border-radius: 3px; }")
        .arg(hex(track), hex(chunk));
}

QString textColourSheet(const QColor &colour)
{
    // Without a selector the declaration applies to the widget and its children alike, so set it
    // on the label itself. It cannot be joined to sheets that consist of rules with braces.
    return QStringLiteral("color: %1;").arg(hex(colour));
}

QString fillSheet(const QColor &colour, int radius)
{
    return QStringLiteral("background: %1; border-radius: %2px;").arg(hex(colour)).arg(radius);
}

QString cardSheet(const QString &objectName, const CardStyle &style)
{
    // The id selector matches only the widget whose objectName equals the given name, so labels
    // and nested frames inside the card do not inherit its frame. A misspelt name gives no card
    // and no warning.
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3;"
                          " border-radius: %4px; }")
        .arg(objectName, hex(style.fill), hex(style.border))
        .arg(style.radius);
}

QString dialogPanelSheet(const CardStyle &style)
{
    // The panel widget must have the object name overlayPanel; bottomSheetPanelSheet relies on the
    // same name.
    return cardSheet(QStringLiteral("overlayPanel"), style);
}

QString bottomSheetPanelSheet(const CardStyle &style)
{
    return QStringLiteral("#overlayPanel { background: %1; border-top-left-radius: %2px;"
                          " border-top-right-radius: %2px; border-top: 1px solid %3; }")
        .arg(hex(style.fill))
        .arg(style.radius)
        .arg(hex(style.border));
}

QString noticeSheet(const NoticeStyle &style, bool success)
{
    // The flag chooses only the fill; the text colour is shared by both outcomes.
    return boxedLabelSheet(success ? style.successFill : style.errorFill, style.text, style.radius,
                           12, 16);
}

QString errorBoxSheet(const QColor &loss)
{
    return boxedLabelSheet(withAlpha(loss, 0.10), loss, 8, 10, 12);
}

QString compactButtonSheet(const QColor &fill, const QColor &text)
{
    // There is no hover rule, and disabling halves the opacity of the text while the fill stays as
    // it was.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                          " border-radius: 8px; font-size: %3px; font-weight: 600;"
                          " padding: 7px 12px; }"
                          "QPushButton:disabled { color: %4; }")
        .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb))
        .arg(textRolePx(TextRole::label))
        .arg(withAlpha(text, 0.5).name(QColor::HexArgb));
}

QString smallTintButtonSheet(const QColor &colour)
{
    // One colour gives all three tones: full for the text, 10 % for the fill and 18 % under the
    // pointer. The radius of 12 makes round ends at a height of 24, which the caller has to set.
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                          " border-radius: 12px; padding: 0 10px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(hex(colour), hex(withAlpha(colour, 0.1)), hex(withAlpha(colour, 0.18)));
}

QString segmentTabSheet(const ColorRoles &colors, TextRole role)
{
    // The :checked rule takes effect only on buttons made checkable. Both states have a 1 px
    // frame, so switching tabs does not shift the text.
    return QStringLiteral("QPushButton { color: %1; background: transparent;"
                          " border: 1px solid %2; border-radius: 8px; font-size: %3px;"
                          " font-weight: 600; }"
                          "QPushButton:checked { color: %4; background: %5; border-color: %6; }")
        .arg(hex(colors.dimText), hex(colors.hairline))
        .arg(textRolePx(role))
        .arg(hex(colors.text), hex(colors.card), hex(colors.accent));
}

QString tagButtonSheet(const QColor &text, const QColor &fill, const QColor &border, int radius,
                       TextRole role, const QString &selector)
{
    // Hovering multiplies the fill's opacity by 1.6, so 0.10 becomes 0.16; the product stays
    // within 1 for fills up to 0.625. A fully transparent fill stays as it is. Pass a single
    // selector: with "A, B" the appended :hover would belong to B alone, and A would show the
    // hover fill all the time.
    return QStringLiteral("%1 { color: %2; background: %3; border: 1px solid %4;"
                          " border-radius: %5px; font-size: %6px; padding: 2px 8px; }"
                          "%1:hover { background: %7; }")
        .arg(selector, hex(text), hex(fill), hex(border))
        .arg(radius)
        .arg(textRolePx(role))
        .arg(hex(fill.alpha() > 0 ? withAlpha(fill, fill.alphaF() * 1.6) : fill));
}

QString tagSheetFor(const QString &selector, const QColor &colour)
{
    // The font is left to the label, so tags of different text sizes can share one sheet.
    return QStringLiteral("%1 { color: %2; background: %3; border-radius: 4px;"
                          " padding: 2px 8px; }")
        .arg(selector, colour.name(QColor::HexArgb), withAlpha(colour, 0.1).name(QColor::HexArgb));
}

QString tagSheet(const QColor &colour)
{
    // QLabel matches every label below the widget too, so set this on the tag itself; for a
    // container, use tagSheetFor with a narrower selector.
    return tagSheetFor(QStringLiteral("QLabel"), colour);
}
