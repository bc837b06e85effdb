// The confirmation dialog: a question with a "no" and a "yes" button, awaited as a coroutine.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

struct ConfirmRequest
{
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    bool destructive = true; // the "yes" button in the loss colour, else the accent colour
};

// True only when the "yes" button was pressed; dismissing the dialog in any other way, or the
// opener going away, answers false. Object names: "confirmDialog", "dialogCancel",
// "dialogConfirm".
QCoro::Task<bool> confirmAction(QWidget *opener, ConfirmRequest request);
