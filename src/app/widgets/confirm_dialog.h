// The confirmation dialog: a question with a "no" and a "yes" button, awaited as a coroutine.
#pragma once

#include "app/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

struct ConfirmRequest
{
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    bool destructive = true; // the "yes" button in the loss colour, else the accent colour
    // Overrides of the usual look, for a dialog that speaks in a colour of its own: the "yes"
    // button's colour (instead of the loss or accent colour), the "no" button's (instead of the
    // muted text colour), the panel's fill (instead of the bar colour) and the title's size.
    std::optional<QColor> confirmColour = std::nullopt;
    std::optional<QColor> cancelColour = std::nullopt;
    std::optional<QColor> panelFill = std::nullopt;
    std::optional<TextRole> titleRole = std::nullopt;
    // A line under the question in the amber colour, for what the user must know before
    // answering (figures that are out of date); none when empty. Object name "dialogNote".
    QString note = {};
};

// True only when the "yes" button was pressed; dismissing the dialog in any other way, or the
// opener going away, answers false. Object names: "confirmDialog", "dialogCancel",
// "dialogConfirm".
QCoro::Task<bool> confirmAction(QWidget *opener, ConfirmRequest request);
