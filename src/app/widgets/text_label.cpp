/*
 * Fixes labels to plain text, and wraps escaped tooltip text in a span so that Qt reads it as
 * markup and shows the original characters.
 */
#include "app/widgets/text_label.h"

TextLabel::TextLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString plainToolTip(const QString &text)
{
    return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}
