// The centred states of the funding screens' bodies: a spinner while loading, and an icon over
// a text for errors and empty results.
#pragma once

#include "app/theme/icons.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

class StateMessage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StateMessage)

public:
    StateMessage(IconGlyph glyph, const QColor &iconColour, const QString &text,
                 const QColor &textColour, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const;

private:
    QLabel *m_text;
};

// A spinner in the middle of the body.
[[nodiscard]] QWidget *centredSpinner(const QString &objectName);

// The body of a funding screen, showing one of its states at a time: loading, error, the
// content, or an empty result.
struct BodyStates
{
    QStackedWidget *stack;
    QWidget *spinner;
    StateMessage *error;
    QWidget *empty;
};

[[nodiscard]] BodyStates makeBodyStates(const QString &objectName, QWidget *content,
                                        IconGlyph emptyGlyph, const QString &emptyText);
