/*
 * Builds the placeholder pages of a funding screen and stacks them with the caller's content.
 * makeBodyStates creates the pages and fills the stack, and the struct it returns holds plain
 * pointers, so a screen can switch pages and set the error text later. Adding a page to the stack
 * makes the stack its parent, and with that its owner.
 */
#include "app/funding/funding_states.h"

#include "app/theme/style_sheets.h"
#include "app/widgets/spinner.h"
#include "app/widgets/text_label.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

StateMessage::StateMessage(IconGlyph glyph, const QColor &iconColour, const QString &text,
                           const QColor &textColour, QWidget *parent)
    : QWidget(parent)
    , m_text(new TextLabel(text))
{
    const AppTheme &theme = AppTheme::dark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // Equal stretches above and below share the spare height, which keeps the icon and text in the
    // middle.
    column->addStretch(1);
    auto *icon = new TextLabel;
    icon->setObjectName(QStringLiteral("stateIcon"));
    icon->setPixmap(iconPixmap(glyph, iconColour, 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_text->setObjectName(QStringLiteral("stateText"));
    m_text->setFont(theme.font(TextRole::body));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(textColourSheet(textColour));
    column->addWidget(m_text);
    column->addStretch(1);
}

void StateMessage::setText(const QString &text)
{
    m_text->setText(text);
}

QString StateMessage::text() const
{
    return m_text->text();
}

QWidget *centredSpinner(const QString &objectName)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

BodyStates makeBodyStates(const QString &objectName, QWidget *content, IconGlyph emptyGlyph,
                          const QString &emptyText)
{
    const AppTheme &theme = AppTheme::dark();
    BodyStates states{
        new QStackedWidget, centredSpinner(QStringLiteral("loadingState")),
        new StateMessage(IconGlyph::Warning, theme.colors.loss, QString(), theme.colors.mutedText),
        new StateMessage(emptyGlyph, theme.colors.dimText, emptyText, theme.colors.dimText)};
    states.stack->setObjectName(objectName);
    states.error->setObjectName(QStringLiteral("errorState"));
    states.empty->setObjectName(QStringLiteral("emptyState"));
    // The first page added becomes the current one, so a new body starts on the spinner. The
    // content lands at index 2 and the empty state at 3. The cast gives the braced list a single
    // element type, which the loop needs.
    for (QWidget *state :
         {states.spinner, static_cast<QWidget *>(states.error), content, states.empty})
        states.stack->addWidget(state);
    return states;
}
